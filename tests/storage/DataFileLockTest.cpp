// SPDX-License-Identifier: GPL-3.0-or-later
// The data file's lock: one holder for every name that leads to the file, stale locks taken over, live ones
// of this or another host respected, and a folder that takes no lock file.
#include "storage/DataFileLock.h"

#include "storage/SafeWrite.h"
#include "support/ForwardingFileSystem.h"
#include "support/ForwardingLockFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace ledora::storage {
namespace {

namespace fs = std::filesystem;
using Outcome = DataFileLock::Outcome;
using Refusal = LockFiles::Refusal;

// Calls lockDataFile on real files in a temporary folder and judges it by the outcome, the holder
// it reports and what the lock file contains afterwards. thisCopy describes the running process,
// and tests alter single fields of that record to play another copy. A record planted as a lock
// file with a chosen age stands for a lock found on arrival, while forked children stand for
// copies that are killed or still alive. Two doubles near the end refuse the lock file or deny
// write access, so that the fallback to locking the data file itself can be reached.
LockHolder thisCopy(const std::string &desktop = ":1")
{
    const LockFiles::Self self = realLockFiles().self();
    return { self.host, desktop, self.process, self.program, self.boot, self.machine };
}

class DataFileLockTest : public ::testing::Test
{
protected:
    DataFileLock lock(const fs::path &dataFile, const LockHolder &self = thisCopy())
    {
        // Goes through the fixture's own doubles, so a test can read afterwards what they counted,
        // such as lockFiles.pauses.
        return lockDataFile(dataFile, self, fileSystem, lockFiles);
    }

    // A lock file as another copy left it, its last change `age` ago.
    void plant(const LockHolder &holder, std::chrono::seconds age = std::chrono::seconds(0))
    {
        test::TempDir::write(lockFile, lockFileText(holder));
        // Has to follow the write, which would set the time back to now. A negative age puts the
        // change in the future.
        fs::last_write_time(lockFile, fs::file_time_type::clock::now() - age);
    }

    test::TempDir dir;
    // The fixture creates neither this file nor its lock, so a test that does not write it asks
    // for the lock of a data file that does not exist yet.
    const fs::path dataFile = dir / "lddata.txt";
    const fs::path lockFile = dir / "lddata.txt.lock";
    test::ForwardingFileSystem fileSystem;
    test::ForwardingLockFiles lockFiles;
};

TEST(LockFileText, NamesItsHolderAndReadsBack)
{
    const LockHolder holder { "desk-7.example.org", ":1", 4242, "ledora", "0b5e6c1a", "5f1c0e2d" };
    const std::string text = lockFileText(holder);
    EXPECT_EQ(text,
        "Quendral Ledora data file lock\nhost=desk-7.example.org\ndesktop=:1\nprocess=4242\nprogram=ledora\n"
        "boot=0b5e6c1a\nmachine=5f1c0e2d\n");
    EXPECT_EQ(parseLockFile(text), holder);
}

TEST(LockFileText, ATextThatNamesNoHolderIsNone)
{
    const std::string whole = lockFileText({ "desk-7", ":1", 4242, "ledora", "", "" });
    struct Case
    {
        const char *name;
        std::string text;
    };
    // The third text ends in "process=4242" without a line end. Such a number may be cut short, as
    // "42" would be, so it must not be believed until its line is complete.
    for (const Case &row : {
             Case { "empty, its maker not yet writing", "" },
             Case { "cut before the process", whole.substr(0, whole.find("process=")) },
             Case { "process line not finished", whole.substr(0, whole.find("\nprogram=")) },
             Case { "no process number", "Quendral Ledora data file lock\nhost=desk-7\nprocess=x\n" },
             Case { "process zero", "Quendral Ledora data file lock\nhost=desk-7\nprocess=0\n" },
             Case { "another program's file", "4242\nledora\ndesk-7\n" },
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parseLockFile(row.text), std::nullopt);
    }
}

TEST_F(DataFileLockTest, TheLockFileLiesBesideTheDataFileAndGoesWithTheLock)
{
    DataFileLock taken = lock(dataFile);
    ASSERT_EQ(taken.outcome, Outcome::Taken) << taken.failure;
    EXPECT_EQ(taken.lockFile, lockFile);
    EXPECT_EQ(parseLockFile(test::TempDir::read(lockFile)), thisCopy());
    // Releasing removes the lock file at once, while the object that held it still exists.
    taken.held->release();
    EXPECT_FALSE(fs::exists(lockFile));
    EXPECT_EQ(lock(dataFile).outcome, Outcome::Taken) << "a released lock is free again";
}

#ifndef _WIN32
TEST_F(DataFileLockTest, EveryNameThatLeadsToTheFileLeadsToOneLock)
{
    // Two working folders link, through a chain, to one data file in a third.
    fs::create_directories(dir / "shared");
    fs::create_directories(dir / "one");
    fs::create_directories(dir / "two");
    test::TempDir::write(dir / "shared" / "lddata.txt", "-1\r\n\r\n");
    // A relative link target counts from the link's own folder. The name in "two" therefore leads
    // to "one" and from there to "shared", and stopping after the first link would put the lock in
    // the wrong folder.
    fs::create_symlink("../shared/lddata.txt", dir / "one" / "lddata.txt");
    fs::create_symlink("../one/lddata.txt", dir / "two" / "lddata.txt");

    DataFileLock first = lock(dir / "one" / "lddata.txt", thisCopy(":1"));
    ASSERT_EQ(first.outcome, Outcome::Taken) << first.failure;
    // Normalised before comparing, because a path followed through the links may still contain
    // ".." parts.
    EXPECT_EQ(first.lockFile.lexically_normal(), dir / "shared" / "lddata.txt.lock");
    EXPECT_TRUE(fs::exists(dir / "shared" / "lddata.txt.lock"));
    EXPECT_FALSE(fs::exists(dir / "one" / "lddata.txt.lock"));

    // Both requests come from this one process and differ only in the desktop, so a holder with
    // the asker's own process number is still refused while the first lock is held.
    const DataFileLock second = lock(dir / "two" / "lddata.txt", thisCopy(":2"));
    EXPECT_EQ(second.outcome, Outcome::HeldElsewhere);
    EXPECT_EQ(second.holder, thisCopy(":1")) << "the box names the holder, not the copy that asks";
}

TEST_F(DataFileLockTest, ALockOfAKilledCopyIsTakenOver)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LockHolder self = thisCopy(":7");
        // The record must carry the child's own number, since the parent compares it with what
        // fork returned and needs it to name a dead process later.
        self.process = static_cast<std::uint64_t>(getpid());
        auto held = lockDataFile(dataFile, self, realFileSystem(), realLockFiles());
        // SIGKILL ends the child with no cleanup, which leaves the lock file behind. SIGABRT tells
        // the parent that the lock was not taken, so the two endings cannot be confused.
        raise(held.outcome == Outcome::Taken ? SIGKILL : SIGABRT);
    }
    int status = 0;
    // Reaping comes before the takeover: until then the ended child still occupies its process
    // number.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child did not take the lock";
    ASSERT_EQ(parseLockFile(test::TempDir::read(lockFile))->process, static_cast<std::uint64_t>(child))
        << "the killed copy left its lock file";

    const DataFileLock taken = lock(dataFile);
    ASSERT_EQ(taken.outcome, Outcome::Taken) << taken.failure;
    EXPECT_EQ(parseLockFile(test::TempDir::read(lockFile)), thisCopy());
}

