// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataFileLock.h"

#include "SafeWrite.h"

#include <cstdlib>
#include <string_view>

namespace ledora::storage {
namespace {

constexpr std::string_view firstLine = "Quendral Ledora data file lock";
// A lock file with no holder in it that is younger than this is still being written by its maker.
constexpr std::int64_t unwrittenForSeconds = 10;
// Rounds of making the lock file, judging the one found and removing it when stale, before a start gives up:
// each round that fails means another copy made or removed the lock file meanwhile.
constexpr int rounds = 20;

using Kind = FileSystem::Kind;
using Refusal = LockFiles::Refusal;

bool isStale(const std::optional<LockHolder> &holder, const LockFiles::Found &found, const LockHolder &self,
    LockFiles &lockFiles)
{
    if (!holder)
        return found.ageSeconds > unwrittenForSeconds;
    const bool otherMachine = !holder->machine.empty() && !self.machine.empty() && holder->machine != self.machine;
    if (holder->host != self.host || otherMachine)
        return std::llabs(found.ageSeconds) > otherHostLockLifetimeSeconds;
    // A lock of this host: stale once its process has gone, which an earlier start of the host, or the
    // process number now given to another program, also shows.
    if (!holder->boot.empty() && !self.boot.empty() && holder->boot != self.boot)
        return true;
    if (!lockFiles.processRuns(holder->process))
        return true;
    const auto program = lockFiles.programOf(holder->process);
    return program && !holder->program.empty() && *program != holder->program;
}

DataFileLock heldElsewhere(std::optional<LockHolder> holder, const std::filesystem::path &lockFile)
{
    DataFileLock lock;
    lock.outcome = DataFileLock::Outcome::HeldElsewhere;
    lock.holder = std::move(holder);
    lock.lockFile = lockFile;
    return lock;
}

DataFileLock taken(std::unique_ptr<LockFiles::Held> held, const std::filesystem::path &lockFile)
{
    DataFileLock lock;
    lock.outcome = DataFileLock::Outcome::Taken;
    lock.held = std::move(held);
    lock.lockFile = lockFile;
    return lock;
}

DataFileLock notCreated(const std::filesystem::path &lockFile, const std::string &why, bool safeWithout)
{
    DataFileLock lock;
    lock.lockFile = lockFile;
    lock.failure = "Cannot create file " + pathText(std::filesystem::absolute(lockFile)) + ": " + why;
    lock.safeWithout = safeWithout;
    return lock;
}

// The folder takes no lock file: the in-place write replaces no file, so the data file itself can carry the
// lock for as long as the run goes. Where it may not be written, no save of this run can write it.
DataFileLock lockInPlace(const std::filesystem::path &target, const LockFiles::Creation &refused,
    const std::filesystem::path &lockFile, FileSystem &fileSystem, LockFiles &lockFiles)
{
    if (fileSystem.kind(target) != Kind::Regular || !fileSystem.mayWrite(target))
        return notCreated(lockFile, refused.why, true);
    auto inPlace = lockFiles.lockInPlace(target);
    if (inPlace.held)
        return taken(std::move(inPlace.held), target);
    if (inPlace.refusal == Refusal::Exists)
        return heldElsewhere(std::nullopt, target);
    return notCreated(lockFile,
        refused.why + "; nor could " + pathText(std::filesystem::absolute(target))
            + " be locked itself: " + inPlace.why,
        false);
}

} // namespace

std::string lockFileText(const LockHolder &holder)
{
    std::string text(firstLine);
    text += "\nhost=" + holder.host + "\ndesktop=" + holder.desktop + "\nprocess=" + std::to_string(holder.process)
        + "\nprogram=" + holder.program + "\nboot=" + holder.boot + "\nmachine=" + holder.machine + "\n";
    return text;
}

std::optional<LockHolder> parseLockFile(std::string_view text)
{
    LockHolder holder;
    bool named = false;
    bool hasHost = false;
    bool hasProcess = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos)
            break; // a line that its maker had not finished
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!named) {
            if (line != firstLine)
                return std::nullopt;
            named = true;
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, equals);
        const std::string value(line.substr(equals + 1));
        if (name == "host") {
            holder.host = value;
            hasHost = true;
        } else if (name == "desktop") {
            holder.desktop = value;
        } else if (name == "process") {
            char *rest = nullptr;
            holder.process = std::strtoull(value.c_str(), &rest, 10);
            hasProcess = !value.empty() && rest && *rest == '\0' && holder.process != 0;
        } else if (name == "program") {
            holder.program = value;
        } else if (name == "boot") {
            holder.boot = value;
        } else if (name == "machine") {
            holder.machine = value;
        }
    }
    if (!hasHost || !hasProcess)
        return std::nullopt;
    return holder;
}

DataFileLock lockDataFile(
    const std::filesystem::path &dataFile, const LockHolder &self, FileSystem &fileSystem, LockFiles &lockFiles)
{
    std::filesystem::path unfollowed = dataFile;
    unfollowed += lockFileSuffix;
    const auto target = finalTarget(dataFile, fileSystem);
    if (!target)
        return notCreated(unfollowed, "the symbolic links of " + pathText(dataFile) + " cannot be followed", true);
    std::filesystem::path lockFile = *target;
    lockFile += lockFileSuffix;

    const std::string text = lockFileText(self);
    std::optional<LockHolder> lastHolder;
    for (int round = 0; round < rounds; ++round) {
        auto created = lockFiles.create(lockFile, text);
        if (created.held) {
            // A copy whose user may not add a file to the folder locks the data file itself.
            if (fileSystem.kind(*target) == Kind::Regular && lockFiles.heldInPlace(*target)) {
                created.held->release();
                return heldElsewhere(std::nullopt, *target);
            }
            return taken(std::move(created.held), lockFile);
        }
        switch (created.refusal) {
        case Refusal::Exists:
            break;
        case Refusal::FolderClosed:
            return lockInPlace(*target, created, lockFile, fileSystem, lockFiles);
        case Refusal::NoFolder:
            // Nothing can be written in a folder that is not there, the data file least of all.
            return notCreated(lockFile, created.why, true);
        case Refusal::None:
        case Refusal::Other:
            return notCreated(lockFile, created.why, false);
        }

        const auto found = lockFiles.read(lockFile);
        if (!found) {
            // Not a regular file: a name no lock of ours can take.
            const Kind kind = fileSystem.kind(lockFile);
            if (kind != Kind::Missing && kind != Kind::Regular)
                return notCreated(lockFile, "something other than a file has that name", false);
            continue; // its holder ended meanwhile
        }
        lastHolder = parseLockFile(found->content);
        if (!isStale(lastHolder, *found, self, lockFiles)) {
            if (lastHolder)
                return heldElsewhere(lastHolder, lockFile);
            lockFiles.pause(); // its maker is still writing it
            continue;
        }
        // A stale lock that a live process still holds natively is left; the next round judges it again.
        if (!lockFiles.removeStale(lockFile, found->content))
            lockFiles.pause();
    }
    return heldElsewhere(lastHolder, lockFile);
}

} // namespace ledora::storage
