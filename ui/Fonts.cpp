// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fonts.h"

#include <QFontDatabase>

namespace ledora::ui {
namespace {

constexpr int pointSize = 8;

QFont findMonospaceFont()
{
    const QString preferred = QStringLiteral("Lucida Console");
    QFont font(QFontDatabase::hasFamily(preferred) ? preferred : QStringLiteral("DejaVu Sans Mono"), pointSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

// The labels and buttons are laid out in pixels for a narrow sans serif: MS Sans Serif, or a
// condensed face of the same width where it is missing.
QFont findSansFont()
{
    for (const QString &family : { QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans Condensed") }) {
        if (QFontDatabase::hasFamily(family))
            return QFont(family, pointSize);
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(pointSize);
    return font;
}

} // namespace

// Each is looked up in the font database once: every window, field and label asks for the same one.
QFont monospaceFont()
{
    static const QFont font = findMonospaceFont();
    return font;
}

QFont sansFont()
{
    static const QFont font = findSansFont();
    return font;
}

} // namespace ledora::ui
