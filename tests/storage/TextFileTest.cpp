// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/TextFile.h"

#include "ledger/Failure.h"
#include "ledger/TaskLine.h"
#include "support/NamedRow.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace ledora::storage {
namespace {

using testing::ElementsAre;

struct SplitCase : test::NamedRow
{
    std::string text;
    std::vector<std::string> lines;
};

class SplitLines : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitLines, EndsLinesAtCrLfLoneCrOrLoneLf)
{
    EXPECT_EQ(splitLines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Texts, SplitLines,
    testing::Values(SplitCase { "Empty", "", {} }, SplitCase { "CrLf", "a\r\nb\r\n", { "a", "b" } },
        SplitCase { "LoneLf", "a\nb\n", { "a", "b" } }, SplitCase { "LoneCr", "a\rb\r", { "a", "b" } },
        SplitCase { "LastLineWithoutEnd", "a\r\nb", { "a", "b" } },
        SplitCase { "LfThenCrIsTwoEnds", "a\n\rb", { "a", "", "b" } },
        SplitCase { "EmptyLastLineIsKept", "-1\r\n\r\n", { "-1", "" } },
        SplitCase { "NulEndsTheText", std::string("a\r\nb\0c\r\nd", 10), { "a", "b" } },
        SplitCase { "EightBitBytesStay", "Caf\xE9\r\n\x80\x81", { "Caf\xE9", "\x80\x81" } },
        SplitCase { "OnlyLineEnds", "\r\n\n\r", { "", "", "" } },
        SplitCase { "ByteOrderMarkIsNoPartOfTheFirstLine",
            "\xEF\xBB\xBF"
            "a\r\nb",
            { "a", "b" } },
        SplitCase { "ByteOrderMarkAlone", "\xEF\xBB\xBF", {} },
        SplitCase { "ByteOrderMarkThenLineEnd", "\xEF\xBB\xBF\r\n-1", { "", "-1" } },
        SplitCase { "OnlyTheFirstMarkGoes", "\xEF\xBB\xBF\xEF\xBB\xBFx", { "\xEF\xBB\xBFx" } },
        SplitCase { "AMarkAfterTheStartStays", "a\r\n\xEF\xBB\xBF", { "a", "\xEF\xBB\xBF" } },
        SplitCase { "TheStartOfAMarkOnly", "\xEF\xBB", { "\xEF\xBB" } },
        SplitCase { "AStartLikeAMark", "\xEF\xBBx\r\n", { "\xEF\xBBx" } }),
    test::rowName);

struct LineEndCase : test::NamedRow
{
    std::string end;
    // Whether the end reads as two: a line, then an empty one (LF CR).
    bool endsTwoLines;
};

class LineEndsAtEveryOffset : public testing::TestWithParam<LineEndCase>
{
};

// The line ends are looked for sixteen and eight bytes at a time: a line end at any place within those, of lines
// shorter and longer than them and of full task lines, ends its line there and leaves nothing of itself in it.
TEST_P(LineEndsAtEveryOffset, EndTheirLineWhereverTheyFallInAWord)
{
    std::vector<std::string> contents;
    for (std::size_t length = 1; length <= 33; ++length)
        contents.emplace_back(length, 'a');
    contents.push_back(MakeListItem("A100", "Design review", "90", "1.50"));
    for (const std::string &content : contents) {
        for (std::size_t offset = 0; offset < 16; ++offset) {
            SCOPED_TRACE("lines of " + std::to_string(content.size()) + " bytes, the first " + std::to_string(offset)
                + " longer");
            std::string text;
            std::vector<std::string> expected;
            for (int i = 0; i < 4; ++i) {
                const std::string line = i == 0 ? std::string(offset, 'b') + content : content;
                text += line + GetParam().end;
                expected.push_back(line);
                if (GetParam().endsTwoLines)
                    expected.emplace_back();
            }
            EXPECT_EQ(splitLines(text), expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, LineEndsAtEveryOffset,
    testing::Values(LineEndCase { "CrLf", "\r\n", false }, LineEndCase { "LoneCr", "\r", false },
        LineEndCase { "LoneLf", "\n", false }, LineEndCase { "LfCr", "\n\r", true }),
    test::rowName);

// A data file written with LF only, or without the last line's end, reads as the CR LF one does.
TEST(SplitDataFileLines, LfOnlyAndAMissingLastLineEndReadLikeCrLf)
{
    const std::string task = MakeListItem("1", "", "0", "0.00");
    const std::vector<std::string> expected { task, "0", "12/20/26 08:00:00" };
    EXPECT_EQ(splitLines(task + "\n0\n12/20/26 08:00:00\n"), expected);
    EXPECT_EQ(splitLines(task + "\r\n0\r\n12/20/26 08:00:00"), expected);
}

// A text handed over in pieces reads as the same text handed over whole, wherever the pieces are cut:
// inside the mark, between CR and LF, at a byte of value 0.
TEST(LineSplitter, ReadsTextInPiecesAsTheWholeText)
{
    const std::vector<std::string> texts
        = { "\xEF\xBB\xBFone\r\ntwo\r\n", "a\r\n\r\nb\rc\n\rd", "\xEF\xBBx\r", std::string("ab\r\ncd\0ef\r\n", 12),
              "\r\n\r\n", "\xEF", "x\ry\r\n", "\xEF\xBB\xBF", "one\r\ntwo\nthree\rfour\r\n\r\nfive long line\r\nsix" };
    for (const std::string &text : texts) {
        for (std::size_t size = 1; size <= text.size(); ++size) {
            // Told the text's size, or less (a file that grew after its size was taken).
            for (const std::size_t told : { text.size(), std::size_t { 1 } }) {
                SCOPED_TRACE(testing::PrintToString(text) + " in pieces of " + std::to_string(size) + ", told "
                    + std::to_string(told) + " bytes");
                LineSplitter splitter;
                splitter.expect(told);
                for (std::size_t at = 0; at < text.size(); at += size)
                    splitter.take(std::string_view(text).substr(at, size));
                EXPECT_EQ(splitter.finish(), splitLines(text));
                // Whether the text was its lines each ended by CR LF does not hang on the pieces either.
                LineSplitter whole;
                whole.take(text);
                whole.finish();
                EXPECT_EQ(splitter.endedByCrLfAlone(), whole.endedByCrLfAlone());
            }
        }
    }
}

// A text of many megabytes has its room's pages taken on a thread of their own while the lines are split into
// it: the lines are those of the text, and lines given up part-way leave nothing for the end.
TEST(LineSplitter, ALargeTextReadsWhileItsRoomIsTakenAhead)
{
    std::vector<std::string> lines;
    std::string text;
    for (int i = 0; text.size() < std::size_t { 12 } * 1024 * 1024; ++i) {
        lines.push_back(std::to_string(i) + std::string(static_cast<std::size_t>(40 + i % 37), 'a' + i % 26));
        text += lines.back() + "\r\n";
    }
    constexpr std::size_t piece = 64 * 1024;
    {
        LineSplitter splitter;
        splitter.expect(text.size());
        for (std::size_t at = 0; at < text.size(); at += piece)
            splitter.take(std::string_view(text).substr(at, piece));
        EXPECT_EQ(splitter.finish().toStrings(), lines);
    }
    {
        LineSplitter splitter;
        splitter.expect(text.size());
        splitter.take(std::string_view(text).substr(0, piece));
        splitter.drop();
        splitter.take(std::string_view(text).substr(piece, piece));
        EXPECT_TRUE(splitter.finish().empty());
    }
}

TEST(JoinLines, EndsEveryLineWithCrLf)
{
    EXPECT_EQ(joinLines({ "a", "", "b" }), "a\r\n\r\nb\r\n");
    EXPECT_EQ(joinLines({}), "");
}

TEST(ReadTextLines, FailsWithTheFileNameWhenItCannotBeOpened)
{
    test::TempDir dir;
    try {
        readTextLines(dir / "lddata.txt", realFileSystem());
        FAIL();
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.what(), "Cannot open file " + (dir / "lddata.txt").string());
    }
    EXPECT_THROW(readTextLines(dir.path(), realFileSystem()), Failure) << "a folder is no file";
}

TEST(ReadTextLines, NamesAFileBeyondAsciiInTheSystemsEightBitEncoding)
{
    test::TempDir dir;
    const std::filesystem::path path = dir.path() / std::filesystem::path(u"J\u00F6rg.txt");
#ifdef _WIN32
    // Windows names files in UTF-16; the message has the name in the system's code page.
    if (GetACP() != 1252)
        GTEST_SKIP() << "the expected bytes are those of code page 1252";
    const std::string name = "J\xF6rg.txt";
#else
    const std::string name = "J\xC3\xB6rg.txt";
#endif
    try {
        readTextLines(path, realFileSystem());
        FAIL();
    } catch (const Failure &failure) {
        const std::string message = failure.what();
        EXPECT_TRUE(message.ends_with(name)) << message;
        EXPECT_EQ(message, "Cannot open file " + pathText(path));
    }
}

TEST(ReadTextLines, ReadsTheWholeFile)
{
    test::TempDir dir;
    test::TempDir::write(dir / "f.txt", "one\r\ntwo\nthree");
    EXPECT_THAT(readTextLines(dir / "f.txt", realFileSystem()), ElementsAre("one", "two", "three"));
}

// A file larger than the pieces it is read in: a CR LF across the end of a piece, and a line of several
// pieces, the last one without a line end.
TEST(ReadTextLines, ReadsAFileOfManyPiecesAsItsWholeText)
{
    test::TempDir dir;
    std::string text;
    for (int i = 0; text.size() < 256 * 1024 - 1; ++i)
        text += "line " + std::to_string(i) + (i % 3 == 0 ? "\n" : "\r\n");
    text.resize(256 * 1024 - 1);
    text += "\r\n" + std::string(700 * 1024, 'x') + "\r" + std::string(1000, 'y');
    test::TempDir::write(dir / "f.txt", text);
    EXPECT_EQ(readTextLines(dir / "f.txt", realFileSystem()), splitLines(text));
}

} // namespace
} // namespace ledora::storage
