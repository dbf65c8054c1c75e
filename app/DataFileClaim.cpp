// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DataFileClaim.h"

#include "ui/DialogsAndOpener.h"
#include "ui/ErrorBox.h"
#include "ui/LocalText.h"

#include <QGuiApplication>

#ifdef _WIN32
#include <windows.h>
#endif

namespace ledora::app {
namespace {

// Takes the lock on a data file and turns the outcome into a decision to run or end, telling the
// user why when the lock is not obtained. claim() describes this copy from m_lockFiles.self() and
// the desktop string given at construction. When the lock is taken it moves into m_held, and a
// timer refreshes it until release(). The two message functions build the box texts from the same
// lock result that claim() decides on.
QString shownPath(const std::filesystem::path &path)
{
    return ui::fromLocal8Bit(storage::pathText(std::filesystem::absolute(path)));
}

} // namespace

std::string desktopName()
{
#ifdef _WIN32
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return "session " + std::to_string(session);
#else
    // The toolkit's platform decides, not the environment: a copy running through XWayland is
    // "xcb" and is named by DISPLAY, even where WAYLAND_DISPLAY is set too.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("wayland")) {
        const QByteArray display = qgetenv("WAYLAND_DISPLAY");
        return display.isEmpty() ? std::string("wayland-0") : display.toStdString();
    }
    if (platform == QLatin1String("xcb"))
        return qgetenv("DISPLAY").toStdString();
    return platform.toStdString();
#endif
}

QString heldElsewhereNotice(const storage::DataFileLock &lock)
{
    QString who;
    if (lock.holder) {
        // The multi-argument arg() fills all the places in one pass, so a "%2" inside a host name
        // is not replaced in turn.
        who = QStringLiteral("lddata.txt is in use by Quendral Ledora on host %1, desktop %2, process %3.")
                  .arg(QString::fromStdString(lock.holder->host),
                      QString::fromStdString(
                          lock.holder->desktop.empty() ? std::string("(none)") : lock.holder->desktop),
                      QString::number(lock.holder->process));
    } else {
        who = QStringLiteral("lddata.txt is in use by another copy of Quendral Ledora, which holds %1 locked.")
                  .arg(shownPath(lock.lockFile));
    }
    return who
        + QStringLiteral(" Only one copy at a time may work on these tasks, so this one ends without reading or "
                         "changing anything. Go on in that copy, or end it and start again here.");
}

QString notCreatedMessage(const storage::DataFileLock &lock)
{
    const QString failure = ui::fromLocal8Bit(ui::ErrorBox::withFullStop(lock.failure));
    // claim() returns this same flag, so the text shown and the decision to go on or end agree.
    if (lock.safeWithout) {
        return failure
            + QStringLiteral("\n\nlddata.txt cannot be written there either, so no other copy can change it: "
                             "Quendral Ledora runs without the lock, and the end of the run keeps its tasks in "
                             "another file if its save fails");
    }
    return failure
        + QStringLiteral("\n\nWithout that lock, another copy of Quendral Ledora could write lddata.txt at the "
                         "same time and lose tasks. Quendral Ledora ends without changing anything");
}

DataFileClaim::DataFileClaim(
    ui::DialogsAndOpener &dialogs, storage::FileSystem &fileSystem, storage::LockFiles &lockFiles, std::string desktop)
    : m_dialogs(dialogs)
    , m_fileSystem(fileSystem)
    , m_lockFiles(lockFiles)
    , m_desktop(std::move(desktop))
{
    // A live holder keeps its lock fresh, so that a copy on another host never takes it for old.
    m_refresh.setInterval(static_cast<int>(storage::refreshIntervalSeconds * 1000));
    QObject::connect(&m_refresh, &QTimer::timeout, &m_refresh, [this] {
        if (m_held)
            m_held->refresh();
    });
}

DataFileClaim::~DataFileClaim()
{
    // Does nothing more if release() was already called, since m_held is then null.
    release();
}

bool DataFileClaim::claim(const std::filesystem::path &dataFile)
{
    const storage::LockFiles::Self self = m_lockFiles.self();
    const storage::LockHolder holder { self.host, m_desktop, self.process, self.program, self.boot, self.machine };
    storage::DataFileLock lock = storage::lockDataFile(dataFile, holder, m_fileSystem, m_lockFiles);
    switch (lock.outcome) {
    case storage::DataFileLock::Outcome::Taken:
        m_held = std::move(lock.held);
        m_refresh.start();
        return true;
    case storage::DataFileLock::Outcome::HeldElsewhere:
        m_dialogs.information(nullptr, heldElsewhereNotice(lock));
        return false;
    case storage::DataFileLock::Outcome::NotCreated:
        m_dialogs.error(notCreatedMessage(lock));
        // True here leaves m_held null and the timer stopped, so a caller that needs to know
        // whether the lock exists must ask held().
        return lock.safeWithout;
    }
    // An outcome outside the three cases ends the run rather than starting it without a lock.
    return false;
}

void DataFileClaim::release()
{
    // The timer stops before the lock goes, so no refresh follows the release.
    m_refresh.stop();
    if (m_held) {
        m_held->release();
        m_held.reset();
    }
}

} // namespace ledora::app
