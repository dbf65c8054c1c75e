// SPDX-License-Identifier: GPL-3.0-or-later
// The program's application window on Windows, and a second copy's hand-over to it, against real windows.
#include "app/ApplicationWindow.h"
#include "app/SingleInstance.h"
#include "app/Win32DesktopWindows.h"

#include "WindowHolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace ledora::app {
namespace {

using test::handleOf;
using test::WindowHolder;

// Checks the hidden application window by which copies of the program find each other, using real
// windows in this process and, through WindowHolder, in another one. A copy carries this testing
// title until setTitle gives it the product title, and findOtherCopy counts only windows with the
// latter. From the copy found, lastActivePopup leads to the window to bring up, and handOver
// restores it. The popup tests check when that record is followed and when the application window
// stands in for it.
constexpr const char *testingTitle = "Windows_tests";

// WindowHandle is a plain number, with 0 for no window, so Win32 calls need it turned back.
HWND hwndOf(WindowHandle window)
{
    return reinterpret_cast<HWND>(window);
}

// Reads the title as UTF-16, up to 255 characters. An empty title and a failed call both give an
// empty string.
std::wstring wideTitle(WindowHandle window)
{
    wchar_t buffer[256] = {};
    const int length = GetWindowTextW(hwndOf(window), buffer, 256);
    return std::wstring(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

TEST(Win32ApplicationWindow, IsAHiddenWindowOfTheClassWithTheProvisionalTitleUntilTheProductTitleIsSet)
{
    ApplicationWindow window(testingTitle);
    ASSERT_NE(window.handle(), 0U);
    DesktopWindows &desktop = window.desktopWindows();

    EXPECT_EQ(desktop.className(window.handle()), ApplicationWindow::windowClass);
    EXPECT_EQ(desktop.title(window.handle()), testingTitle);
    EXPECT_FALSE(IsWindowVisible(hwndOf(window.handle())));

    window.setTitle(productTitle);
    EXPECT_EQ(desktop.title(window.handle()), productTitle);
}

TEST(Win32ApplicationWindow, TitlesBeyondAsciiAreSetAsUnicode)
{
    // The titles go in as UTF-8: the bytes C3 84 are U+00C4. The constructor and setTitle are both
    // tried, as each sets a title.
    ApplicationWindow window("\xC3\x84rger");
    EXPECT_EQ(wideTitle(window.handle()), L"\u00C4rger");
    window.setTitle("\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(wideTitle(window.handle()), L"\u65E5\u672C");
}

TEST(Win32ApplicationWindow, IsGoneWithTheObject)
{
    std::optional<ApplicationWindow> window(std::in_place, testingTitle);
    // The handle is copied while the object lives, since it cannot be asked for it after reset().
    const HWND handle = hwndOf(window->handle());
    ASSERT_TRUE(IsWindow(handle));
    window.reset();
    EXPECT_FALSE(IsWindow(handle));
}

TEST(Win32ApplicationWindow, DisplayNameIsTheSessionAndTheDesktop)
{
    ApplicationWindow first(testingTitle);
    ApplicationWindow second(testingTitle);
    EXPECT_THAT(first.displayName(), testing::MatchesRegex("\\d+-.+"));
    EXPECT_EQ(first.displayName(), second.displayName());
}

// matchCount includes the asking copy once it has the product title, while otherCopy never names
// it. The counts run 0 with two testing titles, 1 when only the running copy has the product
// title, 2 when both do, and 1 again when the starter is alone, now with otherCopy 0.
TEST(Win32ApplicationWindow, ACopyFindsTheOneWithTheProductTitleAndNeverItself)
{
    auto running = std::make_unique<ApplicationWindow>(testingTitle);
    ApplicationWindow starter(testingTitle);
    EXPECT_EQ(findOtherCopy(starter.desktopWindows(), starter.handle()).matchCount, 0)
        << "copies still testing do not see each other";

    running->setTitle(productTitle);
    const SingleInstanceResult found = findOtherCopy(starter.desktopWindows(), starter.handle());
    EXPECT_EQ(found.matchCount, 1);
    EXPECT_EQ(found.otherCopy, running->handle());

    starter.setTitle(productTitle);
    const SingleInstanceResult both = findOtherCopy(starter.desktopWindows(), starter.handle());
    EXPECT_EQ(both.matchCount, 2);
    EXPECT_EQ(both.otherCopy, running->handle());

    running.reset();
    const SingleInstanceResult alone = findOtherCopy(starter.desktopWindows(), starter.handle());
    EXPECT_EQ(alone.matchCount, 1);
    EXPECT_EQ(alone.otherCopy, 0U);
}

// The window of this process that the application window records, and whether the record holds.
class Win32LastActivePopup : public testing::Test
{
protected:
    // A test may have destroyed the window already, hence the IsWindow check. This body runs
    // before the members go, so the application window still exists here.
    ~Win32LastActivePopup() override
    {
        if (m_window && IsWindow(m_window))
            DestroyWindow(m_window);
    }

    // Meant to be called once per test, as the destructor knows only the last window made.
    WindowHandle createRecordable()
    {
        m_window = test::createWindow("Static", "Main window");
        return handleOf(m_window);
    }

    // Must stay ahead of own and desktop, which are initialized from it in the order of
    // declaration.
    ApplicationWindow application { productTitle };
    WindowHandle own = application.handle();
    DesktopWindows &desktop = application.desktopWindows();

private:
    HWND m_window = nullptr;
};

TEST_F(Win32LastActivePopup, IsTheRecordedWindowAndTheApplicationWindowWithoutOne)
{
    EXPECT_EQ(desktop.lastActivePopup(own), own);
    const WindowHandle window = createRecordable();
    application.setLastActivePopup(window);
    EXPECT_EQ(desktop.lastActivePopup(own), window);
    // Zero clears the record, and the answer falls back to the application window.
    application.setLastActivePopup(0);
    EXPECT_EQ(desktop.lastActivePopup(own), own);
}

TEST_F(Win32LastActivePopup, ARecordOfAWindowThatIsGoneIsNotFollowed)
{
    const WindowHandle window = createRecordable();
    application.setLastActivePopup(window);
    // The record still holds the old handle here; it has to be checked when it is read, not only
    // when it is set.
    DestroyWindow(hwndOf(window));
    EXPECT_EQ(desktop.lastActivePopup(own), own);
}

TEST_F(Win32LastActivePopup, ARecordOfAnotherProgramsWindowIsNotFollowed)
{
    // A handle of a window that has gone can be given to another program's window.
    const WindowHolder otherProgram({ "--hold-window", "Some other program" });
    ASSERT_EQ(otherProgram.windows().size(), 1U);
    // This window exists, so a check for existence alone would accept it; its process has to count
    // as well.
    application.setLastActivePopup(otherProgram.windows()[0]);
    EXPECT_EQ(desktop.lastActivePopup(own), own);
}

TEST(Win32HandOver, RestoresTheMinimizedWindowOfACopyInAnotherProcess)
{
    const WindowHolder runningCopy({ "--hold-application-window" });
    // The holder reports the application window first and the program's window second.
    ASSERT_EQ(runningCopy.windows().size(), 2U);
    const WindowHandle runningApplication = runningCopy.windows()[0];
    const WindowHandle runningWindow = runningCopy.windows()[1];
    ApplicationWindow starter(testingTitle);
    DesktopWindows &desktop = starter.desktopWindows();

    const SingleInstanceResult result = findOtherCopy(desktop, starter.handle());
    ASSERT_EQ(result.otherCopy, runningApplication);
    // The record was made in the other process and is read from this one.
    EXPECT_EQ(desktop.lastActivePopup(runningApplication), runningWindow);
    // The window must start minimized, or finding it restored after handOver would prove nothing.
    ASSERT_TRUE(desktop.isIconic(runningWindow));

    handOver(desktop, result.otherCopy);

    EXPECT_FALSE(desktop.isIconic(runningWindow));
    EXPECT_TRUE(IsWindowVisible(hwndOf(runningWindow)));
    EXPECT_FALSE(IsWindowVisible(hwndOf(runningApplication))) << "the application window is never shown";
}

} // namespace
} // namespace ledora::app
