// SPDX-License-Identifier: GPL-3.0-or-later
// What a run knows of the data file on disk: the fingerprint of the bytes it last read or wrote, which tells
// every change of the bytes apart, however the file was read or written.
#include "storage/DiskVersion.h"

#include "support/ForwardingFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <optional>
#include <string>

namespace ledora::storage {
namespace {

namespace fs = std::filesystem;

class DiskVersionOfAFile : public testing::Test
{
protected:
    test::TempDir dir;
};

// The print is taken a word at a time in several lanes: a change of one byte anywhere (in any lane, in the
// bytes after the last whole block, in a file of any length) and two words that trade places are all told apart.
TEST(DiskVersionTest, TellsApartEveryChangeOfOneByteAndWordsThatTradePlaces)
{
    for (const std::size_t length : { std::size_t { 1 }, std::size_t { 31 }, std::size_t { 32 }, std::size_t { 33 },
             std::size_t { 100 }, std::size_t { 4096 } }) {
        std::string content;
        for (std::size_t i = 0; i < length; ++i)
            content.push_back(static_cast<char>('a' + i % 23));
        DiskVersion known;
        known.note(content);
        EXPECT_FALSE(known.differs(content));
        for (std::size_t at = 0; at < length; ++at) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", byte " << at);
            std::string changed = content;
            changed[at] = static_cast<char>(changed[at] ^ 0x01);
            EXPECT_TRUE(known.differs(changed));
        }
        if (length >= 16) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", first two words traded");
            const std::string traded = content.substr(8, 8) + content.substr(0, 8) + content.substr(16);
            EXPECT_TRUE(known.differs(traded));
        }
        EXPECT_TRUE(known.differs(content + '\0')) << "length " << length;
    }
}

// The print is the same in every version of the program: a journal left by a run that did not end names the
// file it follows by it, and the next start, maybe of a newer program, compares the file on disk with that.
TEST_F(DiskVersionOfAFile, ThePrintOfTheSameBytesIsTheSameInEveryVersion)
{
    const auto bytesOf = [](std::string_view hex) {
        std::string bytes;
        for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
            bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16)));
        return bytes;
    };
    const std::string text = "000001 Task one                            12     0.20\r\n0\r\n20261221 0455\r\n";
    const fs::path path = dir / "lddata.txt";
    test::TempDir::write(path, text);
    DiskVersion read;
    read.noteOnDisk(path, realFileSystem());
    EXPECT_EQ(read.print(), bytesOf("4a000000000000004a13f7b94687b684"));
    DiskVersion held;
    held.note(std::string_view(text));
    EXPECT_EQ(held.print(), bytesOf("4a000000000000004a13f7b94687b684"));
    held.note(std::string_view("a"));
    EXPECT_EQ(held.print(), bytesOf("0100000000000000d4c3fdd8efd97562"));
}

// A file compared as it is read, in pieces whose sizes fall anywhere in the print's blocks, is the same file as
// its bytes noted whole, and a change of one byte in it is seen.
TEST_F(DiskVersionOfAFile, AFileReadInPiecesOfAnySizeIsComparedAsItsWholeBytes)
{
    class PieceByPiece final : public test::ForwardingFileSystem
    {
    public:
        explicit PieceByPiece(std::size_t pieceSize)
            : m_pieceSize(pieceSize)
        { }

        bool readInto(const fs::path &path, Receiver &receiver) override
        {
            const auto content = readAll(path);
            if (!content)
                return false;
            receiver.expect(content->size());
            for (std::size_t at = 0; at < content->size(); at += m_pieceSize)
                receiver.take(std::string_view(*content).substr(at, m_pieceSize));
            return true;
        }

    private:
        std::size_t m_pieceSize;
    };

    std::string content;
    for (int i = 0; i < 1000; ++i) {
        content += std::to_string(i);
        content += " Task of the day\r\n";
    }
    const fs::path data = dir / "lddata.txt";
    DiskVersion known;
    known.note(content);
    for (const std::size_t pieceSize : { 1, 7, 31, 32, 33, 64, 1000, 100000 }) {
        SCOPED_TRACE(testing::Message() << "pieces of " << pieceSize << " bytes");
        PieceByPiece fileSystem(pieceSize);
        test::TempDir::write(data, content);
        EXPECT_EQ(known.differsOnDisk(data, fileSystem), std::optional<bool>(false));
        std::string changed = content;
        changed[content.size() / 2] = 'x';
        test::TempDir::write(data, changed);
        EXPECT_EQ(known.differsOnDisk(data, fileSystem), std::optional<bool>(true));
        EXPECT_FALSE(known.differsOnDisk(dir / "missing.txt", fileSystem));
    }
}

