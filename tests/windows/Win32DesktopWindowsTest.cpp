// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 back end of the desktop-window layer and the single-instance test over it, against real top-level
// windows of the Windows user interface. The windows are never shown, as the application window never is.
//
// Every window of the desktop is seen, those of other programs too, so this executable runs as one test that
// nothing else creating windows runs beside.
#include "app/Win32DesktopWindows.h"
#include "app/SingleInstance.h"

#include "WindowHolder.h"
#include "support/NamedRow.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ledora::app {
namespace {

using test::createWindow;
using test::handleOf;
using test::WindowHolder;

// Checks findOtherCopy and handOver through a real Win32DesktopWindows, comparing what they report
// with the handles of windows the tests have just created. The Win32Desktop fixture registers the
// window class, creates windows through create() and destroys them afterwards; Win32SingleInstance
// runs the same fixture over a table of class and title pairs. One test needs a copy in a second
// process, for which WindowHolder starts this executable again. main therefore asks runHolder
// first whether this process is such a copy, and runs the tests only if it is not.
const std::string applicationClass = test::applicationClassName();
const std::string productTitleText(productTitle);
// The title the application window carries while its copy is still testing.
constexpr const char *testingTitle = "Windows_tests";

// The windows a test creates, destroyed at its end.
class Win32Desktop : public testing::Test
{
protected:
    // Runs once for each of the two suites that share this fixture. The second call finds the
    // class already registered in this process, which registerApplicationClass accepts.
    static void SetUpTestSuite() { test::registerApplicationClass(); }

    ~Win32Desktop() override
    {
        // Newest first, so an owned window goes before its owner. Windows destroys owned windows
        // along with their owner, so the other order would leave a dead handle in the list for a
        // later DestroyWindow.
        for (auto window = m_windows.rbegin(); window != m_windows.rend(); ++window)
            DestroyWindow(*window);
    }

