// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/DesktopWindows.h"

#include <memory>
#include <string>
#include <string_view>

typedef struct _XDisplay Display;

namespace ledora::app {

class X11DesktopWindows;

/// The title the application window carries while the single-instance test runs: the executable's file
/// name without its folder ('/' and '\' both end a folder), cut at the first ".", every letter after the
/// first in lower case, the first kept as it is. It never equals the product title, whose second word
/// starts with a capital, so a copy that is still testing never matches itself or another testing copy.
std::string provisionalTitle(std::string_view executablePath);

/// The system's application window on X11: a top-level window, never mapped, that exists from before the
/// single-instance test to the end of the run. Its class name is the same in every copy, and once the test
/// has passed its title is the product title; a second copy looks for exactly that pair. It also names this
/// copy's most recently active window (see setLastActivePopup), so that a second copy can bring that one
/// to the front.
///
/// The window lives on a display connection of its own, apart from the toolkit's. When no display can be
/// opened there is no window: handle() is 0 and every request does nothing.
class ApplicationWindow final
{
public:
    /// The class part of the window's WM_CLASS. Qt names its own windows' class after the application,
    /// so this differs from the class of every window the toolkit creates.
    static constexpr std::string_view windowClass = "QuendralLedoraApplication";

    /// Opens the display named by DISPLAY and creates the window with the provisional title of
    /// executablePath (argv[0]), which is also the instance part of its WM_CLASS.
    explicit ApplicationWindow(std::string_view executablePath);
    ~ApplicationWindow();
    ApplicationWindow(const ApplicationWindow &) = delete;
    ApplicationWindow &operator=(const ApplicationWindow &) = delete;

    /// The window; 0 when there is no display.
    WindowHandle handle() const { return m_window; }
    /// The name of the display the window lives on, as Xlib reports it; empty when there is none.
    std::string displayName() const;

    /// Sets the window's title (WM_NAME and _NET_WM_NAME), UTF-8.
    void setTitle(std::string_view title);
    /// Names the window of this copy that was active most recently (a native window id); 0 names none, after
    /// which a second copy brings the application window itself to the front.
    void setLastActivePopup(WindowHandle window);

    /// The desktop seen through this window's display connection.
    DesktopWindows &desktopWindows();

private:
    void setText(const char *property, std::string_view text, bool utf8Only);

    Display *m_display = nullptr;
    WindowHandle m_window = 0;
    std::unique_ptr<X11DesktopWindows> m_desktop;
};

} // namespace ledora::app
