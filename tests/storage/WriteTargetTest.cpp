// SPDX-License-Identifier: GPL-3.0-or-later
// Where a written file lives: behind a symbolic link, beside a stale new file, in a folder that takes no
// new file, or where something other than a regular file has its name.
#include "storage/CsvExport.h"
#include "storage/DataFile.h"
#include "storage/OptionsFile.h"
#include "storage/TextFile.h"

#include "ledger/Failure.h"
#include "ledger/TaskLine.h"
#include "support/FakeClock.h"
#include "support/ForwardingFileSystem.h"
#include "support/TempDir.h"
#include "support/TestCollations.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <functional>
#include <future>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace ledora::storage {
namespace {

namespace fs = std::filesystem;

// The system's three writers, each writing its own text to a given name.
struct Writer
{
    const char *name;
    std::function<void(const fs::path &)> write;
};

// Gives each test a temporary folder and a small ledger of its own, with the helpers that compare
// what a write left behind. The tests run either one writer or all three against a prepared
// target, then check the target's content, its kind and the names around it.
class WriteTarget : public testing::Test
{
protected:
    // One task, so that the data file and the export are written from a list that is not empty.
    WriteTarget() { ledger.list().replaceAll({ MakeListItem("1", "Design", "90", "1.50") }, 0); }

    // The lambdas hold `this` and read the ledger only when called, so the writers must not
    // outlive the fixture.
    std::vector<Writer> writers()
    {
        return {
            { "data file", [this](const fs::path &path) { saveDataFile(path, ledger, realFileSystem()); } },
            { "options file",
                [](const fs::path &path) {
                    saveOptionsFile(path, { ";", ",", "'" }, realFileSystem());
                } },
            { "export",
                [this](const fs::path &path) { writeCsvFile(path, csvRows(ledger.list(), {}), realFileSystem()); } },
        };
    }

    // What the writer writes to a plain new file.
    std::string textOf(const Writer &writer)
    {
        // The expected text comes from the writer itself, so the tests need not repeat three file
        // formats. Removing the old file first makes this the simplest case, a new file with no
        // link and nothing in its way.
        const fs::path plain = dir / "plain";
        fs::remove(plain);
        writer.write(plain);
        return test::TempDir::read(plain);
    }

    // The names in a folder that a write left beside its target.
    static std::vector<std::string> newFilesIn(const fs::path &folder)
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // Matches ".new" anywhere in the name, so a test's own targets must not contain it.
            // The folder's order is unspecified; callers therefore compare with a list of one name
            // at most.
            if (name.find(".new") != std::string::npos)
                names.push_back(name);
        }
        return names;
    }

    // Passes only if the write throws a Failure naming `path` as the caller gave it: for a link
    // that is the link's name, not its target's. An exception of another type leaves this function
    // and fails the test.
    static void expectCannotCreate(const std::function<void()> &write, const fs::path &path)
    {
        try {
            write();
            ADD_FAILURE() << "the write reported success";
        } catch (const Failure &failure) {
            EXPECT_EQ(failure.what(), "Cannot create file " + path.string());
        }
    }

    test::TempDir dir;
    test::FakeClock clock { test::FakeClock::at(2026, 12, 20, 9, 0, 0) };
    RegionalSettings settings;
    test::ByteCollation collation;
    // Declared last because it is built from the clock, the settings and the collation, which must
    // be constructed before it and destroyed after it.
    TaskClock ledger { clock, settings, collation };
};

// A folder that takes no new file from this user (a shared folder), whatever may be written in it.
class ClosedFolder final : public test::ForwardingFileSystem
{
public:
    explicit ClosedFolder(Refusal refusal = Refusal::FolderClosed, bool fileWritable = true)
        : m_refusal(refusal)
        , m_fileWritable(fileWritable)
    { }
    // With m_fileWritable false the answer is no, whatever the real file allows; otherwise the
    // real file system decides, so a missing or read-only file is still judged as it is.
    bool mayWrite(const fs::path &path) override { return m_fileWritable && real().mayWrite(path); }
    std::unique_ptr<NewFile> createNew(const fs::path &, const fs::path &, Refusal &refusal) override
    {
        // The reason goes back through the reference along with the null result. It is what tells
        // the writer whether writing in place may be tried at all.
        refusal = m_refusal;
        return nullptr;
    }

private:
    Refusal m_refusal;
    bool m_fileWritable;
};

