// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 back end of the desktop-window layer and the single-instance test over it, against real top-level
// windows of the Windows user interface. The windows are never shown, as the application window never is.
//
// Every window of the desktop is seen, those of other programs too, so this executable runs as one test that
// nothing else creating windows runs beside.
#include "app/ApplicationWindow.h"
#include "app/SingleInstance.h"
#include "app/Win32DesktopWindows.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ledora::app {
namespace {

const std::string applicationClass(ApplicationWindow::windowClass);
const std::string productTitleText(productTitle);
// The title the application window carries while its copy is still testing.
constexpr const char *testingTitle = "Windows_tests";
// The option that makes this executable hold one window for another copy of itself (see main).
constexpr std::string_view holdWindowOption = "--hold-window";

void registerApplicationClass()
{
    WNDCLASSEXA windowClass {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = applicationClass.c_str();
    if (RegisterClassExA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("RegisterClassExA failed with error " + std::to_string(GetLastError()));
}

// A hidden top-level window, created like the application window: a caption and a system menu, no size.
HWND createWindow(const std::string &className, const std::string &title, HWND owner = nullptr)
{
    const HWND window = CreateWindowExA(0, className.c_str(), title.c_str(),
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, owner, nullptr, GetModuleHandleA(nullptr),
        nullptr);
    if (!window)
        throw std::runtime_error("CreateWindowExA failed with error " + std::to_string(GetLastError()));
    return window;
}

WindowHandle handleOf(HWND window)
{
    return reinterpret_cast<WindowHandle>(window);
}

// The windows a test creates, destroyed at its end.
class Win32Desktop : public testing::Test
{
protected:
    static void SetUpTestSuite() { registerApplicationClass(); }

    ~Win32Desktop() override
    {
        for (auto window = m_windows.rbegin(); window != m_windows.rend(); ++window)
            DestroyWindow(*window);
    }

    HWND create(const std::string &className, const std::string &title, HWND owner = nullptr)
    {
        m_windows.push_back(createWindow(className, title, owner));
        return m_windows.back();
    }

    // Our own application window, still under its testing title.
    HWND createOwn() { return create(applicationClass, testingTitle); }

    Win32DesktopWindows desktop;

private:
    std::vector<HWND> m_windows;
};

struct WindowCase
{
    const char *name;
    std::string className; ///< "" = the application window's class
    std::string title;
    bool isOtherCopy;

    friend void PrintTo(const WindowCase &row, std::ostream *out) { *out << row.name; }
};

class Win32SingleInstance : public Win32Desktop, public testing::WithParamInterface<WindowCase>
{
};

TEST_P(Win32SingleInstance, FindsOnlyTheApplicationClassWithTheExactProductTitle)
{
    const WindowCase &row = GetParam();
    const HWND own = createOwn();
    const HWND other = create(row.className.empty() ? applicationClass : row.className, row.title);

    const SingleInstanceResult result = findOtherCopy(desktop, handleOf(own));

    EXPECT_EQ(result.matchCount, row.isOtherCopy ? 1 : 0);
    EXPECT_EQ(result.otherCopy, row.isOtherCopy ? handleOf(other) : 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, Win32SingleInstance,
    testing::Values(WindowCase { "ProductTitle", "", "Quendral Ledora", true },
        WindowCase { "TitleDiffersByCase", "", "Quendral ledora", false },
        WindowCase { "TitleAllUpperCase", "", "QUENDRAL LEDORA", false },
        WindowCase { "TitleTrailingBlank", "", "Quendral Ledora ", false },
        WindowCase { "TitleLeadingBlank", "", " Quendral Ledora", false },
        WindowCase { "TitleOfACopyStillTesting", "", testingTitle, false },
        WindowCase { "NoTitle", "", "", false },
        WindowCase { "OtherClassWithProductTitle", "Static", "Quendral Ledora", false }),
    [](const testing::TestParamInfo<WindowCase> &info) { return std::string(info.param.name); });

TEST_F(Win32Desktop, OwnApplicationWindowNeverCountsAsTheOtherCopy)
{
    const HWND own = create(applicationClass, productTitleText);

    const SingleInstanceResult alone = findOtherCopy(desktop, handleOf(own));
    EXPECT_EQ(alone.matchCount, 1);
    EXPECT_EQ(alone.otherCopy, 0U);

    const HWND other = create(applicationClass, productTitleText);
    const SingleInstanceResult withOther = findOtherCopy(desktop, handleOf(own));
    EXPECT_EQ(withOther.matchCount, 2);
    EXPECT_EQ(withOther.otherCopy, handleOf(other));
}

// A copy of this executable that holds a window until its standard input closes.
class WindowHolder final
{
public:
    explicit WindowHolder(const std::string &title)
    {
        SECURITY_ATTRIBUTES inherited { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
        HANDLE childInput = nullptr;
        HANDLE childOutput = nullptr;
        if (!CreatePipe(&childInput, &m_input, &inherited, 0) || !CreatePipe(&m_output, &childOutput, &inherited, 0))
            throw std::runtime_error("CreatePipe failed");
        SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(m_output, HANDLE_FLAG_INHERIT, 0);

        char executable[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, executable, MAX_PATH);
        std::string commandLine = "\"" + std::string(executable) + "\" " + std::string(holdWindowOption) + " \""
            + title + "\"";
        STARTUPINFOA startup {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childInput;
        startup.hStdOutput = childOutput;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        const BOOL started = CreateProcessA(
            nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &m_process);
        CloseHandle(childInput);
        CloseHandle(childOutput);
        if (!started)
            throw std::runtime_error("CreateProcessA failed with error " + std::to_string(GetLastError()));

        // The copy reports its window once it exists.
        std::string line;
        char c = 0;
        DWORD read = 0;
        while (ReadFile(m_output, &c, 1, &read, nullptr) && read == 1 && c != '\n')
            line.push_back(c);
        m_window = static_cast<WindowHandle>(std::stoull(line.empty() ? "0" : line));
    }

    ~WindowHolder()
    {
        CloseHandle(m_input);
        WaitForSingleObject(m_process.hProcess, 10000);
        CloseHandle(m_output);
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
    }
    WindowHolder(const WindowHolder &) = delete;
    WindowHolder &operator=(const WindowHolder &) = delete;

    WindowHandle window() const { return m_window; }
    DWORD processId() const { return m_process.dwProcessId; }

private:
    HANDLE m_input = nullptr;
    HANDLE m_output = nullptr;
    PROCESS_INFORMATION m_process {};
    WindowHandle m_window = 0;
};

TEST_F(Win32Desktop, FindsTheRunningCopyInAnotherProcess)
{
    const WindowHolder runningCopy(productTitleText);
    ASSERT_NE(runningCopy.window(), 0U);
    const HWND own = createOwn();

    const SingleInstanceResult result = findOtherCopy(desktop, handleOf(own));

    EXPECT_EQ(result.matchCount, 1);
    ASSERT_EQ(result.otherCopy, runningCopy.window());
    DWORD processId = 0;
    GetWindowThreadProcessId(reinterpret_cast<HWND>(result.otherCopy), &processId);
    EXPECT_EQ(processId, runningCopy.processId());
}

TEST_F(Win32Desktop, ReadsClassAndTitleCutTo255Characters)
{
    const std::string longTitle(300, 'T');
    const HWND window = create(applicationClass, longTitle);
    EXPECT_EQ(desktop.className(handleOf(window)), applicationClass);
    EXPECT_EQ(desktop.title(handleOf(window)), longTitle.substr(0, DesktopWindows::maxTextLength));
    EXPECT_EQ(desktop.title(handleOf(create(applicationClass, ""))), "");
}

TEST_F(Win32Desktop, AWindowThatIsGoneHasNoClassAndNoTitle)
{
    const HWND window = createWindow(applicationClass, productTitleText);
    DestroyWindow(window);
    EXPECT_EQ(desktop.className(handleOf(window)), "");
    EXPECT_EQ(desktop.title(handleOf(window)), "");
}

TEST_F(Win32Desktop, EnumerationSeesHiddenWindowsAndStopsWhenTheVisitorSaysSo)
{
    const HWND own = createOwn();
    bool seen = false;
    desktop.enumerateWindows([&](WindowHandle window) {
        seen = seen || window == handleOf(own);
        return true;
    });
    EXPECT_TRUE(seen);

    int visits = 0;
    desktop.enumerateWindows([&](WindowHandle) {
        ++visits;
        return false;
    });
    EXPECT_EQ(visits, 1);
}

TEST_F(Win32Desktop, AFailureOfTheVisitorReachesTheCallerAndEndsTheEnumeration)
{
    createOwn();
    createOwn();
    int visits = 0;
    EXPECT_THROW(desktop.enumerateWindows([&](WindowHandle) -> bool {
        ++visits;
        throw std::runtime_error("visitor failed");
    }),
        std::runtime_error);
    EXPECT_EQ(visits, 1);
}

TEST_F(Win32Desktop, TheLastActivePopupOfAWindowWithoutOneIsTheWindowItself)
{
    const HWND own = createOwn();
    EXPECT_EQ(desktop.lastActivePopup(handleOf(own)), handleOf(own));
}

TEST_F(Win32Desktop, HandOverRestoresAMinimizedRunningCopy)
{
    const HWND other = create(applicationClass, productTitleText);
    ShowWindow(other, SW_MINIMIZE);
    ASSERT_TRUE(desktop.isIconic(handleOf(other)));

    handOver(desktop, handleOf(other));

    EXPECT_FALSE(desktop.isIconic(handleOf(other)));
    EXPECT_TRUE(IsWindowVisible(other));
}

TEST_F(Win32Desktop, HandOverBringsTheRunningCopysOpenDialogToTheFront)
{
    const HWND other = create(applicationClass, productTitleText);
    const HWND dialog = create("Static", "Information", other);
    ShowWindow(dialog, SW_SHOW);
    SetActiveWindow(dialog);
    const HWND own = createOwn();
    ShowWindow(own, SW_SHOW);
    SetForegroundWindow(own);
    ASSERT_EQ(GetForegroundWindow(), own);
    ASSERT_EQ(desktop.lastActivePopup(handleOf(other)), handleOf(dialog));

    handOver(desktop, handleOf(other));

    EXPECT_EQ(GetForegroundWindow(), dialog);
}

// Holds a window of the application window's class with the given title for the copy that started this one:
// writes the window's handle as a line to standard output, then waits until standard input closes.
int holdWindow(const std::string &title)
{
    registerApplicationClass();
    const HWND window = createWindow(applicationClass, title);
    std::cout << handleOf(window) << std::endl;
    char c = 0;
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &read, nullptr) && read == 1) { }
    DestroyWindow(window);
    return 0;
}

} // namespace
} // namespace ledora::app

int main(int argc, char **argv)
{
    if (argc == 3 && argv[1] == ledora::app::holdWindowOption)
        return ledora::app::holdWindow(argv[2]);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
