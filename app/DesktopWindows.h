// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ledora::app {

/// A top-level window of the desktop; 0 is no window.
using WindowHandle = std::uintptr_t;

/// The eight desktop operations that the single-instance test and the hand-over to a running copy use.
/// They mirror the Windows user-interface functions EnumWindows, GetClassNameA, GetWindowTextA,
/// GetLastActivePopup, BringWindowToTop, IsIconic, ShowWindow(SW_RESTORE) and SetForegroundWindow;
/// each back end maps them onto its desktop. Failures are never reported: a window that cannot be read
/// has no class and no title, and a request that cannot be carried out does nothing.
class DesktopWindows
{
public:
    /// Called once per top-level window; returning true goes on with the next window.
    using WindowVisitor = std::function<bool(WindowHandle)>;

    /// The longest class name or title that is read; longer texts are cut to this many characters.
    static constexpr std::size_t maxTextLength = 255;

    virtual ~DesktopWindows() = default;

    /// Calls visitor for every top-level window of the desktop, hidden ones included, until it returns false.
    virtual void enumerateWindows(const WindowVisitor &visitor) = 0;
    /// The window's class name, at most maxTextLength characters, ending at the first NUL; empty = none.
    virtual std::string className(WindowHandle window) = 0;
    /// The window's title, at most maxTextLength characters, ending at the first NUL; empty = none.
    virtual std::string title(WindowHandle window) = 0;
    /// Of the windows that the given application window owns, the one that was active most recently;
    /// the window itself when there is none.
    virtual WindowHandle lastActivePopup(WindowHandle window) = 0;
    virtual void bringToTop(WindowHandle window) = 0;
    /// Whether the window is minimized.
    virtual bool isIconic(WindowHandle window) = 0;
    /// Restores a minimized window and shows it.
    virtual void restore(WindowHandle window) = 0;
    virtual void setForeground(WindowHandle window) = 0;

protected:
    DesktopWindows() = default;
    DesktopWindows(const DesktopWindows &) = default;
    DesktopWindows &operator=(const DesktopWindows &) = default;

    /// The text as the interface hands it out: up to the first NUL, at most maxTextLength characters.
    static std::string boundedText(std::string text)
    {
        if (const auto end = text.find('\0'); end != std::string::npos)
            text.resize(end);
        if (text.size() > maxTextLength)
            text.resize(maxTextLength);
        return text;
    }
};

} // namespace ledora::app
