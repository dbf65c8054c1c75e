// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHolder.h"

#include "app/ApplicationWindow.h"
#include "app/SingleInstance.h"

#include <iostream>
#include <stdexcept>
#include <string_view>

namespace ledora::app::test {

namespace {

// Implements both ends of an exchange between a test and a second process that holds windows for
// it. In the test, WindowHolder starts this executable with pipes as its standard input and output
// and reads one line of handles; in the copy, runHolder creates the windows, writes that line
// through report and then stays in serveUntilInputCloses. Closing the input pipe is the only
// signal to finish. Window classes belong to a process, so each side calls
// registerApplicationClass for itself before it creates windows of that class.
constexpr std::string_view holdWindowOption = "--hold-window";
constexpr std::string_view holdApplicationWindowOption = "--hold-application-window";

// Serves the messages of this thread's windows until standard input reports its end: a copy that holds a
// window must answer what other processes send it (ShowWindow across processes waits for the answer).
void serveUntilInputCloses()
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // An open pipe with nothing in it still succeeds, with 0 bytes available; the call fails
        // once the writing end is closed, and that failure ends the loop.
        DWORD available = 0;
        if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr))
            return;
        // Wakes for a new message or after 20 ms. The timeout is needed because closing the pipe
        // posts no message, so the loop has to look at it again by itself.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// Writes decimal numbers, each followed by a blank, such as "1234 5678 ". std::endl also flushes,
// without which the line could stay in the buffer while the parent waits for it.
void report(const std::vector<HWND> &windows)
{
    for (const HWND window : windows)
        std::cout << handleOf(window) << ' ';
    std::cout << std::endl;
}

} // namespace

std::string applicationClassName()
{
    return std::string(ApplicationWindow::windowClass);
}

void registerApplicationClass()
{
    // Each character is widened by itself, so the name must be plain ASCII to be the one
    // createWindow looks up.
    static const std::wstring name(ApplicationWindow::windowClass.begin(), ApplicationWindow::windowClass.end());
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name.c_str();
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("RegisterClassExW failed with error " + std::to_string(GetLastError()));
}

// Without WS_VISIBLE the window starts hidden, and as it is no WS_CHILD, the handle passed as its
// parent becomes its owner.
HWND createWindow(const std::string &className, const std::string &title, HWND owner)
{
    const HWND window
        = CreateWindowExA(0, className.c_str(), title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0,
            0, 0, 0, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window)
        throw std::runtime_error("CreateWindowExA failed with error " + std::to_string(GetLastError()));
    return window;
}

// Blocks until the copy has written its line or its output closes. A copy that ends without
// reporting leaves windows() empty, so callers check the size before they index it.
WindowHolder::WindowHolder(const std::vector<std::string> &arguments)
{
    SECURITY_ATTRIBUTES inherited { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    if (!CreatePipe(&childInput, &m_input, &inherited, 0) || !CreatePipe(&m_output, &childOutput, &inherited, 0))
        throw std::runtime_error("CreatePipe failed");
    // The ends kept here must not be inherited. A copy holding the writing end of its own input
    // would never see that pipe close and would not finish.
    SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(m_output, HANDLE_FLAG_INHERIT, 0);

    char executable[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, executable, MAX_PATH);
    // The quotes keep a title with a blank, such as "Quendral Ledora", one argument, which the
    // argc checks in runHolder rely on. Arguments must not contain quotes themselves.
    std::string commandLine = "\"" + std::string(executable) + "\"";
    for (const std::string &argument : arguments)
        commandLine += " \"" + argument + "\"";
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const BOOL started = CreateProcessA(
        nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &m_process);
    // The copy has its own duplicates by now. If this process kept childOutput open, the read
    // below would wait forever for a copy that ended without a line.
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (!started)
        throw std::runtime_error("CreateProcessA failed with error " + std::to_string(GetLastError()));

    // The copy reports its windows once they exist.
    std::string line;
    char c = 0;
    DWORD read = 0;
    while (ReadFile(m_output, &c, 1, &read, nullptr) && read == 1 && c != '\n')
        line.push_back(c);
    // Standard output is in text mode there, so the line ends in CR LF.
    constexpr const char *blanks = " \r";
    std::size_t start = 0;
    // "1234 5678 \r" gives 1234 and 5678. If no blank follows the last number, end is npos: substr
    // then takes the rest and the next search ends the loop.
    while ((start = line.find_first_not_of(blanks, start)) != std::string::npos) {
        const std::size_t end = line.find_first_of(blanks, start);
        m_windows.push_back(static_cast<WindowHandle>(std::stoull(line.substr(start, end - start))));
        start = end;
    }
}

WindowHolder::~WindowHolder()
{
    // Has to come before the wait, since closing this end is what makes the copy leave its message
    // loop; otherwise the wait would run its full ten seconds.
    CloseHandle(m_input);
    WaitForSingleObject(m_process.hProcess, 10000);
    CloseHandle(m_output);
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
}

int runHolder(int argc, char **argv)
{
    // argc counts the program name, so this is the option and one title.
    if (argc == 3 && argv[1] == holdWindowOption) {
        registerApplicationClass();
        const HWND window = createWindow(applicationClassName(), argv[2]);
        report({ window });
        serveUntilInputCloses();
        DestroyWindow(window);
        return 0;
    }
    if (argc == 2 && argv[1] == holdApplicationWindowOption) {
        ApplicationWindow applicationWindow("Windows_tests");
        applicationWindow.setTitle(productTitle);
        const HWND window = createWindow("Static", "Main window");
        ShowWindow(window, SW_MINIMIZE);
        applicationWindow.setLastActivePopup(handleOf(window));
        // The application window comes first and the minimized one second; a test tells them apart
        // by that position.
        report({ reinterpret_cast<HWND>(applicationWindow.handle()), window });
        serveUntilInputCloses();
        DestroyWindow(window);
        return 0;
    }
    return -1;
}

} // namespace ledora::app::test
