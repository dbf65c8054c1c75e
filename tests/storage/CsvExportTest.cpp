// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/CsvExport.h"
#include "support/TestCollations.h"

#include "ledger/TaskLine.h"
#include "support/NamedRow.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ledora::storage {
namespace {

using test::ByteCollation;

// Turns a task list into CSV rows and compares them text for text, then checks the dated file name
// and the bytes that reach the disk. A fixture test fills the list through tasks() and reads it
// back with csvRows, whose element 0 is the header and whose later elements follow the list. The
// parameterised suite runs one list line per case against one set of export characters. The last
// two tests need no list, so they stand outside the fixture.
class CsvExportTest : public testing::Test
{
protected:
    void tasks(std::vector<std::string> lines) { list.replaceAll(std::move(lines), -1); }

    // Must stay declared before the list, which is constructed from it.
    ByteCollation collation;
    TaskList list { collation };
};

TEST_F(CsvExportTest, AnEmptyListGivesTheHeaderAlone)
{
    const auto rows = csvRows(list, {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], R"("PROJNUM","PROJNAME","MINUTES","HOURS")");
    // Quoted names of 9, 10, 9 and 7 characters plus three commas make 38, so no line end belongs
    // to the row.
    EXPECT_EQ(rows[0].size(), 38u);
}

struct RowCase : test::NamedRow
{
    // Delimiter, decimal sign and quote, in that order; {} leaves the defaults, which are comma,
    // point and double quote.
    ExportCharacters characters;
    std::string line;
    std::string row;
};

class ExportRow : public CsvExportTest, public testing::WithParamInterface<RowCase>
{
};

TEST_P(ExportRow, TrimsTheFieldsAndShapesThemByTheExportCharacters)
{
    tasks({ GetParam().line });
    // Index 1 skips the header, and at() throws if the row is missing instead of reading past the
    // end.
    EXPECT_EQ(csvRows(list, GetParam().characters).at(1), GetParam().row);
}

// A quote of two blanks is trimmed to nothing, while a blank delimiter is kept. Only the first
// point of the hours is replaced, so 1.2.3 with a comma becomes 1,2.3.
INSTANTIATE_TEST_SUITE_P(Rows, ExportRow,
    testing::Values(RowCase { "Defaults", {}, MakeListItem("A100", "Design review", "90", "1.50"),
                        R"("A100","Design review","90","1.50")" },
        RowCase { "SemicolonCommaNoQuote", { ";", ",", "" }, MakeListItem("A100", "Design review", "90", "1.50"),
            "A100;Design review;90;1,50" },
        RowCase { "BlankQuoteIsTrimmedAway", { ",", ".", "  " }, MakeListItem("7", "x", "5", "0.08"), "7,x,5,0.08" },
        RowCase {
            "BlankDelimiterStays", { " ", ".", "\"" }, MakeListItem("7", "x", "5", "0.08"), R"("7" "x" "5" "0.08")" },
        RowCase { "EmptyDecimal", { ",", "", "" }, MakeListItem("7", "x", "90", "1.50"), "7,x,90,150" },
        RowCase { "OnlyTheFirstPointTurns", { ";", ",", "" }, MakeListItem("7", "x", "90", "1.2.3"), "7;x;90;1,2.3" },
        RowCase { "HoursWithoutPoint", { ",", ";", "" }, MakeListItem("7", "x", "90", "1,50"), "7,x,90,1,50" },
        RowCase { "QuoteInsideIsDoubled", {}, MakeListItem("7", "Review \"beta\" build", "5", "0.08"),
            R"("7","Review ""beta"" build","5","0.08")" },
        RowCase { "DelimiterInsideABareFieldStays", { ",", ".", "" }, MakeListItem("7", "a, b", "5", "0.08"),
            "7,a, b,5,0.08" },
        RowCase {
            "InnerBlanksStay", {}, MakeListItem(" 7", "  two  words", "5", "0.08"), R"("7","two  words","5","0.08")" },
        RowCase { "BeyondTheFields", {}, MakeListItem("7", "x", "12345", "205.75"), R"("7","x","12345","205.75")" },
        RowCase { "NegativeBeyondTheFields", { ";", ",", "" }, MakeListItem("7", "x", "-1000", "-16.67"),
            "7;x;-1000;-16,67" },
        RowCase { "EightBitBytesUnchanged", { ";", ",", "" }, MakeListItem("7", "Caf\xE9", "5", "0.08"),
            "7;Caf\xE9;5;0,08" }),
    test::rowName);

TEST_F(CsvExportTest, RowsFollowTheListOrder)
{
    tasks({ MakeListItem("1", "a", "1", "0.02"), MakeListItem("2", "b", "2", "0.03") });
    // The new number 9 stays at index 0, ahead of 2, so an export that sorted the rows itself
    // would fail here.
    list.replace(0, MakeListItem("9", "a", "1", "0.02"));
    EXPECT_THAT(csvRows(list, { ",", ".", "" }),
        testing::ElementsAre("PROJNUM,PROJNAME,MINUTES,HOURS", "9,a,1,0.02", "2,b,2,0.03"));
}

TEST(DefaultExportName, IsTheYearAndTwoDigitMonthAndDay)
{
    EXPECT_EQ(defaultExportName({ 2026, 7, 9 }), "20260709.csv");
    EXPECT_EQ(defaultExportName({ 2026, 12, 20 }), "20261220.csv");
    // The year is not padded: 999 gives a name of seven digits.
    EXPECT_EQ(defaultExportName({ 999, 1, 1 }), "9990101.csv");
}

TEST(WriteCsvFile, EndsEveryRowWithCrLfAndReplacesAnExistingFile)
{
    test::TempDir dir;
    // Longer than the six bytes written next, so a tail left over from the old file would show.
    test::TempDir::write(dir / "out.csv", "old content that is longer");
    writeCsvFile(dir / "out.csv", { "a", "b" }, realFileSystem());
    EXPECT_EQ(test::TempDir::read(dir / "out.csv"), "a\r\nb\r\n");
}

} // namespace
} // namespace ledora::storage
