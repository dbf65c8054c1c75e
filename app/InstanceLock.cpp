// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace ledora::app {

InstanceLock::InstanceLock(const QString &filePath)
    : m_lockFile(filePath)
{
    // The lock is held for the whole run, so it must never turn stale by age; a lock is stale only when the
    // process that took it has ended.
    m_lockFile.setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock()
{
    return m_lockFile.isLocked() || m_lockFile.tryLock(0);
}

QString InstanceLock::fileName(std::uint64_t userId, std::string_view displayName)
{
    std::string_view display = displayName;
    if (display.starts_with("unix:"))
        display.remove_prefix(4);
    // host:display.screen -> host:display
    if (const auto colon = display.rfind(':'); colon != std::string_view::npos) {
        if (const auto dot = display.find('.', colon); dot != std::string_view::npos)
            display = display.substr(0, dot);
    }

    QString sanitised;
    for (const char c : display) {
        const bool kept
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        sanitised.append(kept ? QChar::fromLatin1(c) : QChar(u'_'));
    }
    return QStringLiteral("quendral-ledora-%1-%2.lock").arg(userId).arg(sanitised);
}

QString InstanceLock::defaultFilePath(std::string_view displayName)
{
#ifdef _WIN32
    // The temporary folder lies in the user's own profile, and the display name carries the session, so the
    // name needs no user number.
    return QDir(QDir::tempPath()).filePath(fileName(0, displayName));
#else
    // The user's runtime folder; without one, a folder of the user's own in the temporary
    // folder, so that no other user can take the lock's name first.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::temp().filePath(QStringLiteral("runtime-ledora-%1").arg(::getuid()));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QFileInfo info(folder);
        if (!info.isDir() || info.isSymLink() || info.ownerId() != ::getuid())
            folder = QDir::tempPath();
    }
    return QDir(folder).filePath(fileName(::getuid(), displayName));
#endif
}

} // namespace ledora::app
