// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QString>

#include <cstdint>
#include <string_view>

namespace ledora::app {

/// A lock per user and display that a copy of the system holds for its whole run. Two copies started at
/// nearly the same moment would otherwise both pass the single-instance test (each takes the product title
/// only after its own test) and then share the data file. The lock is a lock file (QLockFile); a lock left
/// behind by a copy that was killed is taken over at once, because its process no longer runs.
class InstanceLock final
{
public:
    explicit InstanceLock(const QString &filePath);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    /// What a try to take the lock came to.
    enum class Attempt {
        Taken, ///< held now (also when it was held already)
        HeldByAnother, ///< another copy holds it
        CannotCreate, ///< the lock file cannot be made: see failure()
    };

    /// Takes the lock without waiting; true when it is held now (also when it was held already).
    bool tryLock() { return attempt() == Attempt::Taken; }
    /// Takes the lock without waiting and tells how that went.
    Attempt attempt();
    /// After CannotCreate: why the lock file could not be made, as the system words it ("Permission denied",
    /// "No space left on device").
    QString failure() const { return m_failure; }
    bool isLocked() const { return m_lockFile.isLocked(); }
    void unlock() { m_lockFile.unlock(); }
    QString filePath() const { return m_lockFile.fileName(); }

    /// The lock file's name for a user and a display: the display name with its screen number dropped
    /// (":0" and ":0.0" are one display), every character other than a letter, digit, "-" or "." made "_".
    static QString fileName(std::uint64_t userId, std::string_view displayName);
    /// The lock file of the current user on the display: in the user's runtime directory, or the temporary
    /// directory when there is none. On Windows it is the user's temporary folder, and the user number is 0.
    static QString defaultFilePath(std::string_view displayName);
    /// The lock file's name for a user and a Wayland display, known by its socket's path: that path's characters
    /// made safe as for an X display, after "wayland", so that it is never the name of an X display's lock.
    static QString waylandFileName(std::uint64_t userId, std::string_view socketPath);
    /// The folder of the user's lock files: the runtime directory, or a folder of the user's own in the temporary
    /// directory when there is none (on Windows the temporary folder).
    static QString defaultFolder();

private:
    QLockFile m_lockFile;
    QString m_failure;
};

} // namespace ledora::app
