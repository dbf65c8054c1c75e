// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorBox.h"

#include "DialogsAndOpener.h"
#include "LocalText.h"

#include "ledger/Characters.h"

#include <QStringList>

namespace ledora::ui {
namespace {

// Turns failure messages into error boxes through the dialogs set beforehand; the texts of open
// boxes are kept here, so a nested show of the same text returns at once.
DialogsAndOpener *dialogs = nullptr;
QStringList openMessages;

} // namespace

void ErrorBox::setDialogs(DialogsAndOpener *newDialogs)
{
    dialogs = newDialogs;
}

std::string ErrorBox::withFullStop(std::string_view message)
{
    std::string result(message);
    // A final "!" (33) or "." (46) stays as it is; "t" (116) gets the stop.
    if (lastCharacterCode(message) > '.')
        result += '.';
    return result;
}

QString ErrorBox::text(std::string_view message)
{
    return fromLocal8Bit(withFullStop(message));
}

void ErrorBox::show(std::string_view message)
{
    const QString shown = text(message);
    if (!dialogs || openMessages.contains(shown))
        return;
    // Listed before the modal call, whose event loop can enter show again.
    openMessages.append(shown);
    dialogs->error(shown);
    openMessages.removeOne(shown);
}

} // namespace ledora::ui
