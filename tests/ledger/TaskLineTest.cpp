// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/TaskLine.h"

#include "ledger/Characters.h"
#include "support/NamedRow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

namespace ledora {
namespace {

// Checks the text form of a task: a line of fixed columns holding number, description, minutes and
// hours. MakeListItem builds such a line, paddedListItem fills it up with blanks, and the Get
// functions read the fields back from it. The tests compare exact texts and also send lines
// through reading and rebuilding, which must give the same line. withTimes replaces the times of a
// padded line, and withTimesInto does so from a raw item into a string used again, so the first
// serves as the measure for the second.
std::string blanks(std::size_t count)
{
    return std::string(count, ' ');
}

// The columns are one blank, 6 for the number, one blank, 38 for the description, two blanks, 4
// for the minutes, two blanks and 5 for the hours, 59 in all. Texts stand to the left of their
// field, times to the right.
TEST(MakeListItem, BuildsTheFixedColumns)
{
    const std::string line = MakeListItem("42", "Filing", "75", "1.25");
    EXPECT_EQ(line, " 42    " + blanks(1) + "Filing" + blanks(32) + "  " + "  75" + "  " + " 1.25");
    EXPECT_EQ(line.size(), taskLineWidth);
}

struct BuildCase : test::NamedRow
{
    std::string number;
    std::string description;
    std::string minutes;
    std::string hours;
    std::string expected;
};

class BuildLine : public testing::TestWithParam<BuildCase>
{
};

TEST_P(BuildLine, CutsTextsToTheirFieldsAndKeepsNumbersWhole)
{
    const auto &row = GetParam();
    EXPECT_EQ(MakeListItem(row.number, row.description, row.minutes, row.hours), row.expected);
}

// Number and description are cut at 6 and 38 characters, but a time is never shortened: 12345
// takes five places and pushes the hours one to the right. The literal around \x84 is split
// because a hex escape takes in all hex digits after it, and the 1 would become part of it.
INSTANTIATE_TEST_SUITE_P(Lines, BuildLine,
    testing::Values(
        BuildCase { "LongNumberKeepsSix", "1234567", "", "0", "0.00", " 123456 " + blanks(38) + "     0   0.00" },
        BuildCase { "LongDescriptionKeeps38", "1", std::string(40, 'd'), "0", "0.00",
            " 1      " + std::string(38, 'd') + "     0   0.00" },
        BuildCase { "LeadingBlankStays", " 7", "x", "0", "0.00", "  7     x" + blanks(37) + "     0   0.00" },
        BuildCase { "WideMinutesGrowTheLine", "42", "Filing", "12345", "205.75",
            " 42     Filing" + blanks(32) + "  12345  205.75" },
        BuildCase { "NegativeBeyondTheField", "1", "", "-1000", "-16.67", " 1      " + blanks(38) + "  -1000  -16.67" },
        BuildCase { "MultibyteCountsAsOne",
            "\xC3\x84"
            "1",
            "Caf\xC3\xA9", "5", "0.08",
            " \xC3\x84"
            "1     Caf\xC3\xA9"
                + blanks(34) + "     5   0.08" }),
    test::rowName);

// Seven characters of three bytes each are cut to six, or 18 bytes. The line then has 59
// characters but 71 bytes, so the width is checked with characterCount and not with size().
TEST(MakeListItem, NeverCutsInsideACharacter)
{
    const std::string line = MakeListItem(
        "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", "", "0", "0.00");
    EXPECT_EQ(characterCount(line), taskLineWidth);
    EXPECT_EQ(
        GetTaskNum(paddedListItem(line)), "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
}

struct ControlCase : test::NamedRow
{
    std::string number;
    std::string description;
    std::string minutes;
    std::string hours;
    std::string expected;
};

class BuildLineWithControls : public testing::TestWithParam<ControlCase>
{
};

// No caller can split a line or put a control character into it: each becomes a blank.
TEST_P(BuildLineWithControls, TurnsEachControlCharacterIntoABlank)
{
    const auto &row = GetParam();
    const std::string line = MakeListItem(row.number, row.description, row.minutes, row.hours);
    EXPECT_EQ(line, row.expected);
    // Without the cast, bytes from 0x80 up are negative where char is signed and would count as
    // control characters.
    EXPECT_EQ(std::count_if(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }), 0);
}

// Replacement is one for one, so \r\n leaves two blanks and the columns keep their places. The
// range ends at 0x1F: 0x7F in the hours stays as it is. The tab before 75 becomes a blank within
// the field of four.
INSTANTIATE_TEST_SUITE_P(Lines, BuildLineWithControls,
    testing::Values(ControlCase { "LineBreakInDescription", "42", "Filing\r\nnext", "75", "1.25",
                        MakeListItem("42", "Filing  next", "75", "1.25") },
        ControlCase { "LoneLineFeedInNumber", "4\n2", "", "0", "0.00", MakeListItem("4 2", "", "0", "0.00") },
        ControlCase { "TabAndEscape", "1", "a\tb\x1B", "0", "0.00", MakeListItem("1", "a b ", "0", "0.00") },
        ControlCase { "UnitSeparatorIsTheLastControl", "1\x1F",
            "a\x1F"
            "b",
            "0", "0.00", MakeListItem("1 ", "a b", "0", "0.00") },
        ControlCase {
            "ControlsInTheTimes", "1", "x", "\t75", "1.25\x7F", " 1      x" + blanks(37) + "    75  1.25\x7F" }),
    test::rowName);

// The readers differ in trimming: minutes come back without blanks, the other three fields at full
// width.
TEST(FieldReaders, ReadFullWidthFieldsOfAPaddedLine)
{
    const std::string line = paddedListItem(MakeListItem("42", "Filing", "75", "1.25"));
    EXPECT_EQ(characterCount(line), listItemWidth);
    EXPECT_EQ(GetTaskNum(line), "42    ");
    EXPECT_EQ(GetTaskName(line), "Filing" + blanks(32));
    EXPECT_EQ(GetMinutes(line), "75");
    EXPECT_EQ(GetHours(line), " 1.25");
}

TEST(FieldReaders, ReadAShortHandEditedLineAsFilledWithBlanks)
{
    const std::string line = paddedListItem(" 42");
    EXPECT_EQ(GetTaskNum(line), "42    ");
    EXPECT_EQ(GetTaskName(line), blanks(38));
    EXPECT_EQ(GetMinutes(line), "");
    EXPECT_EQ(GetHours(line), blanks(5));
}

struct ColumnsCase : test::NamedRow
{
    std::string line;
    std::string minutes;
    std::string hours;
};

class FieldsInTheirColumns : public testing::TestWithParam<ColumnsCase>
{
};

// A line whose columns hold the fields is read by its columns, whatever stands after them;
// only a value that runs on past its field, as the build writes one, is read as a whole word.
TEST_P(FieldsInTheirColumns, AreReadByColumnUnlessAValueRunsOnPastItsField)
{
    const auto &row = GetParam();
    // Both forms must read alike, so callers may pass a line with or without its padding.
    for (const std::string &line : { row.line, paddedListItem(row.line) }) {
        SCOPED_TRACE(line.size() > row.line.size() ? "padded" : "raw");
        EXPECT_EQ(GetMinutes(line), row.minutes);
        EXPECT_EQ(GetHours(line), row.hours);
    }
}

// In the fixed columns a note after the hours is ignored, and digits in the description must not
// pass for times. Once a value has grown, the columns after it shift: with 12345 minutes the hours
// start one place later and still read as " 1.25". In GrownHoursEmptyMinutes the 7 that ends the
// description must not be taken as the minutes.
INSTANTIATE_TEST_SUITE_P(Lines, FieldsInTheirColumns,
    testing::Values(
        ColumnsCase { "NoteAfterColumn59", MakeListItem("42", "Filing", "75", "1.25") + "    note", "75", " 1.25" },
        ColumnsCase { "NoteOfSeveralWords", MakeListItem("42", "Filing", "75", "1.25") + " paid 3 2", "75", " 1.25" },
        ColumnsCase { "NoteAfterFourDigitMinutesAndBlankHours", MakeListItem("1", "x", "9999", "") + "   note", "9999",
            blanks(5) },
        ColumnsCase { "NoteAfterFullFields", MakeListItem("1", "x", "9999", "99.99") + " 12 34", "9999", "99.99" },
        ColumnsCase { "NoteAfterBlankFields", " 42     Filing" + blanks(45) + "  later", "", blanks(5) },
        ColumnsCase { "DigitsInTheDescription", MakeListItem("1", "Sprint 12  34  56", "", ""), "", blanks(5) },
        ColumnsCase { "GrownMinutesBlankHours", MakeListItem("1", "x", "12345", ""), "12345", blanks(5) },
        ColumnsCase { "GrownMinutesShortHours", MakeListItem("1", "x", "12345", "1.25"), "12345", " 1.25" },
        ColumnsCase { "GrownHoursEmptyMinutes", MakeListItem("1", "a b 7", "", "100.00"), "", "100.00" },
        ColumnsCase { "GrownHoursWithANote", MakeListItem("1", "x", "6000", "100.00") + "  note", "6000", "100.00" }),
    test::rowName);

TEST(FieldReaders, AGrownLineWithBlankHoursReadsBackWhole)
{
    const std::string line = MakeListItem("1", "x", "12345", "");
    const std::string padded = paddedListItem(line);
    EXPECT_EQ(MakeListItem(GetTaskNum(padded), GetTaskName(padded), GetMinutes(padded), GetHours(padded)), line);
}

struct RoundTripCase : test::NamedRow
{
    std::string number;
    std::string description;
    std::string minutes;
    std::string hours;
};

class FieldRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

TEST_P(FieldRoundTrip, ReadingAndRebuildingGivesTheSameLine)
{
    const auto &row = GetParam();
    const std::string line = MakeListItem(row.number, row.description, row.minutes, row.hours);
    const std::string padded = paddedListItem(line);
    EXPECT_EQ(GetMinutes(padded), row.minutes);
    // Past the leading blanks exactly the given hours must remain: " 1.25" has its first digit at
    // 1, which is 5 - 4, and a grown 205.75 at 0, which is 6 - 6.
    EXPECT_EQ(GetHours(padded).find_first_not_of(' '), GetHours(padded).size() - row.hours.size());
    EXPECT_EQ(MakeListItem(GetTaskNum(padded), GetTaskName(padded), GetMinutes(padded), GetHours(padded)), line);
}

// The rows test field widths and not arithmetic: 9999 with 99.99 and -999 with -9.99 just fill
// both fields, though neither pair is the same time. The bytes of Cp1252Description are not valid
// UTF-8 and must still come back unchanged.
INSTANTIATE_TEST_SUITE_P(Lines, FieldRoundTrip,
    testing::Values(RoundTripCase { "Standard", "42", "Filing", "75", "1.25" },
        RoundTripCase { "Zero", "A100", "Design review", "0", "0.00" },
        RoundTripCase { "MaxFitting", "1", "x", "9999", "99.99" },
        RoundTripCase { "MinFitting", "1", "x", "-999", "-9.99" },
        RoundTripCase { "WideMinutes", "1", "x", "12345", "205.75" },
        RoundTripCase { "WideHoursOnly", "1", "x", "6000", "100.00" },
        RoundTripCase { "WideNegative", "1", "x", "-1000", "-16.67" },
        RoundTripCase { "Huge", "1", std::string(38, 'z'), "922337203685477580", "15372286728091293.00" },
        RoundTripCase { "DescriptionWithDigits", "1", "Sprint 12  34", "5", "0.08" },
        RoundTripCase { "Cp1252Description", "1", "Caf\xE9 \x80", "5", "0.08" }),
    test::rowName);

// Takes a padded line but returns one at its built width, without the padding.
TEST(WithTimes, KeepsNumberAndDescriptionAndPutsTheNewTimesInTheirFields)
{
    const std::string line = paddedListItem(MakeListItem("42", "Filing", "75", "1.25"));
    EXPECT_EQ(withTimes(line, "90", "1.50"), MakeListItem("42", "Filing", "90", "1.50"));
    // A grown line (minutes wider than their field) shrinks back once its times fit again.
    const std::string grown = paddedListItem(MakeListItem("7", "Long run", "123456", "2057.60"));
    EXPECT_EQ(withTimes(grown, "0", "0.00"), MakeListItem("7", "Long run", "0", "0.00"));
}

// The rebuild of a raw item into room used again makes what the field readers and the build make, for every
// item: the standard ones take a way of their own, hand-edited and non-ASCII ones the readers'.
struct WithTimesIntoCase : test::NamedRow
{
    std::string item;
    std::string minutes;
    std::string hours;
};

class WithTimesInto : public testing::TestWithParam<WithTimesIntoCase>
{
};

TEST_P(WithTimesInto, MakesWhatTheReadersAndTheBuildMake)
{
    const WithTimesIntoCase &row = GetParam();
    // Room that held a longer line before.
    std::string line(200, 'x');
    // The 200 characters already in the string are longer than the result, so anything not
    // overwritten or cut off would show up in the comparison.
    withTimesInto(row.item, row.minutes, row.hours, line);
    EXPECT_EQ(line, withTimes(paddedListItem(row.item), row.minutes, row.hours));
}

// The rows gather round the column limits. The description ends after 1 + 6 + 1 + 38 = 46
// characters, so one item stops just there, one has a two-byte character lying across byte 46, and
// one has such a character right behind it. Others put text where the blanks belong, or hold
// control characters, stray bytes or grown times.
INSTANTIATE_TEST_SUITE_P(Items, WithTimesInto,
    testing::Values(WithTimesIntoCase { "Standard", MakeListItem("42", "Filing", "75", "1.25"), "0", "0.00" },
        WithTimesIntoCase { "NewTimes", MakeListItem("42", "Filing", "75", "1.25"), "-999", "-9.99" },
        WithTimesIntoCase { "Empty", "", "0", "0.00" }, WithTimesIntoCase { "BlankAndNumber", " 7", "0", "0.00" },
        WithTimesIntoCase { "EndsInTheDescription", " 7      Half a descr", "0", "0.00" },
        WithTimesIntoCase { "EndsAtTheDescriptionsEnd", std::string(46, 'd'), "0", "0.00" },
        WithTimesIntoCase { "NoLeadOrSeparator", "X1234567Description without blanks", "0", "0.00" },
        WithTimesIntoCase { "ControlCharacters", "\t42\x01\x02\x03\x04\x05\x06Tab\there\x1F", "0", "0.00" },
        WithTimesIntoCase { "Delete", " 42\x7F   " + std::string(1, ' ') + "Rub\x7Fout", "0", "0.00" },
        WithTimesIntoCase { "GrownMinutes", MakeListItem("7", "Long run", "123456", "2057.60"), "0", "0.00" },
        WithTimesIntoCase { "HandNote", MakeListItem("7", "Noted", "5", "0.08") + "  a note by hand", "0", "0.00" },
        WithTimesIntoCase {
            "Utf8Description", MakeListItem("1", "Caf\xC3\xA9 \xE2\x82\xAC", "5", "0.08"), "0", "0.00" },
        WithTimesIntoCase { "Utf8Number",
            MakeListItem("\xC3\x84"
                         "1",
                "Plain", "5", "0.08"),
            "0", "0.00" },
        WithTimesIntoCase {
            "Utf8AcrossTheDescriptionsEnd", std::string(45, 'a') + "\xC3\xA9" + "     5   0.08", "0", "0.00" },
        WithTimesIntoCase { "Utf8AfterTheDescription", std::string(46, 'a') + "\xC3\xA9", "0", "0.00" },
        WithTimesIntoCase { "Cp1252Description", MakeListItem("1", "Caf\xE9 \x80", "5", "0.08"), "0", "0.00" },
        WithTimesIntoCase { "Utf8Hours", MakeListItem("1", "x", "5", "0.08"), "5",
            "0\xD9\xAB"
            "08" },
        WithTimesIntoCase { "WideTimes", MakeListItem("1", "x", "5", "0.08"), "12345", "205.75" },
        WithTimesIntoCase { "ControlInTimes", MakeListItem("1", "x", "5", "0.08"), "\t5", "0.08\r" }),
    test::rowName);

TEST(WithTimesIntoRandom, MakesWhatTheReadersAndTheBuildMake)
{
    // Items of every length up to past the hours, of bytes that stand for each kind of character.
    const std::string pieces[] = { " ", "a", "Z", "7", "\t", "\x7F", "\xC3\xA9", "\xE2\x82\xAC", "\xE9", "\x80", "~" };
    // The fixed seed makes a failing run repeatable with the same standard library.
    std::mt19937 random(19);
    // Kept outside the loop so that each round writes over the result of the one before.
    std::string line;
    for (int round = 0; round < 20000; ++round) {
        std::string item;
        const auto length = std::uniform_int_distribution<std::size_t>(0, 80)(random);
        // Mostly ASCII, as real lines are, so that both ways are taken often.
        const bool ascii = random() % 2 == 0;
        // The length counts bytes, and the last piece may overshoot it by up to two. Index 4
        // limits the ASCII rounds to the first five pieces: a blank, two letters, a digit and a
        // tab.
        while (item.size() < length)
            item += pieces[std::uniform_int_distribution<std::size_t>(0, ascii ? 4 : std::size(pieces) - 1)(random)];
        SCOPED_TRACE(testing::PrintToString(item));
        withTimesInto(item, "0", "0.00", line);
        // ASSERT ends the test at the first difference, and the trace above prints the item that
        // caused it.
        ASSERT_EQ(line, withTimes(paddedListItem(item), "0", "0.00"));
    }
}

} // namespace
} // namespace ledora
