// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopClaim.h"
#include "app/SingleInstance.h"
#include "support/MemoryDesktopWindows.h"
#include "support/NamedRow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace ledora::app {
namespace {

using namespace std::chrono_literals;
using Call = MemoryDesktopWindows::Call;
using Request = MemoryDesktopWindows::Request;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr const char *appClass = "QuendralLedoraApplication";

/// A clock whose sleeps only move its time on, and that runs a step of the scenario after each of them.
class ScriptedClock final : public WaitClock
{
public:
    std::chrono::steady_clock::time_point now() override { return m_now; }
    void sleepFor(std::chrono::milliseconds duration) override
    {
        EXPECT_EQ(duration, 50ms) << "the desktop is looked at every 50 ms";
        m_now += duration;
        ++m_sleeps;
        if (m_afterSleep)
            m_afterSleep(elapsed());
    }

    std::chrono::milliseconds elapsed() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_now - std::chrono::steady_clock::time_point());
    }
    int sleeps() const { return m_sleeps; }
    void afterSleep(std::function<void(std::chrono::milliseconds)> step) { m_afterSleep = std::move(step); }

private:
    std::chrono::steady_clock::time_point m_now;
    int m_sleeps = 0;
    std::function<void(std::chrono::milliseconds)> m_afterSleep;
};

struct Scenario : ledora::test::NamedRow
{
    std::optional<std::chrono::milliseconds> lockFreeFrom; ///< none: held by another copy throughout
    std::optional<std::chrono::milliseconds> copyTitledFrom; ///< when a window with the product title appears
    std::string copyClass; ///< the class of that window
    ClaimOutcome expected;
    std::chrono::milliseconds expectedElapsed;
};

class ClaimDesktopTest : public testing::TestWithParam<Scenario>
{
};

TEST_P(ClaimDesktopTest, DecidesAndWaitsAsTheLockAndTheDesktopSay)
{
    const Scenario &row = GetParam();
    MemoryDesktopWindows desktop;
    const WindowHandle own = desktop.addWindow(appClass, "ledora");
    // The other copy's application window exists from its start and takes the product title later.
    const WindowHandle other = desktop.addWindow(row.copyClass, "ledora");
    ScriptedClock clock;
    const auto update = [&](std::chrono::milliseconds elapsed) {
        if (row.copyTitledFrom && elapsed >= *row.copyTitledFrom)
            desktop.window(other).title = std::string(productTitle);
    };
    update(0ms);
    clock.afterSleep(update);
    int lockAttempts = 0;
    const auto tryLock = [&] {
        ++lockAttempts;
        return row.lockFreeFrom && clock.elapsed() >= *row.lockFreeFrom;
    };

    const ClaimOutcome outcome = claimDesktop(desktop, own, tryLock, clock);

    EXPECT_EQ(outcome, row.expected);
    EXPECT_EQ(clock.elapsed(), row.expectedElapsed);
    EXPECT_EQ(lockAttempts, clock.sleeps() + 1) << "the lock is tried again before every look";
    if (outcome == ClaimOutcome::HandedOver) {
        EXPECT_THAT(
            desktop.calls(), ElementsAre(Call { Request::BringToTop, other }, Call { Request::SetForeground, other }));
    } else {
        EXPECT_THAT(desktop.calls(), IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ClaimDesktopTest,
    testing::Values(Scenario { "LockFreeNoCopy", 0ms, std::nullopt, appClass, ClaimOutcome::StartNormally, 0ms },
        Scenario { "LockFreeCopyRunning", 0ms, 0ms, appClass, ClaimOutcome::HandedOver, 0ms },
        Scenario { "LockHeldCopyRunning", std::nullopt, 0ms, appClass, ClaimOutcome::HandedOver, 0ms },
        Scenario { "LockHeldCopyTitledLater", std::nullopt, 1200ms, appClass, ClaimOutcome::HandedOver, 1200ms },
        Scenario { "LockHeldCopyTitledAtLastLook", std::nullopt, 5000ms, appClass, ClaimOutcome::HandedOver, 5000ms },
        Scenario {
            "LockHeldNoCopyAppears", std::nullopt, std::nullopt, appClass, ClaimOutcome::NoCopyAppeared, 5000ms },
        Scenario {
            "LockHeldOnlyAWindowOfAnotherClass", std::nullopt, 0ms, "Ledora", ClaimOutcome::NoCopyAppeared, 5000ms },
        Scenario { "LockFreedWhileWaiting", 300ms, std::nullopt, appClass, ClaimOutcome::StartNormally, 300ms },
        Scenario { "LockFreedButCopyStillTitled", 300ms, 100ms, appClass, ClaimOutcome::HandedOver, 100ms }),
    ledora::test::rowName);

TEST(ClaimDesktopTest, OwnWindowWithTheProductTitleIsNoReasonToWaitOrHandOver)
{
    // A match that is only our own window: there is no copy to bring to the front, so this copy starts.
    MemoryDesktopWindows desktop;
    const WindowHandle own = desktop.addWindow(appClass, std::string(productTitle));
    ScriptedClock clock;

    EXPECT_EQ(claimDesktop(
                  desktop, own, [] { return true; }, clock),
        ClaimOutcome::StartNormally);
    EXPECT_THAT(desktop.calls(), IsEmpty());
}

TEST(ClaimDesktopTest, HandsOverToTheRunningCopysLastActiveWindow)
{
    MemoryDesktopWindows desktop;
    const WindowHandle own = desktop.addWindow(appClass, "ledora");
    const WindowHandle other = desktop.addWindow(appClass, std::string(productTitle));
    const WindowHandle box = desktop.addWindow("Ledora", "Information");
    desktop.window(other).lastActivePopup = box;
    desktop.window(box).iconic = true;
    ScriptedClock clock;

    EXPECT_EQ(claimDesktop(
                  desktop, own, [] { return false; }, clock),
        ClaimOutcome::HandedOver);
    EXPECT_THAT(desktop.calls(), ElementsAre(Call { Request::BringToTop, other }, Call { Request::Restore, box }));
}

} // namespace
} // namespace ledora::app

#ifndef _WIN32
namespace ledora::app {
namespace {

/// Runs with DISPLAY emptied, as on a machine without an X display, and puts it back afterwards.
class WithoutDisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = qgetenv("DISPLAY");
        m_wasSet = qEnvironmentVariableIsSet("DISPLAY");
        qputenv("DISPLAY", "");
    }
    void TearDown() override
    {
        if (m_wasSet)
            qputenv("DISPLAY", m_saved);
        else
            qunsetenv("DISPLAY");
    }

    QByteArray m_saved;
    bool m_wasSet = false;
};

TEST_F(WithoutDisplayTest, ThereIsNoApplicationWindowAndTheProgramStartsNormally)
{
    DesktopClaim claim("/usr/bin/ledora");
    ApplicationWindow &window = claim.applicationWindow();
    EXPECT_EQ(window.handle(), 0u);
    EXPECT_EQ(window.displayName(), "");
    window.setTitle(productTitle);
    window.setLastActivePopup(42);

    int windows = 0;
    window.desktopWindows().enumerateWindows([&](WindowHandle) {
        ++windows;
        return true;
    });
    EXPECT_EQ(windows, 0);
    EXPECT_TRUE(claim.claim());
    EXPECT_EQ(claim.outcome(), ClaimOutcome::StartNormally);
}

} // namespace
} // namespace ledora::app
#endif // _WIN32