TEST_F(DataFileLockTest, AStaleLockThatALiveProcessStillHoldsIsLeft)
{
    // The lock file names a process that has gone, but a live one holds it natively (a copy whose process
    // number the file does not tell right): it is not removed.
    LockHolder gone = thisCopy(":7");
    gone.process = 0x7ffffffe;
    plant(gone);
    // The pipe makes the parent wait until the child has its native lock. Without it the parent
    // could ask first, find only a dead process number and take the lock over.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int descriptor = open(lockFile.c_str(), O_RDONLY);
        // The native lock lasts while the descriptor stays open, so the child then sleeps in
        // pause() until it is killed.
        flock(descriptor, LOCK_EX);
        [[maybe_unused]] const auto written = write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // The answer is taken while the child lives, because killing it drops the native lock and
    // would turn the refusal into a takeover.
    const DataFileLock refused = lock(dataFile);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);

    EXPECT_EQ(refused.outcome, Outcome::HeldElsewhere);
    EXPECT_EQ(refused.holder, gone);
    EXPECT_EQ(test::TempDir::read(lockFile), lockFileText(gone));
}
#endif

TEST_F(DataFileLockTest, ALockOfThisHostIsStaleOnceItsProcessIsNoLongerTheCopy)
{
    const LockHolder self = thisCopy();
    struct Case
    {
        const char *name;
        LockHolder holder;
        bool stale;
    };
    // A live holder that differs from self only in its desktop. The next two records derive from
    // it by one field each, so a changed outcome can be traced to that field.
    LockHolder running = self;
    running.desktop = ":2";
    LockHolder gone = running;
    gone.process = 0x7ffffffe;
    LockHolder otherProgram = running;
    otherProgram.program = "another-program";
    LockHolder earlierBoot = running;
    // The process number is still this running one, so only the boot value can show that the lock
    // is old.
    earlierBoot.boot = "an earlier start of this host";
    // Another machine that has this host's name: its process numbers and starts are its own.
    LockHolder namesake = gone;
    namesake.boot = "another machine's start";
    namesake.machine = "another machine";
    // Two rows depend on what the host can tell. With no boot value of our own, the earlier start
    // cannot be recognised and its running process keeps the lock. With a machine value of our
    // own, the namesake is seen as another machine, so its missing process proves nothing and the
    // fresh lock stands; without one, it is judged as local and gone.
    for (const Case &row : {
             Case { "process runs", running, false },
             Case { "process has gone", gone, true },
             Case { "number given to another program", otherProgram, true },
             Case { "an earlier start of the host", earlierBoot, !self.boot.empty() },
             Case { "another machine of the same name", namesake, self.machine.empty() },
         }) {
        SCOPED_TRACE(row.name);
        // Clears what the row before left, whether a planted file or a lock taken over.
        fs::remove(lockFile);
        plant(row.holder);
        DataFileLock outcome = lock(dataFile, self);
        EXPECT_EQ(outcome.outcome, row.stale ? Outcome::Taken : Outcome::HeldElsewhere);
        // After a takeover the file must name the new holder; after a refusal it must still name
        // the planted one.
        EXPECT_EQ(parseLockFile(test::TempDir::read(lockFile)), row.stale ? self : row.holder);
        if (!row.stale) {
            EXPECT_EQ(outcome.holder, row.holder);
        }
    }
}

