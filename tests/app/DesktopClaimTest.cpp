// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopClaim.h"
#include "app/SingleInstance.h"
#include "support/MemoryDesktopWindows.h"
#include "support/NamedRow.h"

#include "TestApplication.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>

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

// Checks how a start chooses between running, running without a lock, handing over to a copy
// already there, and giving up when a held lock's copy never shows itself. The first tests call
// claimDesktop with a desktop kept in memory and a clock that moves only when slept on, so a wait
// of five seconds costs no real time and is checked exactly. The later ones, not built on Windows,
// use whole DesktopClaim objects, with environment variables set aside and put back around each
// test. There, two copies live in one process and meet through a lock file in a temporary folder.
constexpr const char *appClass = "QuendralLedoraApplication";

/// A clock whose sleeps only move its time on, and that runs a step of the scenario after each of them.
class ScriptedClock final : public WaitClock
{
public:
    std::chrono::steady_clock::time_point now() override { return m_now; }
    void sleepFor(std::chrono::milliseconds duration) override
    {
        EXPECT_EQ(duration, 50ms) << "the desktop is looked at every 50 ms";
        // The time moves before the step runs, so the step sees the moment at which the sleeper
        // wakes, and the next look at the desktop already finds what the step changed.
        m_now += duration;
        ++m_sleeps;
        if (m_afterSleep)
            m_afterSleep(elapsed());
    }

    std::chrono::milliseconds elapsed() const
    {
        // m_now starts at the clock's epoch, the value of an empty time_point, so the distance
        // from there is the sum of all sleeps.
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
    // The sum of 50 ms sleeps, so it must be a multiple of 50: 5000 ms is 100 sleeps.
    std::chrono::milliseconds expectedElapsed;
};

class ClaimDesktopTest : public testing::TestWithParam<Scenario>
{
};

TEST_P(ClaimDesktopTest, DecidesAndWaitsAsTheLockAndTheDesktopSay)
{
    const Scenario &row = GetParam();
    MemoryDesktopWindows desktop;
    // Both windows start with the same title, and in most rows with the same class, so the product
    // title given to the other one later is what marks it as a running copy.
    const WindowHandle own = desktop.addWindow(appClass, "ledora");
    // The other copy's application window exists from its start and takes the product title later.
    const WindowHandle other = desktop.addWindow(row.copyClass, "ledora");
    ScriptedClock clock;
    // Runs after every sleep and sets the title at the first time that reaches copyTitledFrom;
    // setting it again later changes nothing.
    const auto update = [&](std::chrono::milliseconds elapsed) {
        if (row.copyTitledFrom && elapsed >= *row.copyTitledFrom)
            desktop.window(other).title = std::string(productTitle);
    };
    // The clock calls the step only after a sleep, so a copy titled from 0 ms needs this call to
    // be there at the first look.
    update(0ms);
    clock.afterSleep(update);
    int lockAttempts = 0;
    // Without a time in lockFreeFrom this fails at every attempt; with one, the lock is free from
    // that time on.
    const auto tryLock = [&] {
        ++lockAttempts;
        return row.lockFreeFrom && clock.elapsed() >= *row.lockFreeFrom;
    };

    const ClaimOutcome outcome = claimDesktop(desktop, own, tryLock, clock);

    EXPECT_EQ(outcome, row.expected);
    EXPECT_EQ(clock.elapsed(), row.expectedElapsed);
    // One attempt comes before the first sleep and one after each: a copy titled at 1200 ms means
    // 24 sleeps and 25 attempts. A copy found at once still costs one attempt.
    EXPECT_EQ(lockAttempts, clock.sleeps() + 1) << "the lock is tried again before every look";
    if (outcome == ClaimOutcome::HandedOver) {
        // ElementsAre fixes the order too. Both requests go to the same window here because it has
        // no other last active popup.
        EXPECT_THAT(
            desktop.calls(), ElementsAre(Call { Request::BringToTop, other }, Call { Request::SetForeground, other }));
    } else {
        EXPECT_THAT(desktop.calls(), IsEmpty());
    }
}

// A titled copy wins even when the lock is free, and the copy titled at exactly 5000 ms shows that
// the desktop is looked at once more when the time is up. In the last row the hand-over comes at
// 100 ms, before the lock would be free at 300 ms. A window with the product title but another
// class is no copy, so that row waits the full time.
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

struct UnmadeLockCase
{
    const char *name;
    bool copyRuns;
    ClaimOutcome expected;

