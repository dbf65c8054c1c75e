// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopClaim.h"

#include "app/ProvisionalTitle.h"
#include "app/SingleInstance.h"

#include <string_view>
#include <thread>

namespace ledora::app {

std::chrono::steady_clock::time_point SteadyWaitClock::now()
{
    return std::chrono::steady_clock::now();
}

void SteadyWaitClock::sleepFor(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

namespace {

// Runs the single-instance test and hands over to the running copy it finds; true when there was one.
// A match that is only our own application window leaves no copy to hand over to, so it does not stop the start.
bool handOverToRunningCopy(DesktopWindows &windows, WindowHandle ownApplicationWindow)
{
    const SingleInstanceResult result = findOtherCopy(windows, ownApplicationWindow);
    if (result.otherCopy == 0)
        return false;
    handOver(windows, result.otherCopy);
    return true;
}

} // namespace

ClaimOutcome claimDesktop(DesktopWindows &windows, WindowHandle ownApplicationWindow,
    const std::function<bool()> &tryLock, WaitClock &clock, ClaimTiming timing)
{
    const auto start = clock.now();
    for (;;) {
        if (tryLock()) {
            return handOverToRunningCopy(windows, ownApplicationWindow) ? ClaimOutcome::HandedOver
                                                                        : ClaimOutcome::StartNormally;
        }
        if (handOverToRunningCopy(windows, ownApplicationWindow))
            return ClaimOutcome::HandedOver;
        if (clock.now() - start >= timing.wait)
            return ClaimOutcome::NoCopyAppeared;
        clock.sleepFor(timing.pollInterval);
    }
}

DesktopClaim::DesktopClaim(const char *argv0)
    : DesktopClaim(argv0, QString())
{ }

DesktopClaim::DesktopClaim(const char *argv0, const QString &lockFilePath)
    : m_lockFilePath(lockFilePath)
{
    m_window.emplace(provisionalTitle(argv0 ? std::string_view(argv0) : std::string_view()));
}

DesktopClaim::~DesktopClaim() = default;

void DesktopClaim::release()
{
    m_window.reset();
    m_lock.reset();
}

bool DesktopClaim::claim()
{
    if (m_window->handle() == 0)
        return true;

    m_lock.emplace(m_lockFilePath.isEmpty() ? InstanceLock::defaultFilePath(m_window->displayName()) : m_lockFilePath);
    SteadyWaitClock clock;
    m_outcome = claimDesktop(
        m_window->desktopWindows(), m_window->handle(), [this] { return m_lock->tryLock(); }, clock);
    if (m_outcome != ClaimOutcome::StartNormally) {
        m_lock.reset();
        return false;
    }
    m_window->setTitle(productTitle);
    return true;
}

} // namespace ledora::app
