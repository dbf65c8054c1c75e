// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ledora::storage {

// The system calls behind the data file's lock, behind an interface so that tests can make each of them fail
// or see another host. Each platform's back end (LockFilesPosix.cpp, LockFilesWin32.cpp) holds a lock the way
// its system keeps one for a live process only: a POSIX lock on the open file (flock, an OFD lock), a handle
// that shares no deletion and a locked byte range on Windows. A process that ends, however it ends, gives up
// that native lock; the lock file it leaves is then stale.
class LockFiles
{
public:
    // A lock held by this process until the object goes.
    class Held
    {
    public:
        virtual ~Held() = default;
        // Sets the lock file's time to now, so that a copy on another host does not take the lock for old.
        virtual void refresh() = 0;
        // Gives the lock up: a lock file is removed (where it is still the one this process made), a lock on
        // the data file itself is released.
        virtual void release() = 0;
    };

    // Why a lock file was not made.
    enum class Refusal {
        None,
        Exists, // some file has that name already
        FolderClosed, // the folder takes no new file from this user
        NoFolder, // the folder does not exist
        Other, // a full disk, a failing device, ...
    };

    struct Creation
    {
        std::unique_ptr<Held> held;
        Refusal refusal = Refusal::None;
        std::string why; // the system's reason, for the message
    };

    // A lock file as it was read, without following a link and never anything but a regular file.
    struct Found
    {
        std::string content;
        std::int64_t ageSeconds = 0; // since its last change (its creation or refresh), by this host's clock
    };

    // What the system tells of this process.
    struct Self
    {
        std::string host;
        std::uint64_t process = 0;
        std::string program; // the executable's file name
        std::string boot; // what tells one start of the host from the next, empty where the system gives none
        std::string machine; // the machine's own id, empty where the system gives none
    };

    virtual ~LockFiles() = default;

    // Makes the lock file with its content, exclusively (never over anything, never through a link), and
    // holds it.
    virtual Creation create(const std::filesystem::path &path, std::string_view content) = 0;
    // Nothing when there is no such regular file or it cannot be read.
    virtual std::optional<Found> read(const std::filesystem::path &path) = 0;
    // Removes a lock file judged stale: only where no live process holds it natively and it still holds
    // `content`; false when it was left.
    virtual bool removeStale(const std::filesystem::path &path, std::string_view content) = 0;
    // Locks the existing regular data file itself, for a folder that takes no lock file: Exists when another
    // process holds that lock, Other (with why) when the file cannot be opened for it.
    virtual Creation lockInPlace(const std::filesystem::path &dataFile) = 0;
    // Whether another process holds the data file itself locked.
    virtual bool heldInPlace(const std::filesystem::path &dataFile) = 0;
    // Whether the process of this host runs (also where it is another user's).
    virtual bool processRuns(std::uint64_t process) = 0;
    // The executable's file name of a running process of this host; nothing where the system does not tell.
    virtual std::optional<std::string> programOf(std::uint64_t process) = 0;
    virtual Self self() = 0;
    // Waits a moment before a lock file that its maker is still writing is read again.
    virtual void pause() = 0;
};

LockFiles &realLockFiles();

} // namespace ledora::storage
