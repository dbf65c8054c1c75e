// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ShutdownSignals.h"

#include "TestApplication.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>

namespace ledora::app {
namespace {

struct SignalCase
{
    const char *name;
    int signal;

    friend void PrintTo(const SignalCase &row, std::ostream *out) { *out << row.name; }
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
    [](const testing::TestParamInfo<SignalCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace ledora::app
