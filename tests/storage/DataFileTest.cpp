// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/DataFile.h"
#include "support/TestCollations.h"

#include "ledger/Failure.h"
#include "ledger/TaskLine.h"
#include "storage/JournalReplay.h"
#include "storage/TextFile.h"
#include "support/FakeClock.h"
#include "support/ForwardingFileSystem.h"
#include "support/NamedRow.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>

namespace ledora::storage {
namespace {

using test::ByteCollation;

class DataFileTest : public testing::Test
{
protected:
    std::string task(const char *number, const char *minutes = "0")
    {
        return MakeListItem(number, "", minutes, "0.00");
    }

    test::TempDir dir;
    test::FakeClock clock { test::FakeClock::at(2026, 12, 20, 9, 0, 0) };
    RegionalSettings settings;
    ByteCollation collation;
    TaskClock ledger { clock, settings, collation };
};

TEST_F(DataFileTest, AnEmptyListWithTheClockStoppedIsSixBytes)
{
    EXPECT_EQ(dataFileText(ledger), "-1\r\n\r\n");
}

TEST_F(DataFileTest, HoldsTheLinesTheIndexAndTheStamp)
{
    ledger.list().replaceAll({ task("1"), task("2") }, 1);
    ledger.setStamp("12/20/26 08:59:00");
    EXPECT_EQ(dataFileText(ledger), task("1") + "\r\n" + task("2") + "\r\n1\r\n12/20/26 08:59:00\r\n");
}

// A long list goes to the disk in pieces, a line longer than a piece as one piece of its own, and together they
// are the text whole; a failed piece is the last one offered. A list of many lines has its pieces made on a
// thread of their own while the ones before are written, in pieces of up to 1 MiB, which must change nothing
// of this; so must making them as they are taken, as the print of a state does.
TEST_F(DataFileTest, ALongListIsWrittenInPiecesThatMakeTheWholeText)
{
    struct Case
    {
        const char *name;
        int lines;
        std::size_t largestPiece;
        DataFileText::Making making = DataFileText::Making::Alongside;
        bool everyShortLength = false; // lines of 0 to 40 bytes rather than task lines, copied word by word
    };
    const Case cases[] = {
        { "made as written", 3000, 64 * 1024 },
        { "made alongside the write", 40000, 1024 * 1024 },
        { "many lines made as taken", 40000, 64 * 1024, DataFileText::Making::AsTaken },
        { "lines of every short length, alongside", 150000, 1024 * 1024, DataFileText::Making::Alongside, true },
        { "lines of every short length, as taken", 20000, 64 * 1024, DataFileText::Making::AsTaken, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        for (int i = 0; i < c.lines; ++i) {
            if (c.everyShortLength) {
                std::string line = std::to_string(100000 + i) + std::string(40, static_cast<char>('a' + i % 26));
                lines.push_back(line.substr(0, static_cast<std::size_t>(i % 41)));
            } else {
                lines.push_back(task(std::to_string(100000 + i).c_str()));
            }
        }
        lines.insert(lines.begin() + c.lines / 2, " " + std::string(2 * 1024 * 1024, 'x'));
        ledger.list().replaceAll(lines, 7);
        ledger.setStamp("12/20/26 08:59:00");
        std::string expected;
        for (const std::string_view line : ledger.list().lines())
            expected.append(line).append("\r\n");
        // Where the sort moved the selected line, the index follows it.
        expected += std::to_string(ledger.list().selection()) + "\r\n12/20/26 08:59:00\r\n";

        std::vector<std::string> pieces;
        ASSERT_TRUE(DataFileText(ledger, c.making).writeTo([&](std::string_view piece) {
            pieces.emplace_back(piece);
            return true;
        }));
        std::string whole;
        int longPieces = 0;
        for (const std::string &piece : pieces) {
            whole += piece;
            if (piece.size() > c.largestPiece)
                ++longPieces;
        }
        EXPECT_EQ(whole, expected);
        EXPECT_EQ(dataFileText(ledger), expected);
        EXPECT_EQ(longPieces, 1) << "only the long line stands alone";
        EXPECT_GT(pieces.size(), 4U);

        for (const std::size_t failing : { std::size_t { 1 }, std::size_t { 3 }, pieces.size() }) {
            std::size_t offered = 0;
            EXPECT_FALSE(DataFileText(ledger, c.making).writeTo([&offered, failing](std::string_view) {
                return ++offered < failing;
            }));
            EXPECT_EQ(offered, failing) << "no piece after a failed one";
        }
    }
}

// Reading the file apart from the clock (as the start does on a thread of its own) and taking it afterwards
// leaves the clock as the load does, with the same failure and what was taken before it.
TEST_F(DataFileTest, AFileReadAheadIsTakenAsTheLoadTakesIt)
{
    struct Case
    {
        const char *name;
        std::optional<std::string> file; // nothing: no file
    };
    const Case cases[] = {
        { "no file", std::nullopt },
        { "empty", "" },
        { "stamp only", "12/20/26 08:59:00\r\n" },
        { "index not a number", task("1") + "\r\nx\r\n12/20/26 08:59:00\r\n" },
        { "out of order, the active line follows",
            task("3") + "\r\n" + task("1") + "\r\n" + task("2") + "\r\n0\r\n\r\n" },
        { "index outside the list", task("1") + "\r\n7\r\n\r\n" },
        { "in order", task("1") + "\r\n" + task("2") + "\r\n1\r\n12/20/26 08:59:00\r\n" },
        { "minutes that do not read", task("1", "12") + "\r\n" + task("2", "x") + "\r\n-1\r\n\r\n" },
    };
    const auto outcome = [](TaskClock &clock, const std::function<void()> &load) {
        std::string result;
        try {
            load();
            result = "loaded";
        } catch (const Failure &failure) {
            result = failure.what();
        }
        result += " | " + dataFileText(clock) + " | ";
        try {
            const TaskClock::Totals totals = clock.UpdateTotals();
            result += totals.minutes + " " + totals.hours;
        } catch (const Failure &failure) {
            result += failure.what();
        }
        return result;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "lddata.txt";
        std::filesystem::remove(path);
        if (c.file)
            test::TempDir::write(path, *c.file);
        TaskClock loaded { clock, settings, collation };
        loaded.setStamp("before");
        const std::string expected
            = outcome(loaded, [&] { takeDataFileLines(readTextLines(path, realFileSystem()), loaded); });
        TaskClock readAhead { clock, settings, collation };
        readAhead.setStamp("before");
        DataFileContent content = readDataFile(path, realFileSystem(), collation);
        EXPECT_EQ(content.onDisk.differs(c.file ? std::optional<std::string_view>(*c.file) : std::nullopt), false);
        EXPECT_EQ(outcome(readAhead, [&] { takeDataFile(std::move(content), readAhead); }), expected);
    }
}

// The print a read makes of the state its content leaves, for a journal's base, is the print of the state a clock has
// once it took that content, whatever the file's form; a read whose load fails makes none. A file as a save writes it
// is the text of the state it leaves: the two prints are one.
// A file of many lines has the collation make ready what ordering its lines takes, told about as many lines as it
// holds, on another thread while the file is read, and done before the first comparison; a file of few lines does
// not, however long they are.
TEST_F(DataFileTest, ALargeFileHasItsCollationMadeReadyBesideTheRead)
{
    class Preparing final : public Collation
    {
    public:
        int compare(std::string_view a, std::string_view b) const override
        {
            EXPECT_TRUE(prepared.load() || !readyFirst) << "a comparison before the collation was ready";
            return a.compare(b);
        }
        void prepareFor(std::size_t lines) const override
        {
            EXPECT_NE(std::this_thread::get_id(), reader);
            preparedFor = lines;
            prepared = true;
        }
        std::thread::id reader = std::this_thread::get_id();
        bool readyFirst = false;
        mutable std::atomic<std::size_t> preparedFor { 0 };
        mutable std::atomic<bool> prepared { false };
    };
    for (const auto &[tasks, description] :
        { std::pair { std::size_t { 10 }, std::size_t { 0 } }, std::pair { std::size_t { 10 }, std::size_t { 100000 } },
            std::pair { std::size_t { 20000 }, std::size_t { 0 } } }) {
        SCOPED_TRACE(std::to_string(tasks) + " tasks of " + std::to_string(description) + " more bytes");
        std::string file;
        for (std::size_t i = 0; i < tasks; ++i)
            file += (description > 0 ? std::to_string(100000 + i) + std::string(description, 'x')
                                     : MakeListItem(std::to_string(100000 + i), "", "0", "0.00"))
                + "\r\n";
        file += "0\r\n\r\n";
        test::TempDir::write(dir / "lddata.txt", file);
        Preparing preparing;
        preparing.readyFirst = tasks > 10;
        const DataFileContent content = readDataFile(dir / "lddata.txt", realFileSystem(), preparing);
        ASSERT_FALSE(content.failure);
        EXPECT_EQ(content.lines.lines.size(), tasks);
        if (tasks > 10) {
            EXPECT_TRUE(preparing.prepared.load());
            EXPECT_GE(preparing.preparedFor.load(), tasks - tasks / 10);
            EXPECT_LE(preparing.preparedFor.load(), tasks + 2);
        } else {
            EXPECT_FALSE(preparing.prepared.load());
        }
    }
}

TEST_F(DataFileTest, TheStatePrintOfAReadIsThatOfTheStateTaken)
{
    std::string many;
    for (int i = 20000; i > 0; --i)
        many += task(std::to_string(i).c_str()) + "\r\n";
    // The first line fills the first read but its last byte: the CR that ends it is the last byte of that read.
    const std::string filling(64 * 1024 - 1, 'x');
    struct Case
    {
        const char *name;
        std::string file;
        bool asSaved = false;
    };
    const Case cases[] = {
        { "in order", task("1") + "\r\n" + task("2") + "\r\n1\r\n12/20/26 08:59:00\r\n", true },
        { "none active", task("1") + "\r\n-1\r\n\r\n", true },
        { "a line end split over two reads", filling + "\r\n0\r\n\r\n", true },
        { "a lone CR at the end of a read", filling + "\ry\r\n0\r\n\r\n" },
        { "out of order, the active line follows",
            task("3") + "\r\n" + task("1") + "\r\n" + task("2") + "\r\n0\r\n\r\n" },
        { "out of order, no line active", task("2") + "\r\n" + task("1") + "\r\n-1\r\n\r\n" },
        { "index outside the list", task("1") + "\r\n7\r\n\r\n" },
        { "index with a leading blank and a plus", task("1") + "\r\n +0\r\n\r\n" },
        { "index with a leading zero", task("1") + "\r\n" + task("2") + "\r\n01\r\n\r\n" },
        { "LF and lone CR line ends", task("2") + "\n" + task("1") + "\r1\n12/20/26 08:59:00" },
        { "LF line ends in order", task("1") + "\n" + task("2") + "\n1\n\n" },
        { "no line end after the stamp", task("1") + "\r\n0\r\n12/20/26 08:59:00" },
        { "a lone CR after the stamp", task("1") + "\r\n0\r\n12/20/26 08:59:00\r" },
        { "a NUL ends the text", task("1") + std::string("\r\n0\r\n\r\n\0", 8) + task("9") },
        { "byte-order mark", "\xEF\xBB\xBF" + task("1") + "\r\n-1\r\n\r\n" },
        { "the first bytes of a byte-order mark", "\xEF\xBB" + task("1") + "\r\n-1\r\n\r\n", true },
        { "a hand-written line", "  7 short\r\n0\r\n\r\n", true },
        { "no tasks", "-1\r\n\r\n", true },
        { "a long list out of order", many + "5\r\n12/20/26 08:59:00\r\n" },
        { "stamp only", "12/20/26 08:59:00\r\n" },
        { "index not a number", task("1") + "\r\nx\r\n\r\n" },
        { "empty", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "lddata.txt";
        test::TempDir::write(path, c.file);
        DataFileContent content = readDataFile(path, realFileSystem(), collation);
        const std::string print = content.statePrint;
        const std::string filePrint = content.onDisk.print();
        TaskClock taken { clock, settings, collation };
        bool loaded = true;
        try {
            takeDataFile(std::move(content), taken);
        } catch (const Failure &) {
            loaded = false;
        }
        if (loaded) {
            EXPECT_FALSE(print.empty());
            EXPECT_EQ(print, statePrint(taken));
            EXPECT_EQ(print == filePrint, c.asSaved);
        } else {
            EXPECT_TRUE(print.empty());
        }
    }
}

// A file system that tells a size far beyond any memory (a damaged file of many gigabytes, a size that a
// network share reports wrongly): the room is a hint only, and the lines that come are read.
TEST_F(DataFileTest, ASizeBeyondAllMemoryIsNoFailureOfItsOwn)
{
    class HugeSize final : public test::ForwardingFileSystem
    {
    public:
        bool readInto(const std::filesystem::path &path, Receiver &receiver) override
        {
            const auto content = readAll(path);
            if (!content)
                return false;
            receiver.expect(std::uintmax_t { 1 } << 60);
            receiver.take(*content);
            return true;
        }
    };
    const auto path = dir / "lddata.txt";
    test::TempDir::write(path, task("1") + "\r\n0\r\n\r\n");
    HugeSize fileSystem;
    DataFileContent content = readDataFile(path, fileSystem, collation);
    EXPECT_FALSE(content.failure) << content.failure->what();
    EXPECT_EQ(content.lines.lines.size(), 1u);
    EXPECT_EQ(readTextLines(path, fileSystem).size(), 3u);
}

TEST_F(DataFileTest, SavedFileReadsBackToTheSameState)
{
    ledger.list().replaceAll({ task("1"), MakeListItem("2", "Caf\xE9 \x80", "12345", "205.75") }, 1);
    ledger.setStamp("12/20/26 08:59:00");
    saveDataFile(dir / "lddata.txt", ledger, realFileSystem());

    TaskClock loaded(clock, settings, collation);
    takeDataFileLines(readTextLines(dir / "lddata.txt", realFileSystem()), loaded);
    EXPECT_EQ(loaded.list().lines(), ledger.list().lines());
    EXPECT_EQ(loaded.list().selection(), 1);
    EXPECT_EQ(loaded.stamp(), "12/20/26 08:59:00");
    EXPECT_EQ(loaded.list().GetAccrued(1), 12345);
}

// Editors on Windows put a byte-order mark first; the first task line keeps its fields in their columns,
// so rebuilding it shifts nothing, and the save writes no mark.
TEST_F(DataFileTest, AByteOrderMarkIsNoPartOfTheFirstTaskLine)
{
    test::TempDir::write(dir / "lddata.txt", "\xEF\xBB\xBF" + task("1", "75") + "\r\n" + task("2") + "\r\n0\r\n\r\n");
    takeDataFileLines(readTextLines(dir / "lddata.txt", realFileSystem()), ledger);
    EXPECT_THAT(ledger.list().lines(), testing::ElementsAre(task("1", "75"), task("2")));
    EXPECT_EQ(ledger.list().GetAccrued(0), 75);
    ledger.startSelectedTask();
    EXPECT_EQ(ledger.list().item(0), task("1", "75"));
    EXPECT_EQ(dataFileText(ledger).substr(0, 3), " 1 ");
}

TEST_F(DataFileTest, LinesOutOfOrderAreSortedAndTheIndexFollowsItsLine)
{
    takeDataFileLines({ task("3"), task("1"), task("2"), "0", "" }, ledger);
    EXPECT_EQ(ledger.list().lines(), (std::vector<std::string> { task("1"), task("2"), task("3") }));
    EXPECT_EQ(ledger.list().selection(), 2);
}

TEST_F(DataFileTest, AnIndexOutsideTheListSelectsNothing)
{
    takeDataFileLines({ task("1"), task("2"), task("3"), "5", "12/20/26 08:00:00" }, ledger);
    EXPECT_EQ(ledger.list().count(), 3u);
    EXPECT_EQ(ledger.list().selection(), -1);
    EXPECT_EQ(ledger.state(), TaskClock::State::Held);
}

TEST_F(DataFileTest, AnIndexWithALeadingBlankIsRead)
{
    takeDataFileLines({ task("1"), task("2"), task("3"), " 2", "" }, ledger);
    EXPECT_EQ(ledger.list().selection(), 2);
}

struct BadFileCase : test::NamedRow
{
    std::vector<std::string> lines;
    const char *message;
    const char *stampLeft;
};

class BadDataFile : public DataFileTest, public testing::WithParamInterface<BadFileCase>
{
};

TEST_P(BadDataFile, FailsAndKeepsWhatWasTakenBefore)
{
    ledger.list().replaceAll({ task("old") }, 0);
    ledger.setStamp("before");
    try {
        takeDataFileLines(GetParam().lines, ledger);
        FAIL();
    } catch (const Failure &failure) {
        EXPECT_STREQ(failure.what(), GetParam().message);
    }
    EXPECT_EQ(ledger.stamp(), GetParam().stampLeft);
    EXPECT_EQ(ledger.list().lines(), std::vector<std::string> { task("old") });
    EXPECT_EQ(ledger.list().selection(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, BadDataFile,
    testing::Values(BadFileCase { "NoLine", {}, "List index out of bounds (-1)", "before" },
        BadFileCase { "OneLine", { "12/20/26" }, "List index out of bounds (-1)", "12/20/26" },
        BadFileCase { "IndexNotAnInteger", { "x", "1a", "s" }, "'1a' is not a valid integer value", "s" },
        BadFileCase { "IndexWithTrailingBlank", { "2 ", "" }, "'2 ' is not a valid integer value", "" },
        BadFileCase { "EmptyIndexLine", { "", "" }, "'' is not a valid integer value", "" }),
    test::rowName);

TEST_F(DataFileTest, AFileInASingleByteCodePageSavesBackByteForByte)
{
    const std::string bytes = " 7      Caf\xE9 na\xEFve \x80" + std::string(26, ' ')
        + "     5   0.08\r\n"
          " 8      \xC4rger\xA0"
        + std::string(32, ' ') + "    12   0.20\r\n0\r\n12/20/26 08:00:00\r\n";
    test::TempDir::write(dir / "lddata.txt", bytes);
    takeDataFileLines(readTextLines(dir / "lddata.txt", realFileSystem()), ledger);
    saveDataFile(dir / "lddata.txt", ledger, realFileSystem());
    EXPECT_EQ(test::TempDir::read(dir / "lddata.txt"), bytes);
}

TEST_F(DataFileTest, TheRescueFileGoesToTheFirstFolderThatTakesIt)
{
    ledger.list().replaceAll({ task("1") }, 0);
    const auto written = saveRescueFile(ledger, { dir / "missing folder", dir.path() }, realFileSystem());
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, dir / "lddata.txt.unsaved");
    EXPECT_EQ(test::TempDir::read(*written), dataFileText(ledger));
    EXPECT_FALSE(saveRescueFile(ledger, { dir / "missing folder" }, realFileSystem()));
}

} // namespace
} // namespace ledora::storage
