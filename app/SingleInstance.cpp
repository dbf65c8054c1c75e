// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include <string>

namespace ledora::app {

// Finds another copy by comparing window class and title, and brings a found copy to the front.
// findOtherCopy only looks and counts; handOver acts on the window it is given.
SingleInstanceResult findOtherCopy(DesktopWindows &windows, WindowHandle ownApplicationWindow)
{
    SingleInstanceResult result;
    const std::string wantedTitle(productTitle);
    // The class name is never spelt out here: every copy's application window has the same class as ours.
    const std::string wantedClass = windows.className(ownApplicationWindow);

    windows.enumerateWindows([&](WindowHandle window) {
        const std::string className = windows.className(window);
        if (className.empty() || className != wantedClass)
            return true;
        const std::string title = windows.title(window);
        if (title.empty() || title != wantedTitle)
            return true;
        // Our own window is counted too if it already bears the product title, but it never
        // becomes otherCopy.
        ++result.matchCount;
        if (window != ownApplicationWindow)
            result.otherCopy = window;
        // The search goes on after a match so that the count is complete; with several other
        // copies, the last one visited is kept.
        return true;
    });
    return result;
}

void handOver(DesktopWindows &windows, WindowHandle otherCopy)
{
    // The popup may be a dialog of the other copy, and that is what gets restored or focused,
    // while the application window is raised.
    const WindowHandle popup = windows.lastActivePopup(otherCopy);
    windows.bringToTop(otherCopy);
    if (windows.isIconic(popup))
        windows.restore(popup);
    else
        windows.setForeground(popup);
}

} // namespace ledora::app