TEST_F(DataFileLockTest, ALockOfAnotherHostIsTrustedUntilItIsOld)
{
    // The process number belongs to another host and cannot be checked from here, which leaves the
    // age of the file to decide.
    const LockHolder other { "other-host.example.org", ":0", 1234, "ledora", "another boot", "another machine" };
    using std::chrono::hours;
    using std::chrono::seconds;
    struct Case
    {
        const char *name;
        seconds age;
        bool stale;
    };
    // 23 and 25 hours enclose the limit. The last row's change lies 25 hours ahead; counted as
    // fresh, it would block the data file until our clock had passed that time and the limit as
    // well.
    for (const Case &row : {
             Case { "just refreshed", seconds(0), false },
             Case { "not refreshed for hours", hours(23), false },
             Case { "not refreshed for more than a day", hours(25), true },
             Case { "a clock far ahead of ours", -hours(25), true },
         }) {
        SCOPED_TRACE(row.name);
        fs::remove(lockFile);
        plant(other, row.age);
        DataFileLock outcome = lock(dataFile);
        ASSERT_EQ(outcome.outcome, row.stale ? Outcome::Taken : Outcome::HeldElsewhere);
        if (!row.stale) {
            EXPECT_EQ(outcome.holder, other);
            EXPECT_EQ(test::TempDir::read(lockFile), lockFileText(other)) << "a live lock is never touched";
        }
    }
}