// What a start notes of the file as it reads it in pieces is what noting its bytes whole, or that there was no
// file, would have noted.
TEST_F(DiskVersionOfAFile, AFileNotedAsItIsReadIsNotedAsItsBytes)
{
    const fs::path data = dir / "lddata.txt";
    test::TempDir::write(data, "-1\r\n\r\n");
    DiskVersion onDisk;
    onDisk.noteOnDisk(data, realFileSystem());
    EXPECT_FALSE(onDisk.differs(std::optional<std::string_view>("-1\r\n\r\n")));
    EXPECT_TRUE(onDisk.differs(std::optional<std::string_view>("0\r\n\r\n")));
    EXPECT_TRUE(onDisk.differs(std::optional<std::string_view>()));

    DiskVersion same;
    same.note("-1\r\n\r\n");
    EXPECT_FALSE(same.differs(onDisk));
    DiskVersion none;
    none.noteOnDisk(dir / "missing.txt", realFileSystem());
    EXPECT_FALSE(none.differs(std::optional<std::string_view>()));
    EXPECT_TRUE(same.differs(none));
    EXPECT_FALSE(DiskVersion().differs(onDisk)) << "nothing noted yet";
}

// A save notes what it wrote as the pieces go by: the same as noting the bytes whole, and nothing new when
// the write fails part-way.
TEST_F(DiskVersionOfAFile, AWrittenTextIsNotedAsItsBytesOnlyOnceEveryPieceWent)
{
    class Pieces final : public TextPieces
    {
    public:
        bool writeTo(const std::function<bool(std::string_view)> &put) const override
        {
            return put("-1\r\n") && put("") && put("\r\n");
        }
    };
    const Pieces pieces;
    const DiskVersion::FingerprintedText printed(pieces);
    ASSERT_TRUE(printed.writeTo([](std::string_view) { return true; }));
    DiskVersion written;
    written.note(printed);
    EXPECT_FALSE(written.differs(std::optional<std::string_view>("-1\r\n\r\n")));
    EXPECT_TRUE(written.differs(std::optional<std::string_view>("-1\r\n")));

    int taken = 0;
    EXPECT_FALSE(printed.writeTo([&taken](std::string_view) { return ++taken < 2; }));
    EXPECT_EQ(taken, 2) << "the pieces stop at the first failure";
    DiskVersion failed;
    failed.note(printed);
    EXPECT_TRUE(failed.differs(std::optional<std::string_view>("-1\r\n\r\n")))
        << "a text not written whole is noted as no file";
}

// The real file system, counting the reads of whole files.
class CountingFileSystem final : public test::ForwardingFileSystem
{
public:
    bool readInto(const fs::path &path, Receiver &receiver) override
    {
        ++reads;
        return ForwardingFileSystem::readInto(path, receiver);
    }

    int reads = 0;
};

// Another program's change that leaves the size and every time stamp as they were (a file system that stamps
// whole seconds, a change within the second of the load) is seen: every comparison reads the bytes, once.
TEST_F(DiskVersionOfAFile, AChangeThatKeepsTheSizeAndTheTimesIsSeen)
{
    const fs::path data = dir / "lddata.txt";
    test::TempDir::write(data, "1      a                                         0   0.00\r\n0\r\n\r\n");
    const auto modified = fs::last_write_time(data);
    CountingFileSystem files;
    DiskVersion known;
    known.noteOnDisk(data, files);
    EXPECT_EQ(known.differsOnDisk(data, files), false);

    test::TempDir::write(data, "1      b                                         0   0.00\r\n0\r\n\r\n");
    fs::last_write_time(data, modified);
    files.reads = 0;
    EXPECT_EQ(known.differsOnDisk(data, files), true);
    EXPECT_EQ(files.reads, 1);
}

#ifndef _WIN32
// A program that changes the file through a shared mapping after the load: the kernel stamps a mapped page
// only on its first store after the page was written back, so the file's stamp may stay while its bytes change.
TEST_F(DiskVersionOfAFile, AStoreThroughASharedMappingAfterTheLoadIsSeen)
{
    const fs::path data = dir / "lddata.txt";
    const std::string content = "1      a                                         0   0.00\r\n0\r\n\r\n";
    test::TempDir::write(data, content);
    const int descriptor = ::open(data.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    void *mapped = ::mmap(nullptr, content.size(), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    ::close(descriptor);
    ASSERT_NE(mapped, MAP_FAILED);
    char *bytes = static_cast<char *>(mapped);
    bytes[7] = 'b'; // the first store stamps the file; the load comes after it
    DiskVersion known;
    known.noteOnDisk(data, realFileSystem());
    EXPECT_EQ(known.differsOnDisk(data, realFileSystem()), false);

    bytes[7] = 'c'; // no new stamp until the page is written back
    EXPECT_EQ(known.differsOnDisk(data, realFileSystem()), true);
    ::munmap(mapped, content.size());
}
#endif

} // namespace
} // namespace ledora::storage
