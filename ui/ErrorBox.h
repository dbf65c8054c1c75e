// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace ledora::ui {

class DialogsAndOpener;

// The one place where a failure that leaves a handler becomes the standard error box.
class ErrorBox final
{
public:
    static void setDialogs(DialogsAndOpener *dialogs);

    // The message as the box ends it: with a full stop appended when its last character's code
    // is above that of the full stop ("Cannot open file lddata.txt." but "... bounds (-1)").
    static std::string withFullStop(std::string_view message);

    // The box's text: the message with its full stop, in the system's 8-bit encoding.
    static QString text(std::string_view message);

    // Shows the box and returns when it is closed. While a box with the same message is open
    // (a minute tick meeting the same failure every minute), the failure is not shown again.
    static void show(std::string_view message);
};

// Runs a handler; a failure that leaves it is shown in the standard error box.
template<typename Handler> void guarded(Handler &&handler)
{
    try {
        handler();
    } catch (const std::exception &failure) {
        ErrorBox::show(failure.what());
    }
}

// A slot that runs an object's handler guarded, for connecting a signal to it.
template<typename Object> auto guardedHandler(Object *object, void (Object::*handler)())
{
    return [object, handler] { guarded([&] { (object->*handler)(); }); };
}

} // namespace ledora::ui
