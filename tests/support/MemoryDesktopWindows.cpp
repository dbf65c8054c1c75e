// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/MemoryDesktopWindows.h"

#include <algorithm>
#include <cassert>

namespace ledora::app {

// Handles start at 0x1000 and rise by 0x10, so the second window gets 0x1010. A removed window's
// handle is not given out again, so a stale one finds nothing.
WindowHandle MemoryDesktopWindows::addWindow(std::string className, std::string title)
{
    const WindowHandle handle = m_nextHandle;
    m_nextHandle += 0x10;
    m_windows.push_back(Window { handle, std::move(className), std::move(title), 0, false });
    return handle;
}

// The reference points into the vector, so it must not be kept across addWindow or removeWindow.
MemoryDesktopWindows::Window &MemoryDesktopWindows::window(WindowHandle handle)
{
    Window *found = find(handle);
    assert(found);
    return *found;
}

// An unknown handle is ignored. The recorded calls stay, and so does a lastActivePopup of another
// window that names this handle.
void MemoryDesktopWindows::removeWindow(WindowHandle handle)
{
    std::erase_if(m_windows, [handle](const Window &window) { return window.handle == handle; });
}

MemoryDesktopWindows::Window *MemoryDesktopWindows::find(WindowHandle handle)
{
    const auto found = std::find_if(
        m_windows.begin(), m_windows.end(), [handle](const Window &window) { return window.handle == handle; });
    return found == m_windows.end() ? nullptr : &*found;
}

// The visitor returns false to stop. A window it removes is still visited by handle, and one it
// adds has to wait for the next enumeration.
void MemoryDesktopWindows::enumerateWindows(const WindowVisitor &visitor)
{
    // A copy of the handles: the visitor may change the desktop while it runs.
    std::vector<WindowHandle> handles;
    handles.reserve(m_windows.size());
    for (const Window &window : m_windows)
        handles.push_back(window.handle);
    for (const WindowHandle handle : handles) {
        if (!visitor(handle))
            return;
    }
}

std::string MemoryDesktopWindows::className(WindowHandle window)
{
    const Window *found = find(window);
    return found ? boundedText(found->className) : std::string();
}

std::string MemoryDesktopWindows::title(WindowHandle window)
{
    const Window *found = find(window);
    return found ? boundedText(found->title) : std::string();
}

WindowHandle MemoryDesktopWindows::lastActivePopup(WindowHandle window)
{
    const Window *found = find(window);
    // No pop-up and an unknown window both give back the handle passed in; a set pop-up is
    // returned without checking that it still exists.
    return found && found->lastActivePopup != 0 ? found->lastActivePopup : window;
}

void MemoryDesktopWindows::bringToTop(WindowHandle window)
{
    // Recorded even for an unknown handle; the enumeration order stays as it is.
    m_calls.push_back(Call { Request::BringToTop, window });
}

bool MemoryDesktopWindows::isIconic(WindowHandle window)
{
    const Window *found = find(window);
    return found && found->iconic;
}

void MemoryDesktopWindows::restore(WindowHandle window)
{
    // Recorded before the lookup, so a request to a window that is gone, or not minimized, still
    // shows in calls().
    m_calls.push_back(Call { Request::Restore, window });
    if (Window *found = find(window))
        found->iconic = false;
}

void MemoryDesktopWindows::setForeground(WindowHandle window)
{
    m_calls.push_back(Call { Request::SetForeground, window });
}

} // namespace ledora::app
