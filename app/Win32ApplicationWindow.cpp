// SPDX-License-Identifier: GPL-3.0-or-later
#ifdef _WIN32

#include "app/ApplicationWindow.h"

#include "app/Win32DesktopWindows.h"

#include <windows.h>

#include <string>

namespace ledora::app {

namespace {

HWND toHwnd(WindowHandle window)
{
    return reinterpret_cast<HWND>(window);
}

// Converts in two passes, the first with no buffer to learn the length. Because the size is passed
// explicitly, no terminator is counted: the two bytes of "é" give a length of 1.
std::wstring wideFromUtf8(std::string_view text)
{
    // The conversion call treats a size of 0 as an error, so empty text is answered here.
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string utf8FromWide(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// The window class, registered once per process; nullptr when it cannot be.
const wchar_t *applicationWindowClass()
{
    // Static because callers get a pointer into it; declared before the registration below, which
    // reads it.
    static const std::wstring name = wideFromUtf8(ApplicationWindow::windowClass);
    static const bool registered = [] {
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = name.c_str();
        // A class of this name already registered in this process serves just as well, so that
        // error counts as success.
        return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered ? name.c_str() : nullptr;
}

} // namespace

ApplicationWindow::ApplicationWindow(std::string_view provisionalTitle)
    : m_desktop(std::make_unique<Win32DesktopWindows>())
{
    const wchar_t *windowClassName = applicationWindowClass();
    if (!windowClassName)
        return;
    // A caption and a system menu but no size, and never shown: it is found by its class and title only.
    const HWND window = CreateWindowExW(0, windowClassName, wideFromUtf8(provisionalTitle).c_str(),
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr),
        nullptr);
    // A failed creation stores 0, which the other methods take as having no window.
    m_window = reinterpret_cast<WindowHandle>(window);
}

ApplicationWindow::ApplicationWindow(Absent)
    : m_desktop(std::make_unique<Win32DesktopWindows>())
{ }

// Must run on the thread that made the window, since DestroyWindow refuses other threads. The
// property goes first because it has to be removed while the window still exists.
ApplicationWindow::~ApplicationWindow()
{
    if (m_window == 0)
        return;
    RemovePropW(toHwnd(m_window), activeWindowRecord);
    DestroyWindow(toHwnd(m_window));
}

std::string ApplicationWindow::displayName() const
{
    if (m_window == 0)
        return {};
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    wchar_t desktop[256] = {};
    DWORD needed = 0;
    // The size is in bytes and one character short of the buffer (510 of 512), so the last element
    // stays zero and the name is terminated.
    if (!GetUserObjectInformationW(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, desktop,
            static_cast<DWORD>(sizeof desktop - sizeof desktop[0]), &needed)) {
        desktop[0] = L'\0';
    }
    // Desktop names repeat between sessions, so the session number keeps them apart: session 1
    // with desktop "Default" gives "1-Default".
    return std::to_string(session) + "-" + utf8FromWide(desktop);
}

void ApplicationWindow::setTitle(std::string_view title)
{
    if (m_window != 0)
        SetWindowTextW(toHwnd(m_window), wideFromUtf8(title).c_str());
}

// Leaves the record that Win32DesktopWindows::lastActivePopup() reads, possibly from another
// process. With 0 the record is removed, and that reader falls back to GetLastActivePopup.
void ApplicationWindow::setLastActivePopup(WindowHandle window)
{
    if (m_window == 0)
        return;
    if (window == 0)
        RemovePropW(toHwnd(m_window), activeWindowRecord);
    else
        SetPropW(toHwnd(m_window), activeWindowRecord, reinterpret_cast<HANDLE>(window));
}

DesktopWindows &ApplicationWindow::desktopWindows()
{
    return *m_desktop;
}

} // namespace ledora::app

#endif // _WIN32