TEST_F(DataFileLockTest, ALockFileItsMakerIsStillWritingIsWaitedForThenTakenForHeld)
{
    // An empty file is what another copy sees between the creation of the lock file and the
    // writing of its text.
    test::TempDir::write(lockFile, "");
    const DataFileLock young = lock(dataFile);
    EXPECT_EQ(young.outcome, Outcome::HeldElsewhere);
    EXPECT_EQ(young.holder, std::nullopt);
    EXPECT_GT(lockFiles.pauses, 0) << "read again after a pause";
    EXPECT_EQ(test::TempDir::read(lockFile), "");

    // One whose maker never wrote it (killed between the two steps) is stale once it is old.
    fs::last_write_time(lockFile, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    // One minute is enough here, although a complete lock of another host still stands after 23
    // hours: a file that names no holder gets far less patience.
    EXPECT_EQ(lock(dataFile).outcome, Outcome::Taken);
}

TEST_F(DataFileLockTest, ALiveLockIsHeldWhereverTheHolderRefreshesIt)
{
    DataFileLock taken = lock(dataFile);
    ASSERT_EQ(taken.outcome, Outcome::Taken);
    // Thirty hours is beyond the age at which another host would take the lock over, so the
    // refresh has to bring the time back to about now.
    fs::last_write_time(lockFile, fs::file_time_type::clock::now() - std::chrono::hours(30));
    taken.held->refresh();
    const auto age = fs::file_time_type::clock::now() - fs::last_write_time(lockFile);
    EXPECT_LT(age, std::chrono::minutes(1));
}

// A folder that takes no lock file from this user, or fails otherwise; the data file's writability planted.
class RefusingLockFiles final : public test::ForwardingLockFiles
{
public:
    explicit RefusingLockFiles(Refusal refusal, std::string why)
        : m_refusal(refusal)
        , m_why(std::move(why))
    { }
    // Reports the planted refusal without touching the disk, so no lock file appears even though
    // the temporary folder would accept one.
    Creation create(const fs::path &, std::string_view) override
    {
        Creation creation;
        creation.refusal = m_refusal;
        creation.why = m_why;
        return creation;
    }

private:
    Refusal m_refusal;
    std::string m_why;
};

class WritableOrNot final : public test::ForwardingFileSystem
{
public:
    explicit WritableOrNot(bool writable)
        : m_writable(writable)
    { }
    // False denies every path, while true leaves the answer to the real file system.
    bool mayWrite(const fs::path &path) override { return m_writable && real().mayWrite(path); }

private:
    bool m_writable;
};

TEST_F(DataFileLockTest, AFolderThatTakesNoLockFileHasTheWritableDataFileItselfLocked)
{
    // The data file must exist for this fallback, since it is the thing that gets locked; with a
    // closed folder and no data file the outcome is NotCreated.
    test::TempDir::write(dataFile, "-1\r\n\r\n");
    RefusingLockFiles closed(Refusal::FolderClosed, "Permission denied");
    WritableOrNot writable(true);
    DataFileLock first = lockDataFile(dataFile, thisCopy(":1"), writable, closed);
    ASSERT_EQ(first.outcome, Outcome::Taken) << first.failure;
    // The result names the data file as its lock file, so release() must free the lock without
    // deleting that file.
    EXPECT_EQ(first.lockFile, dataFile);

    const DataFileLock second = lockDataFile(dataFile, thisCopy(":2"), writable, closed);
    EXPECT_EQ(second.outcome, Outcome::HeldElsewhere);
    EXPECT_EQ(second.holder, std::nullopt) << "no lock file, no holder to name";

    // A copy whose user may add the lock file still finds the data file held.
    const DataFileLock third = lock(dataFile, thisCopy(":3"));
    EXPECT_EQ(third.outcome, Outcome::HeldElsewhere);
    // The third copy could create its lock file but then met the lock on the data file. Left in
    // place, its file would name a holder that holds nothing.
    EXPECT_FALSE(fs::exists(lockFile)) << "its lock file is gone again";

    // Frees the native lock on the data file, which is what lets the second copy's request succeed
    // now.
    first.held->release();
    EXPECT_EQ(lockDataFile(dataFile, thisCopy(":2"), writable, closed).outcome, Outcome::Taken);
}

TEST_F(DataFileLockTest, ALockThatCannotBeMadeSaysWhyAndWhetherTheRunMayGoOn)
{
    struct Case
    {
        const char *name;
        Refusal refusal;
        const char *why;
        bool dataFileExists;
        bool dataFileWritable;
        // Whether the run may go on without a lock.
        bool safeWithout;
    };
    // A data file that cannot be written, or that is missing from a folder which is closed or
    // absent, lets the run go on. A full disk does not, even with no data file yet. A closed
    // folder with a writable data file is not among the rows, because there the data file itself
    // is locked.
    for (const Case &row : {
             Case {
                 "closed folder, read-only data file", Refusal::FolderClosed, "Permission denied", true, false, true },
             Case { "closed folder, no data file", Refusal::FolderClosed, "Read-only file system", false, true, true },
             Case { "no such folder", Refusal::NoFolder, "No such file or directory", false, true, true },
             Case { "full disk", Refusal::Other, "No space left on device", true, true, false },
             Case { "full disk, no data file yet", Refusal::Other, "No space left on device", false, true, false },
         }) {
        SCOPED_TRACE(row.name);
        // A data file from the row before would turn a "no data file" row into a different case.
        fs::remove(dataFile);
        if (row.dataFileExists)
            test::TempDir::write(dataFile, "-1\r\n\r\n");
        RefusingLockFiles refusing(row.refusal, row.why);
        WritableOrNot fileSystem(row.dataFileWritable);
        const DataFileLock failed = lockDataFile(dataFile, thisCopy(), fileSystem, refusing);
        EXPECT_EQ(failed.outcome, Outcome::NotCreated);
        // The message joins the absolute path of the lock file, not of the data file, with the
        // reason given by the refusal.
        EXPECT_EQ(failed.failure, "Cannot create file " + pathText(fs::absolute(lockFile)) + ": " + row.why);
        EXPECT_EQ(failed.safeWithout, row.safeWithout);
        EXPECT_EQ(failed.held, nullptr);
    }
}

TEST_F(DataFileLockTest, SomethingOtherThanAFileUnderTheLocksNameIsNeverTakenForALock)
{
    // An empty directory could be deleted like a stale lock file, so the test also checks that it
    // is still there afterwards.
    fs::create_directory(lockFile);
    const DataFileLock failed = lock(dataFile);
    EXPECT_EQ(failed.outcome, Outcome::NotCreated);
    EXPECT_FALSE(failed.safeWithout);
    EXPECT_TRUE(fs::is_directory(lockFile));
}

} // namespace
} // namespace ledora::storage
