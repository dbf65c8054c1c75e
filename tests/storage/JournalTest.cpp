// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's records as bytes, and its file: what reaches the disk at a hand-over and only then, what a failed
// write leaves, and the file itself on a real disk (never through a link, never a special file).
#include "storage/Journal.h"

#include "storage/DiskVersion.h"
#include "storage/JournalWriter.h"
#include "storage/KeptFiles.h"

#include "ledger/TaskLine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ledora::storage {
namespace {

namespace fs = std::filesystem;

struct RecordRow
{
    const char *name;
    JournalRecord record;
};

void PrintTo(const RecordRow &row, std::ostream *out)
{
    *out << row.name;
}

std::string allBytes()
{
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

const std::string taskLine = MakeListItem("42", "Filing", "75", "1.25");

class JournalRecordTest : public testing::TestWithParam<RecordRow>
{
};

TEST_P(JournalRecordTest, ReadsBackAsWritten)
{
    const JournalRecord &record = GetParam().record;
    // Every journal begins with its base, and only there.
    const bool isBase = std::holds_alternative<JournalBase>(record.change);
    std::string bytes(journalHeading);
    if (!isBase)
        bytes += journalRecordText({ 1766239509000, JournalBase { std::string(16, 'p'), std::string(16, 's') } });
    bytes += journalRecordText(record);
    const JournalContent content = parseJournal(bytes);
    ASSERT_EQ(content.records.size(), isBase ? 1u : 2u);
    EXPECT_EQ(content.records.back(), record);
    EXPECT_EQ(content.wholeBytes(), bytes.size());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, JournalRecordTest,
    testing::Values(RecordRow { "Added", { 1766239509000, JournalAdded { 3, taskLine } } },
        RecordRow { "AddedAtTheEnd", { 1, JournalAdded { 100000, " 7" } } },
        RecordRow { "Removed", { 2, JournalRemoved { 0 } } },
        RecordRow { "Replaced", { 3, JournalReplaced { 12, taskLine } } },
        // A line holds whatever a hand put in the file: line ends of another system, every byte.
        RecordRow { "ReplacedByAnyBytes", { 4, JournalReplaced { 1, "a\nb\r\n" + allBytes() } } },
        RecordRow { "ReplacedByNothing", { 4, JournalReplaced { 1, "" } } },
        RecordRow { "Selected", { 5, JournalSelected { 7 } } },
        RecordRow { "SelectedNone", { 6, JournalSelected { -1 } } },
        RecordRow { "Stamped", { 7, JournalStamped { "12/20/26 14:05:09" } } },
        RecordRow { "StampEmptied", { 8, JournalStamped { "" } } }, RecordRow { "ResetAll", { 9, JournalResetAll {} } },
        RecordRow { "Sorted", { -10, JournalSorted {} } },
        RecordRow { "Saving", { 12, JournalSaving { std::string(16, '\x01') } } },
        RecordRow { "BaseWithoutAFile", { 11, JournalBase { "", std::string(16, '\xff') } } }),
    [](const auto &info) { return std::string(info.param.name); });

// A text given in pieces of a few bytes, as a long data file text is given in pieces of a mebibyte.
class TextInPieces final : public TextPieces
{
public:
    explicit TextInPieces(std::string text)
        : m_text(std::move(text))
    { }
    bool writeTo(const std::function<bool(std::string_view)> &put) const override
    {
        for (std::size_t at = 0; at < m_text.size(); at += 5) {
            if (!put(std::string_view(m_text).substr(at, 5)))
                return false;
        }
        return true;
    }

private:
    std::string m_text;
};

TEST(JournalBaseWithStateTest, CarriesTheStateAsItsTextWithItsPrintAndEndsWhereAnyByteIsCutOrChanged)
{
    // The text field takes any bytes, line ends among them.
    const std::string state = taskLine + "\r\n" + allBytes() + "\r\n0\r\n12/20/26 14:05:09\r\n";
    const TextInPieces pieces(state);
    std::string bytes(journalHeading);
    appendJournalRecord(bytes, JournalBaseWithState { 1766239509000, std::string(16, 'f'), pieces });
    const std::size_t baseEnd = bytes.size();
    bytes += journalRecordText({ 2, JournalSelected { 0 } });

    const JournalContent content = parseJournal(bytes);
    ASSERT_EQ(content.records.size(), 2u);
    ASSERT_TRUE(content.hasBase());
    EXPECT_EQ(content.ends[0], baseEnd);
    EXPECT_EQ(content.records[0].written, 1766239509000);
    const auto &base = std::get<JournalBase>(content.records[0].change);
    EXPECT_EQ(base.file, std::string(16, 'f'));
    DiskVersion printed;
    printed.note(state);
    EXPECT_EQ(base.state, printed.print());
    ASSERT_TRUE(base.stateText);
    EXPECT_EQ(*base.stateText, state);
    // The base as read writes the same record.
    EXPECT_EQ(
        journalRecordText(content.records[0]), bytes.substr(journalHeading.size(), baseEnd - journalHeading.size()));

    std::mt19937 random(5);
    for (std::size_t cut = journalHeading.size(); cut < baseEnd; ++cut)
        ASSERT_FALSE(parseJournal(std::string_view(bytes).substr(0, cut)).hasBase()) << "cut at " << cut;
    for (int i = 0; i < 200; ++i) {
        std::string damaged = bytes;
        const std::size_t at = journalHeading.size() + random() % (baseEnd - journalHeading.size());
        damaged[at] = static_cast<char>(damaged[at] ^ static_cast<char>(1 + random() % 255));
        ASSERT_FALSE(parseJournal(damaged).hasBase()) << "changed at " << at;
    }
}

TEST(JournalCheckTest, IsTheCrc32OfZipAlsoInPiecesOfAnyLength)
{
    EXPECT_EQ(crc32(""), 0u);
    EXPECT_EQ(crc32("123456789"), 0xcbf43926u);
    EXPECT_EQ(crc32("The quick brown fox jumps over the lazy dog"), 0x414fa339u);
    const std::string bytes = allBytes() + allBytes() + "a tail of odd length";
    std::uint32_t byteByByte = 0;
    for (const char byte : bytes)
        byteByByte = crc32(std::string_view(&byte, 1), byteByByte);
    EXPECT_EQ(crc32(bytes), byteByByte);
    for (std::size_t split = 0; split <= 17; ++split)
        EXPECT_EQ(
            crc32(std::string_view(bytes).substr(split), crc32(std::string_view(bytes).substr(0, split))), byteByByte)
            << "split at " << split;
}

TEST(JournalRecordSizeTest, ARecordIsAFewDozenBytes)
{
    const Moment now = 1766239509000;
    EXPECT_LE(journalRecordText({ now, JournalSelected { 12345 } }).size(), 40u);
    EXPECT_LE(journalRecordText({ now, JournalStamped { "12/20/26 14:05:09" } }).size(), 50u);
    EXPECT_LE(journalRecordText({ now, JournalResetAll {} }).size(), 30u);
    EXPECT_LE(journalRecordText({ now, JournalReplaced { 12345, taskLine } }).size(), taskLine.size() + 40);
}

TEST(JournalParseTest, TakesOnlyAJournalThatBeginsWithItsHeadingAndOneBase)
{
    const std::string base = journalRecordText({ 1, JournalBase { "", "s" } });
    const std::string selected = journalRecordText({ 2, JournalSelected { 0 } });
    const std::string heading(journalHeading);
    struct Row
    {
        const char *name;
        std::string bytes;
        std::size_t records;
    };
    const std::vector<Row> rows {
        { "empty", "", 0 },
        { "no heading", base + selected, 0 },
        { "another heading", "Quendral Ledora journal 2\n" + base + selected, 0 },
        { "heading alone", heading, 0 },
        { "no base first", heading + selected + base, 0 },
        { "a second base ends it", heading + base + selected + base + selected, 2 },
        { "a record cut short", heading + base + selected.substr(0, selected.size() - 1), 1 },
        { "zeros after the records", heading + base + selected + std::string(4096, '\0'), 2 },
        { "a record joined to the next", heading + base + selected.substr(0, selected.size() / 2) + selected, 1 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const JournalContent content = parseJournal(row.bytes);
        EXPECT_EQ(content.records.size(), row.records);
        EXPECT_EQ(content.hasBase(), row.records > 0);
        EXPECT_EQ(content.size, row.bytes.size());
    }
}

// A disk that keeps apart what was written and what was synced, as a power cut tells them apart.
class FakeJournalDisk final : public JournalDisk
{
public:
    std::unique_ptr<File> open(const fs::path &, std::uintmax_t keep, const fs::path &) override
    {
        ++opens;
        // As on Windows, a file still open for writing is not opened for writing again.
        if (refuseOpen || openFiles > 0)
            return nullptr;
        written.resize(std::min<std::size_t>(written.size(), keep));
        synced.resize(std::min<std::size_t>(synced.size(), keep));
        return std::make_unique<FakeFile>(*this);
    }

    std::string written; // what the file holds now
    std::string synced; // what the disk holds: all that a power cut leaves
    int opens = 0;
    int openFiles = 0;
    int syncs = 0;
    std::vector<std::thread::id> syncThreads; // the thread of each sync
    bool refuseOpen = false;
    int writesToFail = 0; // each failing write still puts half its bytes in the file
    bool failSync = false;
    std::thread::id writtenBy; // the thread of the last write

private:
    class FakeFile final : public File
    {
    public:
        explicit FakeFile(FakeJournalDisk &disk)
            : m_disk(disk)
        {
            ++m_disk.openFiles;
        }
        ~FakeFile() override { --m_disk.openFiles; }
        FakeFile(const FakeFile &) = delete;
        FakeFile &operator=(const FakeFile &) = delete;
        bool write(std::string_view bytes) override
        {
            m_disk.writtenBy = std::this_thread::get_id();
            if (m_disk.writesToFail > 0) {
                --m_disk.writesToFail;
                m_disk.written += bytes.substr(0, bytes.size() / 2);
                return false;
            }
            m_disk.written += bytes;
            return true;
        }
        bool sync() override
        {
            if (m_disk.failSync)
                return false;
            ++m_disk.syncs;
            m_disk.synced = m_disk.written;
            m_disk.syncThreads.push_back(std::this_thread::get_id());
            return true;
        }

    private:
        FakeJournalDisk &m_disk;
    };
};

class JournalFileTest : public testing::Test
{
protected:
    JournalRecord base { 1, JournalBase { std::string(16, 'f'), std::string(16, 's') } };
    FakeJournalDisk disk;
    Journal journal { "lddata.txt.journal", "lddata.txt", disk };

    std::size_t recordsOnDisk() const { return parseJournal(disk.synced).records.size(); }
};

TEST_F(JournalFileTest, RecordsReachTheDiskAtTheHandOverAndOnlyThen)
{
    ASSERT_TRUE(journal.startAfresh(base));
    EXPECT_EQ(recordsOnDisk(), 1u);
    EXPECT_EQ(disk.syncs, 1);

    journal.append({ 2, JournalSelected { 0 } });
    journal.append({ 3, JournalStamped { "12/20/26 14:05:09" } });
    EXPECT_EQ(recordsOnDisk(), 1u);
    EXPECT_EQ(disk.written, disk.synced);

    ASSERT_TRUE(journal.handOver());
    EXPECT_EQ(recordsOnDisk(), 3u);
    EXPECT_EQ(disk.syncs, 2);
    EXPECT_EQ(journal.pendingBytes(), 0u);

    // Nothing taken: nothing written, no sync.
    ASSERT_TRUE(journal.handOver());
    EXPECT_EQ(disk.syncs, 2);
}

TEST_F(JournalFileTest, AFailedHandOverIsDoneAgainWithoutTheBytesItLeftBehind)
{
    ASSERT_TRUE(journal.startAfresh(base));
    journal.append({ 2, JournalSelected { 0 } });
    disk.writesToFail = 1;
    EXPECT_FALSE(journal.handOver());
    EXPECT_EQ(parseJournal(disk.written).records.size(), 1u); // a torn record, dropped when read

    journal.append({ 3, JournalSelected { 1 } });
    disk.failSync = true;
    EXPECT_FALSE(journal.handOver());
    disk.failSync = false;

    ASSERT_TRUE(journal.handOver());
    const JournalContent content = parseJournal(disk.synced);
    ASSERT_EQ(content.records.size(), 3u);
    EXPECT_EQ(content.records[1].change, JournalChange(JournalSelected { 0 }));
    EXPECT_EQ(content.records[2].change, JournalChange(JournalSelected { 1 }));
    EXPECT_EQ(content.wholeBytes(), disk.synced.size());
}

// A base far larger than the records the journal keeps while the disk refuses them: a write that fails keeps it
// for the next hand-over, however large it is.
TEST_F(JournalFileTest, ALargeBaseIsKeptUntilTheDiskTakesIt)
{
    const TextInPieces state(std::string(std::size_t { 6 } << 20, 'x'));
    std::string headingAndBase(journalHeading);
    appendJournalRecord(headingAndBase, JournalBaseWithState { 1, "", state });
    const std::string expected = headingAndBase;
    ASSERT_TRUE(journal.startAfresh(std::move(headingAndBase)));
    EXPECT_EQ(disk.syncs, 0) << "handed to the disk at the next hand-over";
    disk.writesToFail = 1;
    EXPECT_FALSE(journal.handOver());
    EXPECT_TRUE(journal.isTaking());
    journal.append({ 2, JournalSelected { -1 } });
    ASSERT_TRUE(journal.handOver());
    EXPECT_EQ(disk.synced, expected + journalRecordText({ 2, JournalSelected { -1 } }));
    EXPECT_EQ(journal.pendingBytes(), 0u);
}

TEST_F(JournalFileTest, AFileThatCannotBeOpenedTakesNothingAndSaysNothing)
{
    disk.refuseOpen = true;
    EXPECT_FALSE(journal.startAfresh(base));
    EXPECT_FALSE(journal.isTaking());
    journal.append({ 2, JournalSelected { 0 } });
    EXPECT_EQ(journal.pendingBytes(), 0u);
    EXPECT_FALSE(journal.handOver());
    EXPECT_EQ(disk.opens, 1); // not tried again until the journal begins anew

    disk.refuseOpen = false;
    EXPECT_TRUE(journal.startAfresh(base));
    EXPECT_EQ(recordsOnDisk(), 1u);
}

TEST_F(JournalFileTest, ResumingCutsOffWhatFollowsTheRecordsReplayed)
{
    ASSERT_TRUE(journal.startAfresh(base));
    journal.append({ 2, JournalSelected { 0 } });
    ASSERT_TRUE(journal.handOver());
    const std::size_t whole = disk.synced.size();
    disk.written += journalRecordText({ 3, JournalSelected { 1 } }).substr(0, 10);
    disk.synced = disk.written;
    journal.close(); // the run that wrote it has ended

    Journal next { "lddata.txt.journal", "lddata.txt", disk };
    ASSERT_TRUE(next.resume(whole));
    next.append({ 4, JournalStamped { "" } });
    ASSERT_TRUE(next.handOver());
    const JournalContent content = parseJournal(disk.synced);
    ASSERT_EQ(content.records.size(), 3u);
    EXPECT_EQ(content.records[2].change, JournalChange(JournalStamped { "" }));
}

// A save or a reload begins the journal anew in the file the journal holds open.
TEST_F(JournalFileTest, BeginningAnewOrResumingReopensTheFileTheJournalHolds)
{
    ASSERT_TRUE(journal.startAfresh(base));
    journal.append({ 2, JournalSelected { 0 } });
    ASSERT_TRUE(journal.handOver());
    const std::size_t whole = disk.synced.size();

    ASSERT_TRUE(journal.startAfresh(base));
    EXPECT_TRUE(journal.isTaking());
    EXPECT_EQ(recordsOnDisk(), 1u);

    journal.append({ 3, JournalSelected { 1 } });
    ASSERT_TRUE(journal.handOver());
    ASSERT_TRUE(journal.resume(whole));
    journal.append({ 4, JournalSelected { 0 } });
    ASSERT_TRUE(journal.handOver());
    EXPECT_EQ(recordsOnDisk(), 3u);
    EXPECT_EQ(disk.openFiles, 1);
}

// The journal handed to the disk on the writing thread: what reaches the disk, in what order, after a failure.
class JournalWriterTest : public JournalFileTest
{
protected:
    JournalWriter writer { journal };
};

TEST_F(JournalWriterTest, RecordsHandedOverReachTheDiskInOrderOnTheWritingThread)
{
    ASSERT_TRUE(writer.startAfresh(base));
    int taken = 0;
    writer.setWhenTaken([&] { ++taken; });
    for (int i = 0; i < 50; ++i) {
        writer.append({ 2 + i, JournalSelected { i } });
        if (i % 7 == 0)
            writer.handOver();
    }
    EXPECT_EQ(taken, 8) << "told once for each record taken into an empty buffer";
    ASSERT_TRUE(writer.handOverAndWait());
    const JournalContent content = parseJournal(disk.synced);
    ASSERT_EQ(content.records.size(), 51u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(content.records[static_cast<std::size_t>(i) + 1].change, JournalChange(JournalSelected { i }));
    EXPECT_EQ(content.wholeBytes(), disk.synced.size());
}

// A journal begun anew holds its base in the file at once, for whoever looks, while its sync waits for the writing
// thread, which syncs it before the records after it: the thread that begins waits for no sync of the disk.
TEST_F(JournalWriterTest, ABeginningIsInTheFileAtOnceAndSyncedOnTheWritingThread)
{
    ASSERT_TRUE(writer.startAfresh(base));
    EXPECT_EQ(parseJournal(disk.written).records.size(), 1u);
    writer.append({ 2, JournalSelected { 0 } });
    ASSERT_TRUE(writer.handOverAndWait());
    EXPECT_EQ(recordsOnDisk(), 2u);
    EXPECT_EQ(disk.written, disk.synced);
    ASSERT_FALSE(disk.syncThreads.empty());
    for (const std::thread::id thread : disk.syncThreads)
        EXPECT_NE(thread, std::this_thread::get_id());
}

TEST_F(JournalWriterTest, AFailedWriteIsTriedAgainAndBeginningAnewDropsWhatWasNotWritten)
{
    ASSERT_TRUE(writer.startAfresh(base));
    // The disk refuses every write until told otherwise: where the writing thread takes the base's sync and the
    // record in one go, the wait's own hand-over tries once more, which must fail as well.
    disk.writesToFail = 1000;
    writer.append({ 2, JournalSelected { 0 } });
    EXPECT_FALSE(writer.handOverAndWait());
    disk.writesToFail = 0;
    writer.append({ 3, JournalSelected { 1 } });
    ASSERT_TRUE(writer.handOverAndWait());
    const JournalContent content = parseJournal(disk.synced);
    ASSERT_EQ(content.records.size(), 3u);
    EXPECT_EQ(content.wholeBytes(), disk.synced.size());

    disk.failSync = true;
    writer.append({ 4, JournalSelected { 2 } });
    EXPECT_FALSE(writer.handOverAndWait());
    disk.failSync = false;
    ASSERT_TRUE(writer.startAfresh(base));
    EXPECT_TRUE(writer.handOverAndWait());
    EXPECT_EQ(recordsOnDisk(), 1u);
}

TEST_F(JournalWriterTest, ABaseThatCarriesTheStateGoesToTheDiskOnTheWritingThreadBeforeTheRecordsAfterIt)
{
    const std::string state = taskLine + "\r\n0\r\n\r\n";
    const TextInPieces pieces(state);
    ASSERT_TRUE(writer.startAfresh(JournalBaseWithState { 1, std::string(16, 'f'), pieces }));
    writer.append({ 2, JournalSelected { -1 } });
    ASSERT_TRUE(writer.handOverAndWait());
    EXPECT_NE(disk.writtenBy, std::this_thread::get_id());
    const JournalContent content = parseJournal(disk.synced);
    ASSERT_EQ(content.records.size(), 2u);
    EXPECT_EQ(std::get<JournalBase>(content.records[0].change).stateText, state);
    EXPECT_EQ(content.wholeBytes(), disk.synced.size());

    // A file that cannot be made takes neither the base nor what follows.
    writer.close();
    disk.refuseOpen = true;
    EXPECT_FALSE(writer.startAfresh(JournalBaseWithState { 3, "", pieces }));
    EXPECT_FALSE(writer.isTaking());
    writer.append({ 4, JournalSelected { -1 } });
    EXPECT_FALSE(writer.handOverAndWait());
}

// On a real disk, by the back end of the system: a journal begins anew and goes on in the file it holds open.
TEST(RealJournalReopenTest, BeginsAnewAndResumesInTheFileItHoldsOpen)
{
    const test::TempDir dir;
    const fs::path path = dir / "lddata.txt.journal";
    test::TempDir::write(dir / "lddata.txt", "-1\r\n\r\n");
    const JournalRecord base { 1, JournalBase { "", std::string(16, 's') } };
    Journal journal { path, dir / "lddata.txt", realJournalDisk() };
    ASSERT_TRUE(journal.startAfresh(base));
    journal.append({ 2, JournalSelected { 0 } });
    ASSERT_TRUE(journal.handOver());
    const std::size_t whole = parseJournal(test::TempDir::read(path)).wholeBytes();

    ASSERT_TRUE(journal.startAfresh(base));
    EXPECT_EQ(parseJournal(test::TempDir::read(path)).records.size(), 1u);
    journal.append({ 3, JournalSelected { 1 } });
    ASSERT_TRUE(journal.handOver());
    ASSERT_TRUE(journal.resume(whole));
    journal.append({ 4, JournalSelected { 0 } });
    ASSERT_TRUE(journal.handOver());
    EXPECT_EQ(parseJournal(test::TempDir::read(path)).records.size(), 3u);

    journal.remove(realFileSystem());
    EXPECT_FALSE(fs::exists(path));
}

#ifndef _WIN32
// On a real disk, by the POSIX back end (links, FIFOs and rights as POSIX has them).
class RealJournalTest : public testing::Test
{
protected:
    test::TempDir dir;
    fs::path path = dir / "lddata.txt.journal";
    fs::path dataFile = dir / "lddata.txt";
    JournalRecord base { 1, JournalBase { "", std::string(16, 's') } };
};

TEST_F(RealJournalTest, WritesAppendsAndGoesOnAfterATornRecord)
{
    test::TempDir::write(dataFile, "-1\r\n\r\n");
    ::chmod(dataFile.c_str(), 0600);
    Journal journal { path, dataFile, realJournalDisk() };
    ASSERT_TRUE(journal.startAfresh(base));
    journal.append({ 2, JournalAdded { 0, taskLine } });
    ASSERT_TRUE(journal.handOver());
    struct stat status
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u); // no more open than the data file

    const std::string onDisk = test::TempDir::read(path);
    const JournalContent content = parseJournal(onDisk);
    ASSERT_EQ(content.records.size(), 2u);
    test::TempDir::write(path, onDisk + journalRecordText({ 3, JournalSelected { 0 } }).substr(0, 12));

    journal.close();
    Journal next { path, dataFile, realJournalDisk() };
    ASSERT_TRUE(next.resume(content.wholeBytes()));
    next.append({ 4, JournalSelected { 0 } });
    ASSERT_TRUE(next.handOver());
    EXPECT_EQ(parseJournal(test::TempDir::read(path)).records.size(), 3u);

    next.remove(realFileSystem());
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(RealJournalTest, NeverWritesThroughALinkOrIntoAnythingButAFile)
{
    const fs::path elsewhere = dir / "elsewhere.txt";
    test::TempDir::write(elsewhere, "keep");
    fs::create_symlink(elsewhere, path);
    Journal linked { path, dataFile, realJournalDisk() };
    EXPECT_FALSE(linked.startAfresh(base));
    EXPECT_EQ(test::TempDir::read(elsewhere), "keep");
    EXPECT_FALSE(readJournal(path, realFileSystem()));
    fs::remove(path);

    // A FIFO is neither waited for nor written.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    Journal fifo { path, dataFile, realJournalDisk() };
    EXPECT_FALSE(fifo.startAfresh(base));
    EXPECT_FALSE(readJournal(path, realFileSystem()));
}

TEST_F(RealJournalTest, AFolderThatTakesNoNewFileRunsWithoutAJournal)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    Journal journal { path, dataFile, realJournalDisk() };
    EXPECT_FALSE(journal.startAfresh(base));
    journal.append({ 2, JournalSelected { 0 } });
    EXPECT_FALSE(journal.handOver());
    fs::permissions(dir.path(), fs::perms::owner_all);
}

TEST_F(RealJournalTest, LiesBesideTheFileTheDataFileNameStandsFor)
{
    const fs::path real = dir / "real";
    fs::create_directories(real);
    test::TempDir::write(real / "lddata.txt", "-1\r\n\r\n");
    fs::create_symlink(real / "lddata.txt", dataFile);
    EXPECT_EQ(journalPathFor(dataFile, realFileSystem()), real / "lddata.txt.journal");
}

TEST_F(RealJournalTest, AnUnmatchedJournalIsKeptAsideUnderAFreshNameAndFoundAsAKeptFile)
{
    test::TempDir::write(path, "first");
    EXPECT_EQ(keepUnmatchedJournal(path, "first", realFileSystem()), dir / "lddata.txt.journal.unmatched");
    EXPECT_FALSE(fs::exists(path));
    test::TempDir::write(path, "second");
    EXPECT_EQ(keepUnmatchedJournal(path, "second", realFileSystem()), dir / "lddata.txt.journal.unmatched.2");
    EXPECT_EQ(test::TempDir::read(dir / "lddata.txt.journal.unmatched"), "first");
    EXPECT_EQ(findKeptFiles({ dir.path() }, realFileSystem()),
        (std::vector<KeptFile> { { dir / "lddata.txt.journal.unmatched", KeptKind::UnmatchedJournal },
            { dir / "lddata.txt.journal.unmatched.2", KeptKind::UnmatchedJournal } }));
}

#endif // _WIN32

} // namespace
} // namespace ledora::storage
