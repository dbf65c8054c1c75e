// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopClaim.h"

#include "app/DisplayServer.h"
#include "app/ProvisionalTitle.h"
#include "app/SingleInstance.h"
#ifndef _WIN32
#include "app/HandOverChannel.h"
#endif

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <future>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#ifndef _WIN32
#include <unistd.h>
#endif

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

bool onNativeWayland()
{
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

// The Wayland desktop this copy runs on, known by its display's socket; empty on any other desktop. A copy that
// runs through XWayland is on it where its compositor's socket is there.
std::string waylandDesktopOfThisRun()
{
#ifdef _WIN32
    return {};
#else
    QByteArray display = qgetenv("WAYLAND_DISPLAY");
    // The name the toolkit connects to when none is given.
    if (display.isEmpty() && onNativeWayland())
        display = "wayland-0";
    const std::string path = waylandDisplayPath(display.toStdString(), qgetenv("XDG_RUNTIME_DIR").toStdString());
    if (path.empty())
        return {};
    if (onNativeWayland() || QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(path))))
        return path;
    return {};
#endif
}

// An attempt at the lock on a thread of its own; where none can be started, it is made when its outcome is asked for.
std::future<InstanceLock::Attempt> startFirstAttempt(InstanceLock &lock)
{
    try {
        return std::async(std::launch::async, [&lock] { return lock.attempt(); });
    } catch (const std::system_error &) {
        return std::async(std::launch::deferred, [&lock] { return lock.attempt(); });
    }
}

// The text of the standard error box when a file by which a second start finds this copy cannot be made.
QString markFailure(const QString &path, const QString &why)
{
    return QStringLiteral("Cannot create file %1 (%2), by which a second start on this desktop finds the running "
                          "copy. Quendral Ledora runs without it")
        .arg(QDir::toNativeSeparators(path), why);
}

} // namespace

ClaimOutcome claimDesktop(const std::function<bool()> &handOverToRunningCopy,
    const std::function<InstanceLock::Attempt()> &tryLock, WaitClock &clock, ClaimTiming timing)
{
    const auto start = clock.now();
    for (;;) {
        switch (tryLock()) {
        case InstanceLock::Attempt::Taken:
            return handOverToRunningCopy() ? ClaimOutcome::HandedOver : ClaimOutcome::StartNormally;
        case InstanceLock::Attempt::CannotCreate:
            return handOverToRunningCopy() ? ClaimOutcome::HandedOver : ClaimOutcome::StartWithoutLock;
        case InstanceLock::Attempt::HeldByAnother:
            break;
        }
        if (handOverToRunningCopy())
            return ClaimOutcome::HandedOver;
        if (clock.now() - start >= timing.wait)
            return ClaimOutcome::NoCopyAppeared;
        clock.sleepFor(timing.pollInterval);
    }
}

ClaimOutcome claimDesktop(DesktopWindows &windows, WindowHandle ownApplicationWindow,
    const std::function<bool()> &tryLock, WaitClock &clock, ClaimTiming timing)
{
    return claimDesktop([&] { return handOverToRunningCopy(windows, ownApplicationWindow); },
        [&] { return tryLock() ? InstanceLock::Attempt::Taken : InstanceLock::Attempt::HeldByAnother; }, clock, timing);
}

DesktopClaim::DesktopClaim(const char *argv0)
    : m_waylandDisplay(waylandDesktopOfThisRun())
{
    if (onNativeWayland())
        m_window.emplace(ApplicationWindow::Absent {});
    else
        m_window.emplace(provisionalTitle(argv0 ? std::string_view(argv0) : std::string_view()));
}

DesktopClaim::DesktopClaim(const char *argv0, const QString &lockFilePath, const std::string &waylandDisplay)
    : m_lockFilePath(lockFilePath)
    , m_waylandDisplay(waylandDisplay)
{
    if (!waylandDisplay.empty())
        m_window.emplace(ApplicationWindow::Absent {});
    else
        m_window.emplace(provisionalTitle(argv0 ? std::string_view(argv0) : std::string_view()));
}

