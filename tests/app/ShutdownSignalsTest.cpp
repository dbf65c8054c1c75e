// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ShutdownSignals.h"

#include "TestApplication.h"
#include "support/NamedRow.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>

namespace ledora::app {
namespace {

struct SignalCase : ledora::test::NamedRow
{
    int signal;
};

class ShutdownSignalsTest : public testing::TestWithParam<SignalCase>
{
protected:
    void SetUp() override { test::testApplication(); }
};

TEST_P(ShutdownSignalsTest, SignalEndsTheMessageLoop)
{
    QApplication &application = test::testApplication();
    bool timedOut = false;
    {
        ShutdownSignals shutdownSignals;
        QObject context;
        QTimer::singleShot(0, &context, [&] { std::raise(GetParam().signal); });
        // Only a safety net for a failing run; a passing one ends at once.
        QTimer::singleShot(10000, &context, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        EXPECT_EQ(application.exec(), 0);
    }
    EXPECT_FALSE(timedOut);
}

TEST_P(ShutdownSignalsTest, SignalWhileABoxOfTheStartUpIsOpenClosesItAndEndsTheRun)
{
    // Before the message loop, as the load's error box is: quitting the application would do nothing there.
    ShutdownSignals shutdownSignals;
    EXPECT_FALSE(shutdownSignals.requested());
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quendral Ledora"),
        QStringLiteral("Cannot open file lddata.txt."), QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    bool timedOut = false;
    QTimer::singleShot(0, &box, [&] { std::raise(GetParam().signal); });
    // Only a safety net for a failing run; a passing one closes the box at once.
    QTimer::singleShot(10000, &box, [&] {
        timedOut = true;
        box.done(0);
    });
    box.exec();
    EXPECT_FALSE(timedOut) << "the box stayed open";
    EXPECT_TRUE(shutdownSignals.requested()) << "the start-up would go on to the main window";
}

TEST_P(ShutdownSignalsTest, SignalOutsideTheLoopLeavesTheProcessRunning)
{
    // Once the loop has ended, the save runs; a further signal must not end the process in the middle of it.
    ShutdownSignals shutdownSignals;
    std::raise(GetParam().signal);
    SUCCEED();
}

TEST_P(ShutdownSignalsTest, EndRestoresThePreviousHandler)
{
    const int signal = GetParam().signal;
    struct sigaction previous
    {
    };
    ASSERT_EQ(::sigaction(signal, nullptr, &previous), 0);
    {
        ShutdownSignals shutdownSignals;
        struct sigaction during
        {
        };
        ::sigaction(signal, nullptr, &during);
        EXPECT_NE(during.sa_handler, previous.sa_handler);
    }
    struct sigaction after
    {
    };
    ::sigaction(signal, nullptr, &after);
    EXPECT_EQ(after.sa_handler, previous.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(Signals, ShutdownSignalsTest,
    testing::Values(
        SignalCase { "Terminate", SIGTERM }, SignalCase { "HangUp", SIGHUP }, SignalCase { "Interrupt", SIGINT }),
    ledora::test::rowName);

} // namespace
} // namespace ledora::app
