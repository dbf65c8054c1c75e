// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"
#include "support/MemoryDesktopWindows.h"
#include "support/NamedRow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ledora::app {
namespace {

using Call = MemoryDesktopWindows::Call;
using Request = MemoryDesktopWindows::Request;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr const char *appClass = "QuendralLedoraApplication";

struct WindowRow
{
    std::string className;
    std::string title;
};

// One arrangement of the desktop and the result expected for it. Our own window sits between
// before and after, so a row also fixes the order in which the windows are enumerated.
struct TestCase : ledora::test::NamedRow
{
    std::string ownClass; ///< class of our own application window ("" = cannot be read)
    std::string ownTitle;
    std::vector<WindowRow> before; ///< windows enumerated before ours
    std::vector<WindowRow> after; ///< windows enumerated after ours
    // Includes our own window when its class and title match, so a row can expect one match and
    // still no other copy, as OwnWindowIsTheOnlyMatch does.
    int expectedMatches;
    int expectedOther; ///< index into before + after, -1 = none
};

class SingleInstanceTest : public testing::TestWithParam<TestCase>
{
};

TEST_P(SingleInstanceTest, FindsTheRunningCopy)
{
    const TestCase &row = GetParam();
    MemoryDesktopWindows desktop;
    // Handles of all windows but ours, in the order they are added. An index into before + after
    // is thereby an index into this vector: with one window in each list, index 1 is the one added
    // after ours.
    std::vector<WindowHandle> others;
    for (const WindowRow &window : row.before)
        others.push_back(desktop.addWindow(window.className, window.title));
    const WindowHandle own = desktop.addWindow(row.ownClass, row.ownTitle);
    for (const WindowRow &window : row.after)
        others.push_back(desktop.addWindow(window.className, window.title));

    const SingleInstanceResult result = findOtherCopy(desktop, own);

    EXPECT_EQ(result.matchCount, row.expectedMatches);
    // Handle 0 stands for no other copy. The call to at() throws on an index a row got wrong, so
    // the row fails instead of comparing with a stray value.
    EXPECT_EQ(result.otherCopy, row.expectedOther < 0 ? 0 : others.at(static_cast<std::size_t>(row.expectedOther)));
    EXPECT_THAT(desktop.calls(), IsEmpty()) << "the test itself changes nothing on the desktop";
}

const std::string title = "Quendral Ledora";

// LastWinsAcrossNonMatches, traced: of the four windows after ours, index 0 matches, 1 has another
// class, 2 matches and 3 has a trailing blank in its title. That makes two matches, and the later
// one, index 2, is the copy reported. OwnClassUnreadable shows that an empty class of our own
// matches nothing, not even a window whose class is empty too.
INSTANTIATE_TEST_SUITE_P(Cases, SingleInstanceTest,
    testing::Values(TestCase { "NoOtherWindow", appClass, "ledora", {}, {}, 0, -1 },
        TestCase { "RunningCopy", appClass, "ledora", {}, { { appClass, title } }, 1, 0 },
        TestCase { "RunningCopyBeforeOurs", appClass, "ledora", { { appClass, title } }, {}, 1, 0 },
        TestCase { "ClassDiffers", appClass, "ledora", {}, { { "Ledora", title } }, 0, -1 },
        TestCase { "ClassDiffersByCase", appClass, "ledora", {}, { { "quendralledoraapplication", title } }, 0, -1 },
        TestCase { "ClassIsPrefix", appClass, "ledora", {}, { { "QuendralLedora", title } }, 0, -1 },
        TestCase { "TitleDiffersByCase", appClass, "ledora", {}, { { appClass, "Quendral ledora" } }, 0, -1 },
        TestCase { "TitleAllLowerCase", appClass, "ledora", {}, { { appClass, "quendral ledora" } }, 0, -1 },
        TestCase { "TitleTrailingBlank", appClass, "ledora", {}, { { appClass, "Quendral Ledora " } }, 0, -1 },
        TestCase { "TitleLeadingBlank", appClass, "ledora", {}, { { appClass, " Quendral Ledora" } }, 0, -1 },
        TestCase { "TitleIsPrefix", appClass, "ledora", {}, { { appClass, "Quendral Ledor" } }, 0, -1 },
        TestCase { "EmptyTitle", appClass, "ledora", {}, { { appClass, "" } }, 0, -1 },
        TestCase { "NoClassButProductTitle", appClass, "ledora", {}, { { "", title } }, 0, -1 },
        TestCase { "OtherCopyStillTesting", appClass, "ledora", {}, { { appClass, "ledora" } }, 0, -1 },
        TestCase { "OwnWindowIsTheOnlyMatch", appClass, title, {}, {}, 1, -1 },
        TestCase { "OwnMatchDoesNotReplaceOther", appClass, title, { { appClass, title } }, {}, 2, 0 },
        TestCase { "TwoCopiesLastWins", appClass, "ledora", { { appClass, title } }, { { appClass, title } }, 2, 1 },
        TestCase { "LastWinsAcrossNonMatches", appClass, "ledora", {},
            { { appClass, title }, { "Ledora", title }, { appClass, title }, { appClass, "Quendral Ledora " } }, 2, 2 },
        TestCase { "OwnClassUnreadable", "", "ledora", {}, { { "", title }, { appClass, title } }, 0, -1 },
        TestCase { "MainWindowOfRunningCopyNeverCounts", appClass, "ledora", { { "Ledora", title } },
            { { "Ledora", title }, { appClass, title }, { "Ledora", title } }, 1, 2 }),
    ledora::test::rowName);

struct HandOverCase : ledora::test::NamedRow
{
    bool popupIsWindowItself;
    bool popupIconic;
};

class HandOverTest : public testing::TestWithParam<HandOverCase>
{
};

// Builds a copy with an application window and a main window, then checks both which requests are
// made and their order, since ElementsAre accepts neither extra calls nor swapped ones.
TEST_P(HandOverTest, RaisesTheCopyThenRestoresOrActivatesItsLastActiveWindow)
{
    const HandOverCase &row = GetParam();
    MemoryDesktopWindows desktop;
    const WindowHandle other = desktop.addWindow(appClass, title);
    const WindowHandle mainWindow = desktop.addWindow("Ledora", title);
    const WindowHandle popup = row.popupIsWindowItself ? other : mainWindow;
    // Where the popup is the window itself, the value addWindow() gave is left alone, so those
    // rows also cover a copy that has recorded no other window.
    if (!row.popupIsWindowItself)
        desktop.window(other).lastActivePopup = mainWindow;
    desktop.window(popup).iconic = row.popupIconic;

    handOver(desktop, other);

    // The popup's state picks the request and the popup is its target, while BringToTop goes to
    // the application window first. PopupMinimized, for example, expects BringToTop on other and
    // then Restore on mainWindow.
    const Call last { row.popupIconic ? Request::Restore : Request::SetForeground, popup };
    EXPECT_THAT(desktop.calls(), ElementsAre(Call { Request::BringToTop, other }, last));
}

INSTANTIATE_TEST_SUITE_P(Cases, HandOverTest,
    testing::Values(HandOverCase { "PopupShown", false, false }, HandOverCase { "PopupMinimized", false, true },
        HandOverCase { "WindowItselfShown", true, false }, HandOverCase { "WindowItselfMinimized", true, true }),
    ledora::test::rowName);

// A plain TEST may share the name with the parameterized suite above, because that one is
// registered with its prefix as Cases/HandOverTest.
TEST(HandOverTest, OnlyThePopupsStateDecides)
{
    // The copy's application window is iconic, its dialog is not: the dialog is made the foreground window.
    MemoryDesktopWindows desktop;
    const WindowHandle other = desktop.addWindow(appClass, title);
    const WindowHandle dialog = desktop.addWindow("Ledora", "Information");
    desktop.window(other).lastActivePopup = dialog;
    desktop.window(other).iconic = true;

    handOver(desktop, other);

    EXPECT_THAT(
        desktop.calls(), ElementsAre(Call { Request::BringToTop, other }, Call { Request::SetForeground, dialog }));
}

TEST(MemoryDesktopWindowsTest, TextsEndAtTheFirstNulAndAreCutTo255Characters)
{
    MemoryDesktopWindows desktop;
    // The length 17 is 15 characters of title, the NUL and the x. Without it the string would be
    // built only up to the NUL and the cut would not be tested.
    const WindowHandle window = desktop.addWindow(std::string(300, 'C'), std::string("Quendral Ledora\0x", 17));
    EXPECT_EQ(desktop.className(window), std::string(255, 'C'));
    EXPECT_EQ(desktop.title(window), "Quendral Ledora");
}

} // namespace
} // namespace ledora::app
