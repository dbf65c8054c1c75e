// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayLoss.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <sys/wait.h>

#ifndef LEDORA_DISPLAY_LOSS_PROBE
#error "LEDORA_DISPLAY_LOSS_PROBE must name the display loss probe"
#endif

namespace ledora::app {
namespace {

// Runs the probe as a separate process, because the handling under test ends the process it runs
// in, and checks what the probe printed and how it ended. Each row picks the thread that reports
// the broken connection, passed on as the probe's argument. A plain test feeds message texts
// straight to reportsLostDisplay, with no process involved.
struct ThreadCase
{
    const char *name;
    const char *thread;

    friend void PrintTo(const ThreadCase &row, std::ostream *out) { *out << row.name; }
};

class DisplayLossTest : public testing::TestWithParam<ThreadCase>
{
};

TEST_P(DisplayLossTest, BrokenConnectionEndsTheRunWithItsSaveAndExitCodeZero)
{
    const std::string command = std::string(LEDORA_DISPLAY_LOSS_PROBE) + " " + GetParam().thread + " 2>/dev/null";
    FILE *probe = ::popen(command.c_str(), "r");
    ASSERT_NE(probe, nullptr);
    std::string said;
    char buffer[64];
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, probe))
        said.append(buffer, read);
    // pclose waits for the probe and returns a wait status, not an exit code, hence the WIFEXITED
    // check before WEXITSTATUS.
    const int status = ::pclose(probe);

    EXPECT_EQ(said, "saved\n");
    ASSERT_TRUE(WIFEXITED(status));
    // The probe calls _exit(1) right after its warning, so 0 shows that the watch ended the
    // process before that call was reached.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Threads, DisplayLossTest,
    testing::Values(
        ThreadCase { "OnTheUserInterfaceThread", "interface" }, ThreadCase { "OnTheToolkitsReaderThread", "reader" }),
    [](const testing::TestParamInfo<ThreadCase> &info) { return std::string(info.param.name); });

TEST(DisplayLossMessageTest, OnlyTheBrokenConnectionCounts)
{
    EXPECT_TRUE(DisplayLoss::reportsLostDisplay(
        QStringLiteral("The Wayland connection broke. Did the Wayland compositor die?")));
    EXPECT_TRUE(DisplayLoss::reportsLostDisplay(
        QStringLiteral("The Wayland connection experienced a fatal error: Protocol error")));
    EXPECT_FALSE(DisplayLoss::reportsLostDisplay(QStringLiteral("qt.qpa.wayland: Wayland does not support "
                                                                "QWindow::requestActivate()")));
}

} // namespace
} // namespace ledora::app
