// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/DesktopWindows.h"

#include <memory>
#include <string>
#include <string_view>

#ifndef _WIN32
typedef struct _XDisplay Display;
#endif

namespace ledora::app {

/// The system's application window: a top-level window, never shown, that exists from before the
/// single-instance test to the end of the run. Its class name is the same in every copy, and once the test
/// has passed its title is the product title; a second copy looks for exactly that pair. It also names this
/// copy's most recently active window (see setLastActivePopup), so that a second copy can bring that one
/// to the front.
///
/// On X11 (X11ApplicationWindow.cpp) it is an unmapped InputOnly window on a display connection of its own,
/// apart from the toolkit's; when no display can be opened there is no window: handle() is 0 and every
/// request does nothing. On Windows (Win32ApplicationWindow.cpp) it is a hidden window of the thread that
/// runs the message loop, which the toolkit's loop serves along with its own.
class ApplicationWindow final
{
public:
    /// The window's class name (on X11 the class part of its WM_CLASS). Qt names its own windows' classes
    /// after the application or its own types, so this differs from the class of every window the toolkit
    /// creates.
    static constexpr std::string_view windowClass = "QuendralLedoraApplication";

    /// Creates the window with the given title (UTF-8), which is the provisional one until setTitle; on X11
    /// it is also the instance part of the window's WM_CLASS.
    explicit ApplicationWindow(std::string_view provisionalTitle);
    /// No window at all, for a copy whose desktop has no windows that another program can look through (a
    /// Wayland compositor): handle() is 0 and every request does nothing.
    struct Absent
    {
    };
    explicit ApplicationWindow(Absent);
    ~ApplicationWindow();
    ApplicationWindow(const ApplicationWindow &) = delete;
    ApplicationWindow &operator=(const ApplicationWindow &) = delete;

    /// The window; 0 when there is none.
    WindowHandle handle() const { return m_window; }
    /// The desktop the window lives on, for naming what belongs to one desktop: on X11 the display's name as
    /// Xlib reports it, on Windows the session number and the desktop's name ("1-Default"); empty when there
    /// is no window.
    std::string displayName() const;

    /// Sets the window's title, UTF-8.
    void setTitle(std::string_view title);
    /// Names the window of this copy that was active most recently (a native window id); 0 names none, after
    /// which a second copy brings the application window itself to the front.
    void setLastActivePopup(WindowHandle window);

    /// The desktop seen through this window (on X11 through its display connection).
    DesktopWindows &desktopWindows();

private:
#ifndef _WIN32
    void setText(const char *property, std::string_view text, bool utf8Only);

    Display *m_display = nullptr;
#endif
    WindowHandle m_window = 0;
    std::unique_ptr<DesktopWindows> m_desktop;
};

} // namespace ledora::app
