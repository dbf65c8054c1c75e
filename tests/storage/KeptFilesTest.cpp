// SPDX-License-Identifier: GPL-3.0-or-later
// What is kept aside beside the data file is never lost afterwards: every kept file gets a name of its own,
// a start finds the kept files of earlier runs, and a file changed by another program is kept before a
// save replaces it.
#include "storage/KeptFiles.h"
#include "storage/DataFile.h"
#include "storage/SafeWrite.h"

#include "ledger/Failure.h"
#include "ledger/TaskLine.h"
#include "support/FakeClock.h"
#include "support/ForwardingFileSystem.h"
#include "support/TempDir.h"
#include "support/TestCollations.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace ledora::storage {
namespace {

namespace fs = std::filesystem;

class KeptFiles : public testing::Test
{
protected:
    test::TempDir dir;
    test::FakeClock clock { test::FakeClock::at(2026, 12, 20, 9, 0, 0) };
    RegionalSettings settings;
    test::ByteCollation collation;
    TaskClock ledger { clock, settings, collation };
};

TEST_F(KeptFiles, AFreshFileNeverReplacesAnEarlierOne)
{
    const fs::path wanted = dir / "lddata.txt.unsaved";
    EXPECT_EQ(writeFreshFile(wanted, "first", {}, realFileSystem()), wanted);
    EXPECT_EQ(writeFreshFile(wanted, "second", {}, realFileSystem()), dir / "lddata.txt.unsaved.2");
    fs::remove(wanted);
    EXPECT_EQ(writeFreshFile(wanted, "third", {}, realFileSystem()), wanted) << "a free name is taken again";
    EXPECT_EQ(writeFreshFile(wanted, "fourth", {}, realFileSystem()), dir / "lddata.txt.unsaved.3");
    EXPECT_EQ(test::TempDir::read(wanted), "third");
    EXPECT_EQ(test::TempDir::read(dir / "lddata.txt.unsaved.2"), "second");
    EXPECT_EQ(test::TempDir::read(dir / "lddata.txt.unsaved.3"), "fourth");
}

TEST_F(KeptFiles, ASecondFailedExitSaveKeepsTheFirstRescueFile)
{
    ledger.list().replaceAll({ MakeListItem("1", "first run", "30", "0.50") }, 0);
    const std::string first = dataFileText(ledger);
    const auto firstRescue = saveRescueFile(ledger, { dir.path() }, realFileSystem());
    ledger.list().replaceAll({ MakeListItem("2", "second run", "45", "0.75") }, 0);
    const auto secondRescue = saveRescueFile(ledger, { dir.path() }, realFileSystem());
    ASSERT_TRUE(firstRescue && secondRescue);
    EXPECT_NE(*firstRescue, *secondRescue);
    EXPECT_EQ(test::TempDir::read(*firstRescue), first);
    EXPECT_EQ(test::TempDir::read(*secondRescue), dataFileText(ledger));
}

TEST_F(KeptFiles, AFailedLoadKeepsEachVersionOfTheFileUnderANameOfItsOwn)
{
    const fs::path data = dir / "lddata.txt";
    test::TempDir::write(data, "damaged once");
    const auto first = keepUnloadedFile(data, realFileSystem());
    test::TempDir::write(data, "damaged twice");
    const auto second = keepUnloadedFile(data, realFileSystem());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, dir / "lddata.txt.unread");
    EXPECT_EQ(test::TempDir::read(*first), "damaged once");
    EXPECT_EQ(test::TempDir::read(*second), "damaged twice");

    test::TempDir::write(data, "");
    EXPECT_FALSE(keepUnloadedFile(data, realFileSystem())) << "an empty file holds nothing to keep";
}