DesktopClaim::~DesktopClaim() = default;

void DesktopClaim::release()
{
    m_handOver.reset();
    m_tracker.reset();
    m_window.reset();
    m_lock.reset();
}

std::string DesktopClaim::desktopName() const
{
    return m_waylandDisplay.empty() ? m_window->displayName() : m_waylandDisplay;
}

QString DesktopClaim::lockFilePath() const
{
    if (!m_lockFilePath.isEmpty())
        return m_lockFilePath;
    if (m_waylandDisplay.empty())
        return InstanceLock::defaultFilePath(m_window->displayName());
#ifdef _WIN32
    return {};
#else
    return QDir(InstanceLock::defaultFolder()).filePath(InstanceLock::waylandFileName(::getuid(), m_waylandDisplay));
#endif
}

QString DesktopClaim::handOverSocketPath() const
{
    if (m_waylandDisplay.empty())
        return {};
    // A socket's path is short (about a hundred bytes): the name beside the lock file is short too, and stands for
    // the lock file's.
    const QFileInfo lock(lockFilePath());
    const QByteArray digest
        = QCryptographicHash::hash(lock.fileName().toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return lock.dir().filePath(QStringLiteral("quendral-ledora-%1.socket").arg(QString::fromLatin1(digest)));
}

bool DesktopClaim::claim()
{
    const bool hasWindow = m_window->handle() != 0;
    if (!hasWindow && m_waylandDisplay.empty()) {
        m_tracker.emplace(*m_window);
        return true;
    }

    m_lock.emplace(lockFilePath());
    const QString socketPath = handOverSocketPath();
    const QByteArray activationToken = qgetenv("XDG_ACTIVATION_TOKEN");
    const auto handOver = [&] {
        if (hasWindow && handOverToRunningCopy(m_window->desktopWindows(), m_window->handle()))
            return true;
#ifndef _WIN32
        using namespace std::chrono_literals;
        if (!socketPath.isEmpty() && askRunningCopy(socketPath, activationToken, 1000ms))
            return true;
#endif
        return false;
    };
    // The first attempt at the lock writes the lock file through to the disk, and the single-instance test follows
    // it whatever it finds: the two run side by side, the attempt on a thread of its own, and make the first round
    // of the claim. Every later round makes both afresh, one after the other.
    std::future<InstanceLock::Attempt> firstAttempt = startFirstAttempt(*m_lock);
    std::optional<bool> firstHandOver = handOver();
    const auto attempt = [&] { return firstAttempt.valid() ? firstAttempt.get() : m_lock->attempt(); };
    const auto handOverInRound = [&] {
        if (firstHandOver)
            return *std::exchange(firstHandOver, std::nullopt);
        return handOver();
    };
    SteadyWaitClock clock;
    m_outcome = claimDesktop(handOverInRound, attempt, clock);
    if (m_outcome == ClaimOutcome::HandedOver || m_outcome == ClaimOutcome::NoCopyAppeared) {
        m_lock.reset();
        return false;
    }
    if (m_outcome == ClaimOutcome::StartWithoutLock) {
        m_lockFailure = markFailure(m_lock->filePath(), m_lock->failure());
        m_lock.reset();
    }

    m_tracker.emplace(*m_window);
#ifndef _WIN32
    if (!socketPath.isEmpty()) {
        auto server = std::make_unique<HandOverServer>(
            [this](const QByteArray &token) { m_tracker->bringMostRecentForward(token); });
        // Only the lock's holder may take the place of a socket that a copy left behind.
        if (!server->listen(socketPath, m_lock.has_value()) && m_lockFailure.isEmpty())
            m_lockFailure = markFailure(socketPath, server->failure());
        // From the end of the message loop on, the copy is ending: a second start waits for the lock instead.
        if (QCoreApplication *application = QCoreApplication::instance()) {
            QObject::connect(
                application, &QCoreApplication::aboutToQuit, server.get(), [raw = server.get()] { raw->close(); });
        }
        m_handOver = std::move(server);
    }
#endif
    m_window->setTitle(productTitle);
    return true;
}

} // namespace ledora::app
