// SPDX-License-Identifier: GPL-3.0-or-later
#ifdef _WIN32

#include "app/Win32DesktopWindows.h"

#include <windows.h>

#include <exception>

namespace ledora::app {

namespace {

HWND toHwnd(WindowHandle window)
{
    return reinterpret_cast<HWND>(window);
}

WindowHandle toHandle(HWND window)
{
    return reinterpret_cast<WindowHandle>(window);
}

// What the enumeration callback needs; an exception of the visitor must not cross the system's frames, so it
// is kept here and thrown again once EnumWindows has returned.
struct Enumeration
{
    const DesktopWindows::WindowVisitor *visitor;
    std::exception_ptr failure;
};

BOOL CALLBACK visitWindow(HWND window, LPARAM parameter)
{
    auto *enumeration = reinterpret_cast<Enumeration *>(parameter);
    try {
        return (*enumeration->visitor)(toHandle(window)) ? TRUE : FALSE;
    } catch (...) {
        enumeration->failure = std::current_exception();
        return FALSE;
    }
}

// Text of at most maxTextLength characters into a zero-filled buffer of one more; a count of 0 or less is none.
template<typename Read> std::string readText(Read read)
{
    char buffer[DesktopWindows::maxTextLength + 1] = {};
    const int copied = read(buffer, static_cast<int>(sizeof buffer));
    if (copied <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(copied));
}

} // namespace

void Win32DesktopWindows::enumerateWindows(const WindowVisitor &visitor)
{
    Enumeration enumeration { &visitor, nullptr };
    // The result is not looked at: a visitor that stops the enumeration also makes it report failure.
    EnumWindows(visitWindow, reinterpret_cast<LPARAM>(&enumeration));
    if (enumeration.failure)
        std::rethrow_exception(enumeration.failure);
}

std::string Win32DesktopWindows::className(WindowHandle window)
{
    return boundedText(
        readText([window](char *buffer, int size) { return GetClassNameA(toHwnd(window), buffer, size); }));
}

std::string Win32DesktopWindows::title(WindowHandle window)
{
    return boundedText(
        readText([window](char *buffer, int size) { return GetWindowTextA(toHwnd(window), buffer, size); }));
}

WindowHandle Win32DesktopWindows::lastActivePopup(WindowHandle window)
{
    const HWND owner = toHwnd(window);
    if (const auto recorded = static_cast<HWND>(GetPropW(owner, activeWindowRecord)); recorded && recorded != owner) {
        // A handle of a window that has gone may have been given to another program's window since.
        DWORD ownerProcess = 0;
        DWORD recordedProcess = 0;
        if (GetWindowThreadProcessId(owner, &ownerProcess) != 0
            && GetWindowThreadProcessId(recorded, &recordedProcess) != 0 && recordedProcess == ownerProcess) {
            return toHandle(recorded);
        }
    }
    return toHandle(GetLastActivePopup(owner));
}

void Win32DesktopWindows::bringToTop(WindowHandle window)
{
    BringWindowToTop(toHwnd(window));
}

bool Win32DesktopWindows::isIconic(WindowHandle window)
{
    return IsIconic(toHwnd(window)) != FALSE;
}

void Win32DesktopWindows::restore(WindowHandle window)
{
    ShowWindow(toHwnd(window), SW_RESTORE);
}

void Win32DesktopWindows::setForeground(WindowHandle window)
{
    SetForegroundWindow(toHwnd(window));
}

} // namespace ledora::app

#endif // _WIN32