#ifndef _WIN32
TEST_F(KeptFiles, AKeptFileIsAsPrivateAsTheDataFileAndFollowsNoLinkAtItsName)
{
    const fs::path data = dir / "lddata.txt";
    test::TempDir::write(data, "damaged");
    ::chmod(data.c_str(), 0600);
    const fs::path victim = dir / "victim";
    test::TempDir::write(victim, "the user's other file");
    fs::create_symlink(victim, dir / "lddata.txt.unread");

    const auto kept = keepUnloadedFile(data, realFileSystem());
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, dir / "lddata.txt.unread.2");
    EXPECT_EQ(test::TempDir::read(*kept), "damaged");
    EXPECT_EQ(fs::status(*kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(test::TempDir::read(victim), "the user's other file");
}
#endif

TEST_F(KeptFiles, AStartFindsTheKeptFilesOfEarlierRunsAndNothingElse)
{
    const fs::path home = dir / "home";
    fs::create_directory(home);
    for (const char *name : { "lddata.txt.unsaved", "lddata.txt.unsaved.2", "lddata.txt.unread", "lddata.txt.changed.7",
             "lddata.txt", "lddata.txt.new", "lddata.txt.new.2", "lddata.txt.unsaved.bak", "lddata.txt.unsavedx",
             "lddata.txt.unsaved.", "ldoptions.txt", "notes.txt" })
        test::TempDir::write(dir / name, "x");
    test::TempDir::write(home / "lddata.txt.unsaved", "x");

    const std::vector<fs::path> expected { dir / "lddata.txt.changed.7", dir / "lddata.txt.unread",
        dir / "lddata.txt.unsaved", dir / "lddata.txt.unsaved.2", home / "lddata.txt.unsaved" };
    EXPECT_EQ(findKeptFiles({ dir.path(), home, dir.path() / "." }, realFileSystem()), expected)
        << "a folder named twice is looked at once";
    EXPECT_EQ(findKeptFiles({ dir / "missing" }, realFileSystem()), std::vector<fs::path> {});
}

TEST_F(KeptFiles, AFileChangedByAnotherProgramIsKeptBeforeTheSaveReplacesIt)
{
    struct Case
    {
        const char *name;
        std::optional<std::string> known; // what this run read or wrote; nothing: there was no file
        bool noted;
        std::optional<std::string> onDisk; // nothing: no file now
        bool kept;
    };
    const std::string ours = "1      a                                         0   0.00\r\n0\r\n\r\n";
    std::string sameSize = ours;
    sameSize[7] = 'b';
    for (const Case &row : {
             Case { "rewritten with the same bytes", ours, true, ours, false },
             Case { "edited by another program", ours, true, "-1\r\n\r\n", true },
             Case { "edited without changing its size", ours, true, sameSize, true },
             Case { "made where there was none", std::nullopt, true, ours, true },
             Case { "removed", ours, true, std::nullopt, false },
             Case { "never read", std::nullopt, false, ours, false },
         }) {
        SCOPED_TRACE(row.name);
        const fs::path work = dir / "work";
        fs::remove_all(work);
        fs::create_directory(work);
        const fs::path data = work / "lddata.txt";
        DiskVersion known;
        if (row.noted)
            known.note(row.known);
        if (row.onDisk)
            test::TempDir::write(data, *row.onDisk);

        const auto kept = keepChangedDataFile(data, known, realFileSystem());

        ASSERT_EQ(kept.has_value(), row.kept);
        if (row.kept) {
            EXPECT_EQ(*kept, work / "lddata.txt.changed");
            EXPECT_EQ(test::TempDir::read(*kept), *row.onDisk);
            EXPECT_FALSE(keepChangedDataFile(data, known, realFileSystem()))
                << "a save tried again keeps the same version only once";
            test::TempDir::write(data, "changed again");
            const auto again = keepChangedDataFile(data, known, realFileSystem());
            ASSERT_TRUE(again);
            EXPECT_EQ(*again, work / "lddata.txt.changed.2");
            EXPECT_EQ(test::TempDir::read(*kept), *row.onDisk);
        }
    }
}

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
TEST_F(KeptFiles, AFileReadInPiecesOfAnySizeIsComparedAsItsWholeBytes)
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
TEST_F(KeptFiles, AFileNotedAsItIsReadIsNotedAsItsBytes)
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
TEST_F(KeptFiles, AWrittenTextIsNotedAsItsBytesOnlyOnceEveryPieceWent)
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
    const DiskVersion::PrintedText printed(pieces);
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
TEST_F(KeptFiles, AnUnchangedStampSparesTheSaveAReadOnlyWhereTheLoadCameWellAfterTheLastChange)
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

TEST_F(KeptFiles, AFileThatCannotBeReadIsNotReplaced)
{
    const fs::path data = dir / "lddata.txt";
    fs::create_directory(data);
    DiskVersion known;
    known.note(std::nullopt);
    EXPECT_THROW(keepChangedDataFile(data, known, realFileSystem()), Failure);
    EXPECT_THROW(keepUnloadedFile(data, realFileSystem()), Failure);
}

} // namespace
} // namespace ledora::storage
