// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/DesktopWindows.h"

#include <string>
#include <vector>

namespace ledora::app {

/// A desktop held in memory, for tests: windows in enumeration order, each with class name, title,
/// last active pop-up and a minimized flag. It records the requests that change the desktop (bring to top,
/// restore, set foreground) in the order they came, so that a test can check a hand-over exactly.
class MemoryDesktopWindows final : public DesktopWindows
{
public:
    struct Window
    {
        WindowHandle handle = 0;
        std::string className;
        std::string title;
        WindowHandle lastActivePopup = 0; ///< 0: the window itself
        bool iconic = false;
    };

    enum class Request { BringToTop, Restore, SetForeground };

    struct Call
    {
        Request request;
        WindowHandle window;
        friend bool operator==(const Call &, const Call &) = default;
    };

    /// Adds a window at the end of the enumeration order and returns its handle (never 0).
    WindowHandle addWindow(std::string className, std::string title);
    /// The window with the given handle; the handle must be one of addWindow's.
    Window &window(WindowHandle handle);
    /// Takes the window off the desktop.
    void removeWindow(WindowHandle handle);

    /// The requests made so far.
    const std::vector<Call> &calls() const { return m_calls; }

    void enumerateWindows(const WindowVisitor &visitor) override;
    std::string className(WindowHandle window) override;
    std::string title(WindowHandle window) override;
    WindowHandle lastActivePopup(WindowHandle window) override;
    void bringToTop(WindowHandle window) override;
    bool isIconic(WindowHandle window) override;
    void restore(WindowHandle window) override;
    void setForeground(WindowHandle window) override;

private:
    Window *find(WindowHandle handle);

    std::vector<Window> m_windows;
    std::vector<Call> m_calls;
    WindowHandle m_nextHandle = 0x1000;
};

} // namespace ledora::app
