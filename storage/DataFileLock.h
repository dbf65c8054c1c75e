// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"
#include "LockFiles.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace ledora::storage {

// Who holds a data file: written into its lock file, and named to a copy that finds the file held.
struct LockHolder
{
    std::string host;
    std::string desktop;
    std::uint64_t process = 0;
    std::string program; // the holder's executable, by file name
    std::string boot; // the start of the host it runs in, where the system tells one from the next
    std::string machine; // the machine's own id, which tells two hosts of one name apart, where there is one

    friend bool operator==(const LockHolder &, const LockHolder &) = default;
};

// The lock file's text: a first line that names it, then one "name=value" line for each field.
std::string lockFileText(const LockHolder &holder);
// Nothing for a text that names no holder (a lock file that its maker had not yet written, or damaged).
std::optional<LockHolder> parseLockFile(std::string_view text);

// The lock file of a data file: beside the file that the data file's name finally stands for, so that every
// name that leads to one file (through symbolic links, from any folder) leads to one lock.
inline constexpr std::string_view lockFileSuffix = ".lock";

// How long a lock of another host is trusted without its holder refreshing it. A live holder refreshes it
// every refreshInterval; one that has not done so for a day is taken for a copy whose host went down. No
// such wait holds for this host: there a lock whose process has gone is stale at once.
inline constexpr std::int64_t otherHostLockLifetimeSeconds = 24 * 60 * 60;
inline constexpr std::int64_t refreshIntervalSeconds = 10 * 60;

// The outcome of trying to take a data file's lock for a run.
struct DataFileLock
{
    enum class Outcome {
        Taken, // the lock is held; this run may write the data file
        HeldElsewhere, // another live copy holds it; this run must not touch the file
        NotCreated, // no lock could be made (see `failure`)
    };
    Outcome outcome = Outcome::NotCreated;
    std::unique_ptr<LockFiles::Held> held; // Taken
    std::optional<LockHolder> holder; // HeldElsewhere, where the lock names its holder
    std::filesystem::path lockFile; // the lock file, or the data file where the file itself is locked
    std::string failure; // NotCreated: what could not be made, and why
    // NotCreated: no save of this run can write the data file there anyway (a folder that takes no new file
    // with a data file that may not be written, a folder that does not exist, a chain of links that cannot
    // be followed), so no two copies can write it: the run may go on without the lock.
    bool safeWithout = false;
};

// Takes the lock of the data file for this process, described by `self` (its desktop filled in by the caller):
// creates the lock file; finds a stale one (a holder of this host whose process has gone or is another
// program, or of an earlier start of this host; a holder of another host, by its name or its machine id,
// that has not refreshed it for
// otherHostLockLifetimeSeconds) and takes its place; or, where the folder takes no new file and the data
// file may be written in place, locks the data file itself. A lock file judged stale that a live process
// still holds natively is left, and counts as held.
DataFileLock lockDataFile(
    const std::filesystem::path &dataFile, const LockHolder &self, FileSystem &fileSystem, LockFiles &lockFiles);

} // namespace ledora::storage
