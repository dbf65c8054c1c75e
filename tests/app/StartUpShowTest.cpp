// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartUpShow.h"

#include "TestApplication.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace ledora::app {
namespace {

TEST(StartUpShowTest, OnlyMaximizedAndMinimizedWithoutActivationChangeTheFirstShow)
{
    // The Windows show commands SW_HIDE (0) to SW_FORCEMINIMIZE (11), and one beyond.
    for (unsigned command = 0; command <= 12; ++command) {
        SCOPED_TRACE(command);
        // Windows has more commands that minimize, such as 2 (SW_SHOWMINIMIZED) and 6
        // (SW_MINIMIZE). They are expected to give Normal like the rest; only 7
        // (SW_SHOWMINNOACTIVE) opens minimized.
        const StartUpShow expected = command == 3 ? StartUpShow::Maximized
            : command == 7                        ? StartUpShow::MinimizedWithoutActivation
                                                  : StartUpShow::Normal;
        EXPECT_EQ(startUpShowFor(command), expected);
    }
}

#ifndef _WIN32
// Whatever startUpShowCommand() returns on these platforms must be neither 3 nor 7, the two values
// that the test above maps to something other than Normal.
TEST(StartUpShowTest, WithoutAShowCommandTheWindowIsShownNormally)
{
    EXPECT_EQ(startUpShowFor(startUpShowCommand()), StartUpShow::Normal);
}
#endif

// The application has to come from the first base class: window is a member, and a QWidget cannot
// be constructed before a QApplication exists. Each test gets a new window, so no show state
// carries over.
class ShowAtStartUpTest : public test::WithTestApplication, public testing::Test
{
protected:
    QWidget window;
};

TEST_F(ShowAtStartUpTest, NormalShowsTheWindowAsItIs)
{
    showAtStartUp(window, StartUpShow::Normal);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMaximized());
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(ShowAtStartUpTest, MaximizedOpensMaximized)
{
    showAtStartUp(window, StartUpShow::Maximized);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMaximized());
}

TEST_F(ShowAtStartUpTest, MinimizedWithoutActivationOpensMinimized)
{
    showAtStartUp(window, StartUpShow::MinimizedWithoutActivation);
    EXPECT_TRUE(window.isMinimized());
    EXPECT_FALSE(window.isActiveWindow());
    // On Windows this attribute would show the window restored instead.
    EXPECT_FALSE(window.testAttribute(Qt::WA_ShowWithoutActivating));
}

} // namespace
} // namespace ledora::app
