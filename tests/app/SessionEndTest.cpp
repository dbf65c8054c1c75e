// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SessionEnd.h"

#include "TestApplication.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>

#include <gtest/gtest.h>

#include <windows.h>

namespace ledora::app {
namespace {

// Hands a message to the native event filters of the application, as the toolkit does with every message
// that reaches one of its windows.
void deliver(UINT message, WPARAM wParam)
{
    MSG windowsMessage {};
    windowsMessage.message = message;
    windowsMessage.wParam = wParam;
    qintptr result = 0;
    // The event type must be the name Qt's Windows platform gives its messages, as a native filter
    // may compare it before it treats the pointer as a MSG.
    QAbstractEventDispatcher::instance()->filterNativeEvent(
        QByteArrayLiteral("windows_generic_MSG"), &windowsMessage, &result);
}

// WithTestApplication stands first among the bases, so the application and its event dispatcher
// exist before sessionEnd is constructed and before deliver() asks for the dispatcher.
class SessionEndTest : public test::WithTestApplication, public testing::Test
{
protected:
    int saves = 0;
    SessionEnd sessionEnd { [this] { ++saves; } };
};

TEST_F(SessionEndTest, SavesOnceWhenTheSessionEnds)
{
    deliver(WM_QUERYENDSESSION, 0);
    EXPECT_EQ(saves, 0) << "the question whether the session may end saves nothing";
    deliver(WM_ENDSESSION, TRUE);
    EXPECT_EQ(saves, 1);
    deliver(WM_ENDSESSION, TRUE);
    EXPECT_EQ(saves, 1) << "every top-level window gets the message; the run is saved once";
}

TEST_F(SessionEndTest, ASessionEndThatWasCalledOffOrAnotherMessageSavesNothing)
{
    deliver(WM_ENDSESSION, FALSE);
    deliver(WM_CLOSE, 0);
    deliver(WM_QUIT, 0);
    EXPECT_EQ(saves, 0);
}

TEST_F(SessionEndTest, NoSaveOnceTheObjectIsGone)
{
    int savesAfter = 0;
    {
        SessionEnd gone([&] { ++savesAfter; });
    }
    deliver(WM_ENDSESSION, TRUE);
    EXPECT_EQ(savesAfter, 0);
    // The fixture's own sessionEnd is still alive and counts the same message. That proves the
    // message was delivered; without it, savesAfter staying 0 could also mean that nothing
    // arrived.
    EXPECT_EQ(saves, 1);
}

} // namespace
} // namespace ledora::app
