// SPDX-License-Identifier: GPL-3.0-or-later
// The real file system reads nothing but a regular file and never waits for the other end of a FIFO or for a
// device, whatever a name stands for from one moment to the next; a write in place takes its room first.
#include "storage/FileSystem.h"
#include "storage/TextFile.h"

#include "ledger/Failure.h"
#include "support/ForwardingFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ledora::storage {
namespace {

namespace fs = std::filesystem;

class Collected final : public FileSystem::Receiver
{
public:
    void expect(std::uintmax_t) override { }
    void take(std::string_view piece) override { text += piece; }
    std::string text;
};

#ifndef _WIN32

// Runs the reads, and where they wait on a FIFO, lets them go on by opening the FIFO's other end.
void readWithoutWaiting(const std::function<void()> &reads, const fs::path &fifo)
{
    auto running = std::async(std::launch::async, reads);
    if (running.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "a read waits on the FIFO " << fifo;
        while (running.wait_for(std::chrono::milliseconds(10)) == std::future_status::timeout) {
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
    }
    running.get();
}

TEST(LocalFileSystem, ReadsNothingButARegularFileAndNeverWaitsOnOne)
{
    test::TempDir dir;
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_symlink(fifo, dir / "link to a FIFO");
    fs::create_symlink("/dev/zero", dir / "link to a device");
    fs::create_directory(dir / "folder");
    for (const char *name : { "fifo", "link to a FIFO", "link to a device", "folder", "missing" }) {
        SCOPED_TRACE(name);
        Collected collected;
        readWithoutWaiting([&] { EXPECT_FALSE(realFileSystem().readInto(dir / name, collected)); }, fifo);
        EXPECT_EQ(collected.text, "");
        EXPECT_EQ(realFileSystem().readAll(dir / name), std::nullopt);
    }
    test::TempDir::write(dir / "file", "-1\r\n\r\n");
    fs::create_symlink(dir / "file", dir / "link to a file");
    EXPECT_EQ(realFileSystem().readAll(dir / "link to a file"), std::optional<std::string>("-1\r\n\r\n"));
}

// Another program (a sync client) swaps a FIFO and a file under the data file's name while the system reads
// it: every read either reads the file or fails at once; none waits between looking at the name and opening it.
TEST(LocalFileSystem, AFifoSwappedInWhileTheFileIsReadIsNeverWaitedFor)
{
    test::TempDir dir;
    const fs::path data = dir / "lddata.txt";
    const fs::path fifo = dir / "fifo";
    const std::string content = "-1\r\n\r\n";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    test::TempDir::write(data, content);
    std::atomic<bool> done { false };
    std::thread swapper([&] {
        // The FIFO keeps a name of its own, so that a read waiting on it can always be let go.
        while (!done) {
            test::TempDir::write(dir / "file", content);
            fs::rename(dir / "file", data);
            if (::link(fifo.c_str(), (dir / "swapped").c_str()) == 0)
                fs::rename(dir / "swapped", data);
        }
    });
    int read = 0;
    readWithoutWaiting(
        [&] {
            for (int attempt = 0; attempt < 3000; ++attempt) {
                Collected collected;
                if (realFileSystem().readInto(data, collected)) {
                    EXPECT_EQ(collected.text, content);
                    ++read;
                }
            }
        },
        fifo);
    done = true;
    swapper.join();
    EXPECT_GT(read, 0);
}

// A small disk of its own, where the test may mount one; full but for what the test leaves.
class SmallDisk : public testing::Test
{
protected:
    void SetUp() override
    {
        if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "no small disk can be mounted here";
        m_mounted = true;
    }
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(dir.path().c_str(), MNT_DETACH);
    }

    // Fills what is left of the disk.
    void fill()
    {
        const int file = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0);
        const std::string block(4096, 'f');
        while (::write(file, block.data(), block.size()) > 0) { }
        ::close(file);
    }

    test::TempDir dir;

private:
    bool m_mounted = false;
};

// The folder takes no new file, so the text goes over the old one in place.
class FolderTakingNoNewFile final : public test::ForwardingFileSystem
{
public:
    std::unique_ptr<NewFile> createNew(const fs::path &, const fs::path &, Refusal &refusal) override
    {
        refusal = Refusal::FolderClosed;
        return nullptr;
    }
};

TEST_F(SmallDisk, AWriteInPlaceThatFindsNoRoomLeavesTheOldFileWhole)
{
    const fs::path data = dir / "lddata.txt";
    const std::string old = std::string(3000, 'o') + "\r\n-1\r\n\r\n";
    test::TempDir::write(data, old);
    fill();
    FolderTakingNoNewFile fileSystem;
    const std::string longer = std::string(64 * 1024, 'n') + "\r\n-1\r\n\r\n";
    try {
        writeTextFile(data, longer, fileSystem);
        FAIL() << "the write reported success";
    } catch (const Failure &failure) {
        EXPECT_STREQ(failure.what(), "Stream write error");
    }
    EXPECT_EQ(test::TempDir::read(data), old);

    fs::remove(dir / "filler");
    writeTextFile(data, longer, fileSystem);
    EXPECT_EQ(test::TempDir::read(data), longer) << "with room the write goes through";
    writeTextFile(data, old, fileSystem);
    EXPECT_EQ(test::TempDir::read(data), old) << "a shorter text is cut where it ends";
}

#endif // _WIN32

// A path in a message is written as the platform writes paths: with backslashes on Windows.
TEST(PathText, WritesThePlatformsSeparators)
{
#ifdef _WIN32
    EXPECT_EQ(pathText(fs::path("Z:/work/exports/report.csv")), "Z:\\work\\exports\\report.csv");
#else
    EXPECT_EQ(pathText(fs::path("/work/exports/report.csv")), "/work/exports/report.csv");
#endif
}

// The same through the seam, for every platform: where no room can be had, nothing is written.
TEST(InPlaceWrite, WritesNothingWhereTheRoomCannotBeHad)
{
    class NoRoom final : public test::ForwardingFileSystem
    {
    public:
        std::unique_ptr<NewFile> createNew(const fs::path &, const fs::path &, Refusal &refusal) override
        {
            refusal = Refusal::FolderClosed;
            return nullptr;
        }
        std::unique_ptr<NewFile> openInPlace(const fs::path &path) override
        {
            auto file = real().openInPlace(path);
            return file ? std::make_unique<Unreserved>(std::move(file), asked) : nullptr;
        }
        std::uintmax_t asked = 0;

    private:
        class Unreserved final : public NewFile
        {
        public:
            Unreserved(std::unique_ptr<NewFile> file, std::uintmax_t &asked)
                : m_file(std::move(file))
                , m_asked(asked)
            { }
            bool reserve(std::uintmax_t size) override
            {
                m_asked = size;
                return false;
            }
            bool write(std::string_view bytes) override
            {
                ADD_FAILURE() << "written without room";
                return m_file->write(bytes);
            }
            bool flushAndClose() override { return m_file->flushAndClose(); }

        private:
            std::unique_ptr<NewFile> m_file;
            std::uintmax_t &m_asked;
        };
    };
    test::TempDir dir;
    const fs::path data = dir / "lddata.txt";
    test::TempDir::write(data, "old\r\n-1\r\n\r\n");
    NoRoom fileSystem;
    EXPECT_THROW(writeTextFile(data, "a longer text\r\n-1\r\n\r\n", fileSystem), Failure);
    EXPECT_EQ(fileSystem.asked, 21u) << "the room asked for is the new text's size";
    EXPECT_EQ(test::TempDir::read(data), "old\r\n-1\r\n\r\n");
}

} // namespace
} // namespace ledora::storage
