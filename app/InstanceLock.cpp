// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace ledora::app {

namespace {

// Every character other than a letter, digit, "-" or "." made "_", so that a name never leaves its folder.
QString safeName(std::string_view text)
{
    QString safe;
    for (const char c : text) {
        const bool kept
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        safe.append(kept ? QChar::fromLatin1(c) : QChar(u'_'));
    }
    return safe;
}

// QLockFile tells only that it could not make its file, not why: a file of the same kind is made beside it, with a
// line written as the lock file has one, and the system's word for that failure is kept.
QString whyNoFileCanBeMade(const QString &lockFilePath)
{
    QFile probe(lockFilePath + QStringLiteral(".probe-%1").arg(QCoreApplication::applicationPid()));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return probe.errorString();
    const bool written = probe.write("0\n") == 2 && probe.flush();
    const QString why = written ? QString() : probe.errorString();
    probe.close();
    probe.remove();
    return why.isEmpty() ? QStringLiteral("Unknown error") : why;
}

} // namespace

InstanceLock::InstanceLock(const QString &filePath)
    : m_lockFile(filePath)
{
    // The lock is held for the whole run, so it must never turn stale by age; a lock is stale only when the
    // process that took it has ended.
    m_lockFile.setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

InstanceLock::Attempt InstanceLock::attempt()
{
    if (m_lockFile.isLocked() || m_lockFile.tryLock(0))
        return Attempt::Taken;
    if (m_lockFile.error() == QLockFile::LockFailedError)
        return Attempt::HeldByAnother;
    m_failure = whyNoFileCanBeMade(m_lockFile.fileName());
    return Attempt::CannotCreate;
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

    return QStringLiteral("quendral-ledora-%1-%2.lock").arg(userId).arg(safeName(display));
}

QString InstanceLock::waylandFileName(std::uint64_t userId, std::string_view socketPath)
{
    return QStringLiteral("quendral-ledora-%1-wayland%2.lock").arg(userId).arg(safeName(socketPath));
}

QString InstanceLock::defaultFilePath(std::string_view displayName)
{
#ifdef _WIN32
    // The temporary folder lies in the user's own profile, and the display name carries the session, so the
    // name needs no user number.
    return QDir(defaultFolder()).filePath(fileName(0, displayName));
#else
    return QDir(defaultFolder()).filePath(fileName(::getuid(), displayName));
#endif
}

QString InstanceLock::defaultFolder()
{
#ifdef _WIN32
    return QDir::tempPath();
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
    return folder;
#endif
}

} // namespace ledora::app
