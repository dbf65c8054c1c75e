// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/DesktopWindows.h"

#include <windows.h>

#include <string>
#include <vector>

namespace ledora::app::test {

/// The class and the title that a window needs to count as a running copy.
std::string applicationClassName();

/// Registers the application window's class in this process, as the program's application window does.
void registerApplicationClass();

/// A hidden top-level window, created like the application window: a caption and a system menu, no size.
HWND createWindow(const std::string &className, const std::string &title, HWND owner = nullptr);

inline WindowHandle handleOf(HWND window)
{
    return reinterpret_cast<WindowHandle>(window);
}

/// Another copy of this test executable that holds windows for a test, in a process of its own: it creates
/// them as its arguments say (see runHolder), writes their handles as one line, and serves their messages
/// until its standard input closes, which the destructor does.
class WindowHolder final
{
public:
    explicit WindowHolder(const std::vector<std::string> &arguments);
    ~WindowHolder();
    WindowHolder(const WindowHolder &) = delete;
    WindowHolder &operator=(const WindowHolder &) = delete;

    /// The handles the copy reported, in the order it created the windows.
    const std::vector<WindowHandle> &windows() const { return m_windows; }
    DWORD processId() const { return m_process.dwProcessId; }

private:
    HANDLE m_input = nullptr;
    HANDLE m_output = nullptr;
    PROCESS_INFORMATION m_process {};
    std::vector<WindowHandle> m_windows;
};

/// In a copy that a WindowHolder started: creates the windows its arguments name and holds them.
///   --hold-window TITLE         one window of the application window's class with that title
///   --hold-application-window   an application window with the product title, and a window of this copy,
///                               minimized and recorded as the copy's most recently active one
/// Returns the exit code, or -1 when the arguments name no holder.
int runHolder(int argc, char **argv);

} // namespace ledora::app::test