TEST_F(WriteTarget, AFolderThatTakesNoNewFileHasAWritableFileWrittenInPlace)
{
    const fs::path target = dir / "lddata.txt";
    // The old content is 200 bytes and the new one 6, so a write in place that did not cut the
    // file would leave 194 old bytes after the new text.
    test::TempDir::write(target, std::string(200, 'x'));
    ClosedFolder closed;
    writeTextFile(target, "-1\r\n\r\n", closed);
    EXPECT_EQ(test::TempDir::read(target), "-1\r\n\r\n") << "the old, longer content is cut off";
    EXPECT_EQ(newFilesIn(dir.path()), std::vector<std::string> {});
}

TEST_F(WriteTarget, WritingInPlaceIsOnlyForAWritableFileInAClosedFolder)
{
    struct Case
    {
        const char *name;
        bool exists;
        FileSystem::Refusal refusal;
        bool fileWritable;
    };
    // Each row breaks one of the three conditions for writing in place and keeps the other two:
    // the file exists, it is writable, and the refusal is FolderClosed. Dropping any one check
    // from the writer would let its row succeed.
    for (const Case &row : {
             Case { "no file yet", false, FileSystem::Refusal::FolderClosed, true },
             Case { "read-only file", true, FileSystem::Refusal::FolderClosed, false },
             Case { "folder fails otherwise", true, FileSystem::Refusal::Other, true },
         }) {
        SCOPED_TRACE(row.name);
        const fs::path target = dir / "lddata.txt";
        // The rows share one target name, so a file from an earlier row must not stand in for a
        // missing one.
        fs::remove(target);
        if (row.exists)
            test::TempDir::write(target, "old\r\n-1\r\n\r\n");
        ClosedFolder closed(row.refusal, row.fileWritable);
        expectCannotCreate([&] { writeTextFile(target, "-1\r\n\r\n", closed); }, target);
        // Without a file beforehand, the failed write must not leave one either, not even an empty
        // one.
        EXPECT_EQ(fs::exists(target), row.exists);
        if (row.exists) {
            EXPECT_EQ(test::TempDir::read(target), "old\r\n-1\r\n\r\n");
        }
    }
}

TEST_F(WriteTarget, ANewFileOrFolderLeftByAnEarlierRunIsPassedOver)
{
    for (const bool folder : { false, true }) {
        SCOPED_TRACE(folder ? "folder" : "file");
        const fs::path work = dir / "work";
        fs::remove_all(work);
        fs::create_directories(work);
        const fs::path target = work / "lddata.txt";
        test::TempDir::write(target, "old\r\n-1\r\n\r\n");
        // The name the writer would use for its new file, taken from the code under test so that
        // the leftover really is in the way.
        const fs::path stale = newFilePath(target);
        if (folder)
            fs::create_directory(stale);
        else
            test::TempDir::write(stale, "half a sa");
        writeTextFile(target, "-1\r\n\r\n", realFileSystem());
        EXPECT_EQ(test::TempDir::read(target), "-1\r\n\r\n");
        EXPECT_EQ(fs::is_directory(stale), folder);
        if (!folder) {
            EXPECT_EQ(test::TempDir::read(stale), "half a sa");
        }
        // Exactly the leftover remains: the new file made under another name has been put in place
        // of the target and is no longer beside it.
        EXPECT_EQ(newFilesIn(work), std::vector<std::string> { stale.filename().string() });
    }
}

#ifndef _WIN32

// Keeps the mode of every new file at the moment it is made, before anything is written to it.
class ModeAtCreation final : public test::ForwardingFileSystem
{
public:
    std::unique_ptr<NewFile> createNew(const fs::path &path, const fs::path &permissionsOf, Refusal &refusal) override
    {
        // The real file is made first and its mode read before it is returned, so the writer has
        // had no chance yet to correct a mode that was too open.
        auto file = real().createNew(path, permissionsOf, refusal);
        struct stat status
        {
        };
        // lstat looks at the name itself rather than through a link. The mask 07777 drops the file
        // type and keeps the permission bits with set-user-ID, set-group-ID and sticky.
        if (file && ::lstat(path.c_str(), &status) == 0)
            modes.push_back(status.st_mode & 07777);
        return file;
    }
    std::vector<mode_t> modes;
};