    // createWindow throws on failure before anything is stored, so m_windows holds only handles
    // that were really created.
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

struct WindowCase : ledora::test::NamedRow
{
    std::string className; ///< "" = the application window's class
    std::string title;
    // Decides both expectations of a row: the match count (1 or 0) and the handle reported (the
    // other window's or 0).
    bool isOtherCopy;
};

class Win32SingleInstance : public Win32Desktop, public testing::WithParamInterface<WindowCase>
{
};

TEST_P(Win32SingleInstance, FindsOnlyTheApplicationClassWithTheExactProductTitle)
{
    const WindowCase &row = GetParam();
    // The testing title keeps this window from matching, so whatever is counted comes from the
    // row's window.
    const HWND own = createOwn();
    const HWND other = create(row.className.empty() ? applicationClass : row.className, row.title);

    const SingleInstanceResult result = findOtherCopy(desktop, handleOf(own));

    // The count covers the whole desktop, so an application window with the product title in any
    // other process would raise it too.
    EXPECT_EQ(result.matchCount, row.isOtherCopy ? 1 : 0);
    EXPECT_EQ(result.otherCopy, row.isOtherCopy ? handleOf(other) : 0);
}

// Both class and title must match exactly: a change of case or one blank at either end turns the
// expected count from 1 to 0. "Static" is a class Windows itself provides, so that row needs no
// registration and fails on the class alone.
INSTANTIATE_TEST_SUITE_P(Windows, Win32SingleInstance,
    testing::Values(WindowCase { "ProductTitle", "", "Quendral Ledora", true },
        WindowCase { "TitleDiffersByCase", "", "Quendral ledora", false },
        WindowCase { "TitleAllUpperCase", "", "QUENDRAL LEDORA", false },
        WindowCase { "TitleTrailingBlank", "", "Quendral Ledora ", false },
        WindowCase { "TitleLeadingBlank", "", " Quendral Ledora", false },
        WindowCase { "TitleOfACopyStillTesting", "", testingTitle, false }, WindowCase { "NoTitle", "", "", false },
        WindowCase { "OtherClassWithProductTitle", "Static", "Quendral Ledora", false }),
    ledora::test::rowName);

TEST_F(Win32Desktop, OwnApplicationWindowNeverCountsAsTheOtherCopy)
{
    // Here the own window carries the product title. It is counted in matchCount but not offered
    // as otherCopy: alone it gives 1 and 0, and with a second such window 2 and that window's
    // handle.
    const HWND own = create(applicationClass, productTitleText);

    const SingleInstanceResult alone = findOtherCopy(desktop, handleOf(own));
    EXPECT_EQ(alone.matchCount, 1);
    EXPECT_EQ(alone.otherCopy, 0U);

    const HWND other = create(applicationClass, productTitleText);
    const SingleInstanceResult withOther = findOtherCopy(desktop, handleOf(own));
    EXPECT_EQ(withOther.matchCount, 2);
    EXPECT_EQ(withOther.otherCopy, handleOf(other));
}

TEST_F(Win32Desktop, FindsTheRunningCopyInAnotherProcess)
{
    // The constructor returns only after the copy has reported its handle, so the window exists
    // before the search below starts. The copy keeps it until runningCopy is destroyed at the end
    // of the test.
    const WindowHolder runningCopy({ "--hold-window", productTitleText });
    ASSERT_EQ(runningCopy.windows().size(), 1U);
    const HWND own = createOwn();

    const SingleInstanceResult result = findOtherCopy(desktop, handleOf(own));

    EXPECT_EQ(result.matchCount, 1);
    ASSERT_EQ(result.otherCopy, runningCopy.windows()[0]);
    DWORD processId = 0;
    // A window handle means the same in every process of the desktop, so the owner's process id
    // can be asked for here. It proves that the match is the copy's window and not one of this
    // process.
    GetWindowThreadProcessId(reinterpret_cast<HWND>(result.otherCopy), &processId);
    EXPECT_EQ(processId, runningCopy.processId());
}

TEST_F(Win32Desktop, ReadsClassAndTitleCutTo255Characters)
{
    // 300 characters exceed DesktopWindows::maxTextLength, so the title must come back as its
    // first maxTextLength characters, not empty and not as a failure.
    const std::string longTitle(300, 'T');
    const HWND window = create(applicationClass, longTitle);
    EXPECT_EQ(desktop.className(handleOf(window)), applicationClass);
    EXPECT_EQ(desktop.title(handleOf(window)), longTitle.substr(0, DesktopWindows::maxTextLength));
    EXPECT_EQ(desktop.title(handleOf(create(applicationClass, ""))), "");
}

TEST_F(Win32Desktop, AWindowThatIsGoneHasNoClassAndNoTitle)
{
    // Calls createWindow directly rather than create(), because the test destroys the window
    // itself and the fixture must not destroy the same handle again.
    const HWND window = createWindow(applicationClass, productTitleText);
    DestroyWindow(window);
    EXPECT_EQ(desktop.className(handleOf(window)), "");
    EXPECT_EQ(desktop.title(handleOf(window)), "");
}

TEST_F(Win32Desktop, EnumerationSeesHiddenWindowsAndStopsWhenTheVisitorSaysSo)
{
    const HWND own = createOwn();
    bool seen = false;
    // The visitor returns true even after the hit, so the walk goes on over all windows; "seen ||"
    // keeps a hit from being overwritten by the windows that follow.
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
    // With two windows a second visit is possible for certain, so a count of 1 shows that the
    // exception ended the walk.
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
    // Without this check the test could pass on a window that had never been minimized.
    ASSERT_TRUE(desktop.isIconic(handleOf(other)));

    handOver(desktop, handleOf(other));

    EXPECT_FALSE(desktop.isIconic(handleOf(other)));
    EXPECT_TRUE(IsWindowVisible(other));
}

TEST_F(Win32Desktop, HandOverBringsTheRunningCopysOpenDialogToTheFront)
{
    const HWND other = create(applicationClass, productTitleText);
    // Owned by the other copy's window, which is what lets Windows report it as that window's last
    // active popup.
    const HWND dialog = create("Static", "Information", other);
    ShowWindow(dialog, SW_SHOW);
    SetActiveWindow(dialog);
    // The own window takes the foreground from the dialog, so the final check can hold only if
    // handOver moves it back. The two assertions below confirm that starting point.
    const HWND own = createOwn();
    ShowWindow(own, SW_SHOW);
    SetForegroundWindow(own);
    ASSERT_EQ(GetForegroundWindow(), own);
    ASSERT_EQ(desktop.lastActivePopup(handleOf(other)), handleOf(dialog));

    handOver(desktop, handleOf(other));

    EXPECT_EQ(GetForegroundWindow(), dialog);
}

} // namespace
} // namespace ledora::app

int main(int argc, char **argv)
{
    // Comes before the test framework starts: a holder's standard output must carry nothing but
    // its line of handles, which the WindowHolder in the parent process parses.
    if (const int holderExit = ledora::app::test::runHolder(argc, argv); holderExit != -1)
        return holderExit;
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
