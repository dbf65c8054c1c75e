// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ActiveWindowTracker.h"
#include "app/ApplicationWindow.h"
#include "app/DesktopWindows.h"
#include "app/InstanceLock.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ledora::app {

/// The time a start-up wait reads and spends; tests hand in one that only counts.
class WaitClock
{
public:
    virtual ~WaitClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;

protected:
    WaitClock() = default;
    WaitClock(const WaitClock &) = default;
    WaitClock &operator=(const WaitClock &) = default;
};

/// The steady clock and a real sleep.
class SteadyWaitClock final : public WaitClock
{
public:
    std::chrono::steady_clock::time_point now() override;
    void sleepFor(std::chrono::milliseconds duration) override;
};

/// How long a copy that finds the lock held waits for the holder's window, and how often it looks.
struct ClaimTiming
{
    std::chrono::milliseconds wait { 5000 };
    std::chrono::milliseconds pollInterval { 50 };
};

enum class ClaimOutcome {
    StartNormally, ///< no other copy runs: this copy holds the lock and starts
    HandedOver, ///< another copy's window was brought to the front; this copy ends
    NoCopyAppeared, ///< the lock stayed held but its holder showed no window in time; this copy ends
    StartWithoutLock, ///< the lock cannot be made and no other copy runs: this copy starts without the lock
};

/// Decides whether this copy may run. With the lock taken, the single-instance test decides: a running
/// copy found is handed over to, otherwise this copy starts. With the lock held by another copy, that copy
/// is about to carry the product title, so this one looks for it every pollInterval until wait has passed
/// and hands over to it once it appears; when the lock comes free in the meantime, the holder has ended and
/// this copy goes on as if it had taken the lock at once. A lock that cannot be made is no sign of another copy:
/// the test runs once, and without a running copy this copy starts without the lock.
///
/// handOverToRunningCopy runs the single-instance test and hands over to the copy it finds; true when there was
/// one.
ClaimOutcome claimDesktop(const std::function<bool()> &handOverToRunningCopy,
    const std::function<InstanceLock::Attempt()> &tryLock, WaitClock &clock, ClaimTiming timing = {});
/// The same with the single-instance test over the desktop's windows, and a lock that is either taken or held.
ClaimOutcome claimDesktop(DesktopWindows &windows, WindowHandle ownApplicationWindow,
    const std::function<bool()> &tryLock, WaitClock &clock, ClaimTiming timing = {});

/// The start of a run on the desktop: the application window, the lock per user and desktop, and the
/// single-instance test with the hand-over.
///
/// The desktop is the X display, the Windows session's desktop, or on a Wayland desktop the Wayland display (its
/// socket). On a Wayland desktop every copy, also one that runs through XWayland, also listens on the desktop's
/// hand-over channel (HandOverChannel.h) and a second start asks there as well; a copy that runs natively on the
/// compositor has no application window, since no program can look through a compositor's windows.
///
/// Create it right after the QApplication and before any window of the system, and keep it until the end of
/// main, after the windows are gone (the lock must outlive the save at shutdown):
///
///     QApplication application(argc, argv);
///     ledora::app::DesktopClaim desktop(argv[0]);
///     if (!desktop.claim())
///         return 0; // another copy runs and was brought to the front
///     if (!desktop.lockFailure().isEmpty())
///         ... tell the user ...
///     ledora::app::ShutdownSignals shutdownSignals;
///     ... create the windows, application.exec() ...
///
/// It needs no QApplication itself; made after it, the lock file records the application's name, so that a
/// lock left by a killed copy is recognised even when its process number has been given to another program.
/// When there is neither an X display to open nor a Wayland display there is no application window, no lock and
/// no test: claim() is true and the toolkit reports the missing display itself.
class DesktopClaim final
{
public:
    explicit DesktopClaim(const char *argv0);
    /// For tests: the lock file to use instead of the user's one, and where non-empty the socket of a Wayland
    /// display on which the copy runs natively; the hand-over channel lies beside the lock file.
    DesktopClaim(const char *argv0, const QString &lockFilePath, const std::string &waylandDisplay = {});
    ~DesktopClaim();
    DesktopClaim(const DesktopClaim &) = delete;
    DesktopClaim &operator=(const DesktopClaim &) = delete;

    /// Runs once. True: start normally; the application window now carries the product title and the lock is
    /// held until this object is destroyed. False: this copy ends with exit code 0, having shown no window and
    /// touched none of the system's files (another copy was brought to the front, or the lock's holder showed
    /// no window in time).
    bool claim();
    /// The outcome of claim(); StartNormally before it ran.
    ClaimOutcome outcome() const { return m_outcome; }
    /// After a start without the desktop's lock or without its hand-over channel: what could not be made and
    /// why, in the words of the standard error box; empty otherwise.
    QString lockFailure() const { return m_lockFailure; }

    ApplicationWindow &applicationWindow() { return *m_window; }
    /// The desktop's name as its lock is named after it: the X display, the Windows session's desktop, or the
    /// Wayland display's socket; empty without a desktop.
    std::string desktopName() const;
    /// After a start: the record of this copy's most recently active window, which a second start brings forward.
    ActiveWindowTracker *tracker() { return m_tracker ? &*m_tracker : nullptr; }
    /// The lock file and the hand-over channel's socket of this desktop.
    QString lockFilePath() const;
    QString handOverSocketPath() const;
    /// Ends the claim before this object goes: the application window goes, then the lock is released.
    void release();

private:
    // Declared before the window so that at the end the window is gone before the lock is released: a copy
    // started in between then finds the lock free rather than a window on its way out.
    std::optional<InstanceLock> m_lock;
    std::optional<ApplicationWindow> m_window;
    std::optional<ActiveWindowTracker> m_tracker;
    /// The hand-over channel's server on a Wayland desktop (a HandOverServer; Windows has none).
    std::unique_ptr<QObject> m_handOver;
    QString m_lockFilePath;
    /// The Wayland display's socket on a Wayland desktop, else empty.
    std::string m_waylandDisplay;
    QString m_lockFailure;
    ClaimOutcome m_outcome = ClaimOutcome::StartNormally;
};

} // namespace ledora::app