    // GoogleTest finds this by its name and prints the row's name in messages, where it would
    // otherwise print the bytes of the struct.
    friend void PrintTo(const UnmadeLockCase &row, std::ostream *out) { *out << row.name; }
};

class UnmadeLockTest : public testing::TestWithParam<UnmadeLockCase>
{
};

TEST_P(UnmadeLockTest, IsNoSignOfAnotherCopyAndIsNotWaitedFor)
{
    const UnmadeLockCase &row = GetParam();
    ScriptedClock clock;
    int looks = 0;
    // Stands for the whole search for a running copy: true means that one was found and took over.
    const auto handOver = [&] {
        ++looks;
        return row.copyRuns;
    };

    // A lock that cannot be created says nothing about another copy, so waiting for it to come
    // free would be pointless. One look decides: a copy found gives HandedOver, none gives
    // StartWithoutLock, both at 0 ms.
    EXPECT_EQ(claimDesktop(
                  handOver, [] { return InstanceLock::Attempt::CannotCreate; }, clock),
        row.expected);
    EXPECT_EQ(clock.elapsed(), 0ms);
    EXPECT_EQ(looks, 1) << "the single-instance test still runs, once";
}

INSTANTIATE_TEST_SUITE_P(Cases, UnmadeLockTest,
    testing::Values(UnmadeLockCase { "NoCopyRuns", false, ClaimOutcome::StartWithoutLock },
        UnmadeLockCase { "CopyRuns", true, ClaimOutcome::HandedOver }),
    [](const testing::TestParamInfo<UnmadeLockCase> &info) { return std::string(info.param.name); });

TEST(ClaimDesktopTest, OwnWindowWithTheProductTitleIsNoReasonToWaitOrHandOver)
{
    // A match that is only our own window: there is no copy to bring to the front, so this copy starts.
    MemoryDesktopWindows desktop;
    // Class and title both match what is searched for, so only the handle passed as `own` can rule
    // this window out.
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
    // Neither its class nor its title is that of a copy, so it can be reached only through
    // lastActivePopup of the window that matches.
    const WindowHandle box = desktop.addWindow("Ledora", "Information");
    desktop.window(other).lastActivePopup = box;
    desktop.window(box).iconic = true;
    ScriptedClock clock;

    EXPECT_EQ(claimDesktop(
                  desktop, own, [] { return false; }, clock),
        ClaimOutcome::HandedOver);
    // The matching window is brought to the top, but the second request goes to its popup, and is
    // Restore because that one is iconic; in the rows above, a window that is not iconic gets
    // SetForeground.
    EXPECT_THAT(desktop.calls(), ElementsAre(Call { Request::BringToTop, other }, Call { Request::Restore, box }));
}

} // namespace
} // namespace ledora::app

#ifndef _WIN32
#include <unistd.h>

