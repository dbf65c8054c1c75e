// SPDX-License-Identifier: GPL-3.0-or-later
// What a run knows of the data file on disk: the fingerprint of the bytes it last read or wrote, which tells
// every change of the bytes apart, however the file was read or written.
#include "storage/DiskVersion.h"

#include "support/ForwardingFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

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

// The real file system's stamps, with the clock that judges them set by the test, and a count of the reads.
class StampedFileSystem final : public test::ForwardingFileSystem
{
public:
    std::optional<std::string> readAll(const fs::path &path) override
    {
        ++reads;
        return ForwardingFileSystem::readAll(path);
    }
    std::optional<Stamp> stamp(const fs::path &path) override { return real().stamp(path); }
    std::int64_t stampTimeNow() override { return now; }

    int reads = 0;
    std::int64_t now = 0;
};

// A save compares the file with what the load read without reading it again while its stamp stays, but only
// where the file's last change lay well before the read began; any change after the read is still caught.
TEST_F(DiskVersionOfAFile, AnUnchangedStampSparesTheSaveAReadOnlyWhereTheLoadCameWellAfterTheLastChange)
{
    const fs::path data = dir / "lddata.txt";
    test::TempDir::write(data, "-1\r\n\r\n");
    const auto written = realFileSystem().stamp(data);
    if (!written)
        GTEST_SKIP() << "this platform keeps no change time that programs cannot set";

    StampedFileSystem files;
    files.now = written->changed + 1'000'000'000; // a second after the file was written
    DiskVersion settled;
    settled.noteOnDisk(data, files);
    files.reads = 0;
    EXPECT_EQ(settled.differsOnDisk(data, files), false);
    EXPECT_EQ(files.reads, 0) << "the stamp tells the file has not changed";

    files.now = written->changed + 1'000'000; // a millisecond after: a change may still get the same time
    DiskVersion racy;
    racy.noteOnDisk(data, files);
    files.reads = 0;
    EXPECT_EQ(racy.differsOnDisk(data, files), false);
    EXPECT_EQ(files.reads, 1) << "too close to the last change to trust the stamp";

    // Another program puts a file of the same size in its place, as editors and sync clients save; or writes
    // over it in place. (A change in place of the same size gets a later change time than one that lay a
    // clock tick before the read, which a test cannot wait for.)
    test::TempDir::write(dir / "other.txt", "-2\r\n\r\n");
    fs::rename(dir / "other.txt", data);
    files.reads = 0;
    EXPECT_EQ(settled.differsOnDisk(data, files), true);
    EXPECT_EQ(files.reads, 1);
    DiskVersion beforeInPlace;
    files.now = realFileSystem().stamp(data)->changed + 1'000'000'000;
    beforeInPlace.noteOnDisk(data, files);
    test::TempDir::write(data, "0\r\n\r\n");
    files.reads = 0;
    EXPECT_EQ(beforeInPlace.differsOnDisk(data, files), true);
    EXPECT_EQ(files.reads, 1);

    // What this run writes itself is never trusted by its stamp.
    settled.note(std::optional<std::string_view>("0\r\n\r\n"));
    files.reads = 0;
    EXPECT_EQ(settled.differsOnDisk(data, files), false);
    EXPECT_EQ(files.reads, 1);
}

} // namespace
} // namespace ledora::storage