// Sets the process's umask for one scope.
class Umask final
{
public:
    // umask can be read only by setting it; the call returns the old mask, which the destructor
    // puts back even when an assertion leaves the scope early. The mask belongs to the whole
    // process, not to one thread.
    explicit Umask(mode_t mask)
        : m_previous(::umask(mask))
    { }
    ~Umask() { ::umask(m_previous); }
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t m_previous;
};

TEST_F(WriteTarget, TheNewFileHasTheTargetsPermissionsFromTheMomentItExists)
{
    struct Case
    {
        mode_t target;
        mode_t umask;
    };
    // The masks pull in both directions. Creating a file with mode 0640 under umask 077 gives only
    // 0600, and 0664 under 022 gives 0644, so passing the mode at creation is not enough. With
    // umask 0 nothing is masked, and a file made with a general 0666 would be open to everyone
    // although its target is 0600.
    for (const Case &row :
        { Case { 0600, 022 }, Case { 0600, 0 }, Case { 0640, 077 }, Case { 0664, 022 }, Case { 0604, 002 } }) {
        SCOPED_TRACE(testing::Message() << "target " << std::oct << row.target << ", umask " << row.umask);
        const Umask mask(row.umask);
        const fs::path target = dir / "lddata.txt";
        test::TempDir::write(target, "old");
        ::chmod(target.c_str(), row.target);
        ModeAtCreation observed;
        writeTextFile(target, "-1\r\n\r\n", observed);
        // One new file per write; without this check the index below could reach into an empty
        // vector.
        ASSERT_EQ(observed.modes.size(), 1u);
        EXPECT_EQ(observed.modes[0], row.target) << "mode of the new file when made: " << std::oct << observed.modes[0];
        struct stat status
        {
        };
        // The target is now the new file, so this checks that the mode is also right at the end,
        // after the writing and the putting in place.
        ASSERT_EQ(::stat(target.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, row.target);
    }
}

TEST_F(WriteTarget, EveryWriterWritesThroughASymbolicLinkToItsFinalTarget)
{
    struct Layout
    {
        const char *name;
        // Makes the link (or chain of links) `link` to `target` in the test's folders.
        std::function<void(const fs::path &link, const fs::path &target)> make;
        bool targetExists;
    };
    // A relative link is resolved against the folder it stands in, not the current one:
    // "../synced/lddata" in work leads to synced/lddata, the same file the other rows name by its
    // full path.
    const std::vector<Layout> layouts {
        { "relative link into another folder",
            [](const fs::path &link, const fs::path &) { fs::create_symlink("../synced/lddata", link); }, true },
        { "absolute link", [](const fs::path &link, const fs::path &target) { fs::create_symlink(target, link); },
            true },
        { "chain of two links",
            [](const fs::path &link, const fs::path &target) {
                fs::create_symlink(target, link.parent_path() / "middle");
                fs::create_symlink("middle", link);
            },
            true },
        { "link to a file not made yet",
            [](const fs::path &link, const fs::path &target) { fs::create_symlink(target, link); }, false },
    };
    for (const Writer &writer : writers()) {
        // Written to dir itself, outside work and synced, so it does not affect the search for
        // leftovers in those two folders.
        const std::string expected = textOf(writer);
        for (const Layout &layout : layouts) {
            SCOPED_TRACE(std::string(writer.name) + ", " + layout.name);
            const fs::path work = dir / "work";
            const fs::path synced = dir / "synced";
            fs::remove_all(work);
            fs::remove_all(synced);
            fs::create_directories(work);
            fs::create_directories(synced);
            const fs::path target = synced / "lddata";
            if (layout.targetExists) {
                test::TempDir::write(target, "old data");
                ::chmod(target.c_str(), 0600);
            }
            const fs::path link = work / "lddata.txt";
            layout.make(link, target);
            // Kept to compare after the write: a link that was removed and made again with another
            // text would still be a link.
            const fs::path linkText = fs::read_symlink(link);

            writer.write(link);

            EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced by a file";
            EXPECT_EQ(fs::read_symlink(link), linkText);
            EXPECT_EQ(test::TempDir::read(target), expected);
            if (layout.targetExists) {
                // Mode 0600 was set on the old file, so a replacement made with default
                // permissions would show here.
                EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
            }
            // Both folders are searched, since a writer that forgot to resolve the link would make
            // its new file beside the link instead of beside the final target.
            EXPECT_EQ(newFilesIn(work), std::vector<std::string> {});
            EXPECT_EQ(newFilesIn(synced), std::vector<std::string> {});
        }
    }
}

TEST_F(WriteTarget, ALoopOfLinksIsNotWritten)
{
    const fs::path first = dir / "lddata.txt";
    // lddata.txt leads to second and second back to lddata.txt, so there is no final target to
    // find. A link may be made before the name it points to exists, which lets the loop be closed
    // by the next line.
    fs::create_symlink("second", first);
    fs::create_symlink("lddata.txt", dir / "second");
    expectCannotCreate([&] { writeTextFile(first, "-1\r\n\r\n", realFileSystem()); }, first);
    EXPECT_TRUE(fs::is_symlink(first));
    EXPECT_TRUE(fs::is_symlink(dir / "second"));
    EXPECT_EQ(newFilesIn(dir.path()), std::vector<std::string> {});
}

// What stands where a file is to be written: made by `make`, recognised by `is`.
struct SpecialFile
{
    const char *name;
    std::function<void(const fs::path &)> make;
    std::function<bool(const fs::path &)> is;
};

// Each `make` needs a free name in a folder it may add to, since the link rows put a second file
// beside the path. The checks use symlink_status where the thing itself must stand there, and the
// following queries where a link must still lead to it.
std::vector<SpecialFile> specialFiles()
{
    return {
        { "FIFO", [](const fs::path &path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
            [](const fs::path &path) { return fs::is_fifo(fs::symlink_status(path)); } },
        { "directory", [](const fs::path &path) { fs::create_directory(path); },
            [](const fs::path &path) { return fs::is_directory(fs::symlink_status(path)); } },
        { "socket",
            [](const fs::path &path) {
                const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                // Strictly less, to leave room for a zero byte after the path; the address was
                // zeroed above, so the copy needs no terminator of its own.
                ASSERT_LT(path.native().size(), sizeof address.sun_path);
                path.native().copy(address.sun_path, path.native().size());
                // Binding makes the name in the folder. Closing the descriptor afterwards does not
                // remove it, so the socket stays for the test to find.
                ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
                ::close(socket);
            },
            [](const fs::path &path) { return fs::is_socket(fs::symlink_status(path)); } },
        // A device node of the test's own (the null device's numbers), never one of the system's: a write
        // that went wrong would replace it. Making one needs root; elsewhere the row is a FIFO's.
        { "link to a device",
            [](const fs::path &path) {
                const fs::path device = path.parent_path() / "device";
                if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                    ASSERT_EQ(::mkfifo(device.c_str(), 0644), 0);
                }
                fs::create_symlink("device", path);
            },
            [](const fs::path &path) {
                // is_character_file and is_fifo follow the link, so this holds only if both the
                // link and the node behind it are still there. Either kind of node is accepted
                // because `make` may have fallen back to a FIFO.
                return fs::is_symlink(path) && (fs::is_character_file(path) || fs::is_fifo(path));
            } },
        { "link to a FIFO",
            [](const fs::path &path) {
                ASSERT_EQ(::mkfifo((path.parent_path() / "fifo").c_str(), 0644), 0);
                fs::create_symlink("fifo", path);
            },
            [](const fs::path &path) { return fs::is_symlink(path) && fs::is_fifo(path); } },
    };
}

// Runs the write on a thread of its own and gives up on it after a few seconds; a write that waits on a
// FIFO is then set free by opening the FIFO's other end, so the test fails instead of hanging.
void writeWithoutWaiting(const std::function<void()> &write, const fs::path &target)
{
    // The async policy forces a real thread; a deferred task would not start until get(), and
    // would then block this one.
    auto running = std::async(std::launch::async, write);
    if (running.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        ADD_FAILURE() << "the write waits on " << target;
        // O_NONBLOCK lets this open return at once even without a writer, and a writer blocked in
        // its own open can then go on. The descriptor stays open until the write has ended, so the
        // FIFO has a reader all that time.
        const int reader = ::open(target.c_str(), O_RDONLY | O_NONBLOCK);
        running.wait();
        if (reader >= 0)
            ::close(reader);
    }
    // Throws again here whatever the write threw on its thread, which is how expectCannotCreate
    // gets to see the Failure.
    running.get();
}

TEST_F(WriteTarget, NothingButARegularFileIsReplacedAndNoWriteWaitsOnOne)
{
    for (const Writer &writer : writers()) {
        for (const SpecialFile &special : specialFiles()) {
            SCOPED_TRACE(std::string(writer.name) + " to a " + special.name);
            const fs::path work = dir / "work";
            // Emptied for each row, because the link rows also leave a "device" or "fifo" beside
            // the target, and making those again would fail.
            fs::remove_all(work);
            fs::create_directories(work);
            const fs::path target = work / "target";
            special.make(target);
            // The inner call bounds the wait and the outer one expects the Failure, so a write
            // that merely hangs is reported and one that succeeds is reported as well.
            expectCannotCreate([&] { writeWithoutWaiting([&] { writer.write(target); }, target); }, target);
            EXPECT_TRUE(special.is(target)) << "it was replaced";
            EXPECT_EQ(newFilesIn(work), std::vector<std::string> {});
        }
    }
}

// Turns the target into something else once the new file beside it has been made, as another program may
// in the moment before the new file is put in place.
class TargetChangesMeanwhile final : public test::ForwardingFileSystem
{
public:
    explicit TargetChangesMeanwhile(std::function<void()> change)
        : m_change(std::move(change))
    { }
    std::unique_ptr<NewFile> createNew(const fs::path &path, const fs::path &permissionsOf, Refusal &refusal) override
    {
        auto file = real().createNew(path, permissionsOf, refusal);
        // The change is made only once a new file exists, so it falls after any look the writer
        // took at the target before creating it. Only a later check can notice it.
        if (file)
            m_change();
        return file;
    }

private:
    std::function<void()> m_change;
};

TEST_F(WriteTarget, ATargetThatTurnsIntoSomethingElseBeforeTheNewFileIsPutInPlaceStays)
{
    for (const SpecialFile &special : specialFiles()) {
        SCOPED_TRACE(special.name);
        const fs::path work = dir / "work";
        fs::remove_all(work);
        fs::create_directories(work);
        const fs::path target = work / "lddata.txt";
        test::TempDir::write(target, "old\r\n-1\r\n\r\n");
        TargetChangesMeanwhile changing([&] {
            // The regular file has to go first, since mkfifo, bind and create_symlink all fail on
            // a name that is taken.
            fs::remove(target);
            special.make(target);
        });
        expectCannotCreate([&] { writeTextFile(target, "-1\r\n\r\n", changing); }, target);
        EXPECT_TRUE(special.is(target)) << "it was replaced";
        // Giving up must also clear away the new file, which had already been made when the target
        // changed.
        EXPECT_EQ(newFilesIn(work), std::vector<std::string> {});
    }
}

TEST_F(WriteTarget, AStaleNewFileIsNeitherFollowedNorTrusted)
{
    const fs::path victim = dir / "victim";
    const std::vector<SpecialFile> stale {
        { "link to another file", [&](const fs::path &path) { fs::create_symlink(victim, path); },
            [&](const fs::path &path) { return fs::is_symlink(path) && fs::read_symlink(path) == victim; } },
        { "dangling link", [&](const fs::path &path) { fs::create_symlink(dir / "nowhere", path); },
            [&](const fs::path &path) { return fs::is_symlink(path) && !fs::exists(dir / "nowhere"); } },
        { "file of a killed run", [](const fs::path &path) { test::TempDir::write(path, "half a sa"); },
            [](const fs::path &path) { return test::TempDir::read(path) == "half a sa"; } },
        { "FIFO", [](const fs::path &path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
            [](const fs::path &path) { return fs::is_fifo(fs::symlink_status(path)); } },
    };
    for (const SpecialFile &row : stale) {
        SCOPED_TRACE(row.name);
        const fs::path work = dir / "work";
        fs::remove_all(work);
        fs::create_directories(work);
        // Written afresh for each row, with a mode of 0640, so that both a write and a change of
        // permissions through the planted link would show.
        test::TempDir::write(victim, "the user's other file");
        ::chmod(victim.c_str(), 0640);
        const fs::path target = work / "lddata.txt";
        test::TempDir::write(target, "old\r\n-1\r\n\r\n");
        const fs::path planted = newFilePath(target);
        row.make(planted);

        // The thing that could block here is the FIFO under the new file's name, not the target,
        // so `planted` is the name to open if the write hangs.
        writeWithoutWaiting([&] { writeTextFile(target, "-1\r\n\r\n", realFileSystem()); }, planted);

        EXPECT_EQ(test::TempDir::read(target), "-1\r\n\r\n");
        // symlink_status does not follow links, so this fails if the planted link itself had been
        // moved into the target's place.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        EXPECT_TRUE(row.is(planted)) << "the stale new file was touched";
        EXPECT_EQ(test::TempDir::read(victim), "the user's other file");
        EXPECT_EQ(
            fs::status(victim).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_EQ(newFilesIn(work), std::vector<std::string> { planted.filename().string() })
            << "the fresh new file was left behind";
    }
}

// The new files that killed saves left beside the data file's final target go; a link, FIFO or folder of such a
// name stays as it is, and so does every other name.
TEST_F(WriteTarget, TheNewFilesOfKilledSavesAreRemovedAndNothingElse)
{
    const fs::path victim = dir / "victim";
    test::TempDir::write(victim, "the user's other file");
    const fs::path real = dir / "real";
    fs::create_directories(real);
    const fs::path target = real / "lddata.txt";
    test::TempDir::write(target, "old\r\n-1\r\n\r\n");
    const fs::path data = dir / "lddata.txt";
    // The save's name is a link from dir into real, so the removal has to resolve it before it
    // looks for leftovers.
    fs::create_symlink(target, data);
    for (const char *name : { "lddata.txt.new", "lddata.txt.new.2", "lddata.txt.new.17" })
        test::TempDir::write(real / name, "half a sa");
    // The first three have names that fit but are not regular files; the last three are regular
    // files whose names do not fit: no dot after "new", no number after it, or another file's
    // name.
    const std::vector<std::string> others { "lddata.txt.new.3", "lddata.txt.new.4", "lddata.txt.new.5",
        "lddata.txt.newer", "lddata.txt.new.x", "ldoptions.txt.new" };
    fs::create_symlink(victim, real / "lddata.txt.new.3");
    ASSERT_EQ(::mkfifo((real / "lddata.txt.new.4").c_str(), 0644), 0);
    fs::create_directory(real / "lddata.txt.new.5");
    for (const char *name : { "lddata.txt.newer", "lddata.txt.new.x", "ldoptions.txt.new" })
        test::TempDir::write(real / name, "other");
    // Its name fits and it is a regular file, but it stands in the link's folder, where the
    // removal must not look.
    test::TempDir::write(dir / "lddata.txt.new", "beside the link, not the file");

    removeLeftoverNewFiles(data, realFileSystem());

    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(real))
        left.push_back(entry.path().filename().string());
    // Directory order is unspecified, so both lists are sorted before they are compared. Comparing
    // whole lists catches a name too many as well as one too few.
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = others;
    expected.push_back("lddata.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(fs::is_symlink(real / "lddata.txt.new.3"));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(real / "lddata.txt.new.4")));
    EXPECT_EQ(test::TempDir::read(victim), "the user's other file");
    EXPECT_EQ(test::TempDir::read(target), "old\r\n-1\r\n\r\n");
    EXPECT_TRUE(fs::exists(dir / "lddata.txt.new")) << "only the names beside the final target are the writes'";
}

// A removal takes a file or a link (never what it points to) and never a folder, not even an empty one that
// was swapped in for a file between a look at the name and the removal.
TEST_F(WriteTarget, ARemovalTakesFilesAndLinksButNeverAFolder)
{
    const fs::path file = dir / "file";
    const fs::path pointed = dir / "pointed";
    const fs::path link = dir / "link";
    const fs::path folder = dir / "folder";
    test::TempDir::write(file, "x");
    test::TempDir::write(pointed, "kept");
    fs::create_symlink(pointed, link);
    fs::create_directory(folder);

    // The folder is passed like the others: its removal must neither take it nor throw, since an
    // exception here would fail the test.
    for (const fs::path &name : { file, link, folder })
        realFileSystem().remove(name);

    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    // Looks at the link's own name. A plain exists(link) would follow it, and would also be false
    // if the pointed-to file had been deleted and the link left dangling.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(test::TempDir::read(pointed), "kept");
    EXPECT_TRUE(fs::is_directory(folder));
}

#endif // _WIN32

} // namespace
} // namespace ledora::storage