namespace ledora::app {
namespace {

/// Runs with DISPLAY emptied, as on a machine without an X display, and puts it back afterwards.
class WithoutDisplayTest : public testing::Test
{
protected:
    // qgetenv gives an empty value both for a variable that is unset and for one set to nothing,
    // so whether each was set is kept apart from its value.
    void SetUp() override
    {
        m_saved = qgetenv("DISPLAY");
        m_wasSet = qEnvironmentVariableIsSet("DISPLAY");
        qputenv("DISPLAY", "");
        m_savedWayland = qgetenv("WAYLAND_DISPLAY");
        m_waylandWasSet = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override
    {
        if (m_wasSet)
            qputenv("DISPLAY", m_saved);
        else
            qunsetenv("DISPLAY");
        // No else is needed, unlike for DISPLAY: SetUp only removed this variable, so one that was
        // not set before is still unset.
        if (m_waylandWasSet)
            qputenv("WAYLAND_DISPLAY", m_savedWayland);
    }

    QByteArray m_saved;
    bool m_wasSet = false;
    QByteArray m_savedWayland;
    bool m_waylandWasSet = false;
};

TEST_F(WithoutDisplayTest, ThereIsNoApplicationWindowAndTheProgramStartsNormally)
{
    DesktopClaim claim("/usr/bin/ledora");
    ApplicationWindow &window = claim.applicationWindow();
    EXPECT_EQ(window.handle(), 0u);
    EXPECT_EQ(window.displayName(), "");
    // There is no window behind these calls; they are made to show that they can be, without an X
    // display, and that the claim below still works after them.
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

/// Copies on one Wayland desktop (the test's own, on the offscreen platform), each claimed as a native Wayland
/// copy, with the lock file and the hand-over channel in a folder of the test's own.
class WaylandClaimTest : public test::WithTestApplication, public testing::Test
{
protected:
    static constexpr const char *display = "/run/user/1000/wayland-0";

    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_lock = m_folder.filePath(QStringLiteral("quendral-ledora-test.lock"));
        m_savedToken = qgetenv("XDG_ACTIVATION_TOKEN");
        m_tokenWasSet = qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN");
        // A token inherited from the desktop that launched the tests could otherwise spoil the
        // check, after a hand-over, that none is left.
        qunsetenv("XDG_ACTIVATION_TOKEN");
    }
    void TearDown() override
    {
        if (m_tokenWasSet)
            qputenv("XDG_ACTIVATION_TOKEN", m_savedToken);
        else
            qunsetenv("XDG_ACTIVATION_TOKEN");
    }

    // Both copies live in this one thread, so the running one acts on a hand-over as events are
    // processed here. The loop lasts the full 200 ms, with no early end when the work is done.
    static void letEventsIn()
    {
        const QDeadlineTimer deadline(std::chrono::milliseconds(200));
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Removes the folder when the fixture goes, which is after the claims, as they are locals of
    // the test bodies.
    QTemporaryDir m_folder;
    QString m_lock;
    QByteArray m_savedToken;
    bool m_tokenWasSet = false;
};

TEST_F(WaylandClaimTest, SecondStartHandsOverToTheRunningCopyWhichRestoresItsWindow)
{
    DesktopClaim running("/usr/bin/ledora", m_lock, display);
    ASSERT_TRUE(running.claim());
    EXPECT_EQ(running.outcome(), ClaimOutcome::StartNormally);
    EXPECT_TRUE(running.lockFailure().isEmpty()) << running.lockFailure().toStdString();
    EXPECT_EQ(running.applicationWindow().handle(), 0u) << "no X window for a copy on the compositor";
    EXPECT_EQ(running.desktopName(), display);
    ASSERT_NE(running.tracker(), nullptr);
    QMainWindow window;
    window.show();
    window.showMinimized();
    // Asserted first, since the check at the end proves a restore only if the window really was
    // minimized.
    ASSERT_TRUE(window.isMinimized());

    DesktopClaim second("/usr/bin/ledora", m_lock, display);
    // False tells this start to end. The first claim is still in scope and holds the lock at the
    // same path.
    EXPECT_FALSE(second.claim());
    EXPECT_EQ(second.outcome(), ClaimOutcome::HandedOver);

    letEventsIn();
    EXPECT_FALSE(window.isMinimized()) << "the running copy's window was restored";
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN")) << "a token is used once";
}

TEST_F(WaylandClaimTest, StartAfterTheRunningCopyEndedStartsNormally)
{
    {
        // The end of the scope stands for the end of the earlier copy: after its destructor,
        // nothing may keep the same lock path and display from being claimed again.
        DesktopClaim earlier("/usr/bin/ledora", m_lock, display);
        ASSERT_TRUE(earlier.claim());
    }
    DesktopClaim later("/usr/bin/ledora", m_lock, display);
    EXPECT_TRUE(later.claim());
    EXPECT_EQ(later.outcome(), ClaimOutcome::StartNormally);
}

TEST_F(WaylandClaimTest, DesktopsAreKeptApart)
{
    // Stays claimed while the other starts; if the two desktops were mixed up, the second claim
    // would hand over instead of starting.
    DesktopClaim here("/usr/bin/ledora", m_lock, display);
    ASSERT_TRUE(here.claim());
    QTemporaryDir elsewhere;
    DesktopClaim there(
        "/usr/bin/ledora", elsewhere.filePath(QStringLiteral("quendral-ledora-test.lock")), "/run/user/1000/wayland-1");
    EXPECT_TRUE(there.claim());
    EXPECT_EQ(there.outcome(), ClaimOutcome::StartNormally);
}

TEST_F(WaylandClaimTest, LockAndChannelAreNamedAfterTheWaylandDisplay)
{
    // An empty path leaves the choice of the lock file to the claim. claim() is not called, as
    // only the paths are compared.
    DesktopClaim claim("/usr/bin/ledora", QString(), display);
    const QFileInfo lock(claim.lockFilePath());
    EXPECT_EQ(lock.fileName(), InstanceLock::waylandFileName(::getuid(), display));
    EXPECT_EQ(lock.absolutePath(), QFileInfo(InstanceLock::defaultFolder()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(claim.handOverSocketPath()).absolutePath(), lock.absolutePath());
    EXPECT_TRUE(claim.handOverSocketPath().endsWith(QLatin1String(".socket")));
}

TEST_F(WaylandClaimTest, LockThatCannotBeMadeIsReportedAndTheCopyRuns)
{
    // The parent folder is never made, so creating the lock fails with the system's "No such file
    // or directory".
    const QString lock = m_folder.filePath(QStringLiteral("no such folder/quendral-ledora-test.lock"));
    DesktopClaim claim("/usr/bin/ledora", lock, display);

    // The failed lock does not stop the start: the answer is true, and the reason is kept in
    // lockFailure() for the caller to report.
    EXPECT_TRUE(claim.claim());
    EXPECT_EQ(claim.outcome(), ClaimOutcome::StartWithoutLock);
    const std::string failure = claim.lockFailure().toStdString();
    // The path and the system's reason are looked for separately, so the words between them may
    // change without breaking this test.
    EXPECT_NE(failure.find("Cannot create file " + QDir::toNativeSeparators(lock).toStdString()), std::string::npos)
        << failure;
    EXPECT_NE(failure.find("No such file or directory"), std::string::npos) << failure;
}

} // namespace
} // namespace ledora::app
#endif // _WIN32
