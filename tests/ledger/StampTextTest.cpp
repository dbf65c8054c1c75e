// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/StampText.h"
#include "support/NamedRow.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ledora {

// Readable failure output for dates and times.
void PrintTo(const LocalDateTime &t, std::ostream *os)
{
    *os << t.year << '-' << t.month << '-' << t.day << ' ' << t.hour << ':' << t.minute << ':' << t.second << '.'
        << t.millisecond;
}

namespace {

// Whatever is not set here keeps its default; the tests below rely on the default day and month
// names being English.
RegionalSettings withPattern(std::string pattern, std::string timeSeparator = ":")
{
    RegionalSettings settings;
    settings.shortDateFormat = std::move(pattern);
    settings.timeSeparator = std::move(timeSeparator);
    return settings;
}

RegionalSettings enUS()
{
    return withPattern("M/d/yy");
}

RegionalSettings enGB()
{
    return withPattern("dd/MM/yyyy");
}

RegionalSettings deDE()
{
    RegionalSettings settings = withPattern("dd.MM.yy");
    settings.decimalSeparator = ",";
    // Day names start with Monday, month names with January.
    settings.dayNames = { "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag" };
    settings.shortDayNames = { "Mo", "Di", "Mi", "Do", "Fr", "Sa", "So" };
    settings.monthNames = { "Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
        "Oktober", "November", "Dezember" };
    // The dots belong to the names, and some names have none, so a reader must match the whole
    // name and cannot treat the dot as a separator.
    settings.shortMonthNames
        = { "Jan.", "Feb.", "März", "Apr.", "Mai", "Juni", "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez." };
    return settings;
}

// The dot separates both the date fields and the time fields, so only position tells them apart.
RegionalSettings fiFI()
{
    return withPattern("d.M.yyyy", ".");
}

RegionalSettings jaJP()
{
    return withPattern("yyyy/MM/dd");
}

RegionalSettings cLocale()
{
    return withPattern("d MMM yyyy");
}

// Names with letters outside ASCII, needed to show which letters fold their case when read.
RegionalSettings frFR()
{
    RegionalSettings settings = withPattern("d MMM yyyy");
    settings.shortMonthNames
        = { "janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc." };
    return settings;
}

// With the time left out this is midnight, which formatStamp writes as the date alone.
LocalDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0)
{
    return { year, month, day, hour, minute, second, millisecond };
}

// The expected text is compared byte for byte, so blanks, leading zeros and literals all matter.
struct FormatCase : test::NamedRow
{
    RegionalSettings settings;
    LocalDateTime local;
    std::string expected;
};

class FormatStampTest : public testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatStampTest, WritesExactText)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(formatStamp(c.local, c.settings), c.expected);
}

// Milliseconds are cut, not rounded: 9 seconds and 999 milliseconds give "09". The time is left
// out for the whole first second of a day, so 00:00:00.999 shows only the date, while 00:00:01
// shows " 00:00:01". One letter writes a number without padding and two letters pad it, so 5
// January is "05/01" under dd/MM. A single y writes the full year, but yy writes 2000 as "00".
INSTANTIATE_TEST_SUITE_P(Locales, FormatStampTest,
    testing::Values(FormatCase { "enUS", enUS(), at(2026, 12, 20, 14, 5, 9), "12/20/26 14:05:09" },
        FormatCase { "enUSSingleDigits", enUS(), at(2024, 2, 9, 9, 3, 7), "2/9/24 09:03:07" },
        FormatCase { "enUSCenturyYear", enUS(), at(2000, 1, 3, 12, 0, 0), "1/3/00 12:00:00" },
        FormatCase { "enGB", enGB(), at(2026, 1, 5, 23, 59, 59), "05/01/2026 23:59:59" },
        FormatCase { "deDEMidnight", deDE(), at(2026, 12, 20), "20.12.26" },
        FormatCase { "deDEDottedTime", withPattern("dd.MM.yy", "."), at(2026, 12, 20, 14, 5, 9), "20.12.26 14.05.09" },
        FormatCase { "fiFIFractionCut", fiFI(), at(2026, 5, 14, 14, 5, 9, 999), "14.5.2026 14.05.09" },
        FormatCase { "jaJP", jaJP(), at(1999, 12, 31, 23, 59, 59), "1999/12/31 23:59:59" },
        FormatCase { "C", cLocale(), at(2026, 12, 20, 14, 5, 9), "20 Dec 2026 14:05:09" },
        FormatCase { "CFirstSecondOfDay", cLocale(), at(2026, 5, 1, 0, 0, 0, 999), "1 May 2026" },
        FormatCase { "COneSecondPastMidnight", cLocale(), at(2026, 5, 1, 0, 0, 1), "1 May 2026 00:00:01" },
        FormatCase { "koKRBlanksAndDots", withPattern("yy. M. d."), at(2026, 2, 3, 4, 5, 6), "26. 2. 3. 04:05:06" },
        FormatCase {
            "bgBGQuotedText", withPattern("d.MM.yy 'г'."), at(2026, 12, 20, 14, 5, 9), "20.12.26 г. 14:05:09" },
        FormatCase { "zhCNNonAsciiLiterals", withPattern("yyyy年M月d日"), at(2026, 3, 7), "2026年3月7日" },
        FormatCase { "quotedLettersAndDoubledQuotes", withPattern("'day' d 'of' M ''yy 'it''s'"), at(2026, 3, 7),
            "day 7 of 3 '26 it's" },
        FormatCase { "unclosedQuoteRunsToEnd", withPattern("d/M/yyyy 'd M y"), at(2026, 3, 7), "7/3/2026 d M y" },
        FormatCase {
            "monthAndDayNames", withPattern("dddd, d MMMM yyyy"), at(2026, 12, 20), "Sunday, 20 December 2026" },
        FormatCase { "shortDayName", withPattern("ddd d.M.yyyy"), at(2024, 2, 29), "Thu 29.2.2024" },
        FormatCase { "singleYearLetterIsFullYear", withPattern("d/M/y"), at(2026, 3, 7), "7/3/2026" },
        FormatCase { "germanMonthName",
            [] {
                // The short format is replaced after the German names are set, so MMMM takes
                // "März" from the full month names.
                RegionalSettings settings = deDE();
                settings.shortDateFormat = "d. MMMM yyyy";
                return settings;
            }(),
            at(2026, 3, 1), "1. März 2026" },
        FormatCase { "longTimeSeparator", withPattern("yyyy-MM-dd", " h "), at(2026, 12, 20, 14, 5, 9),
            "2026-12-20 14 h 05 h 09" }),
    test::rowName);

TEST(StampTextTest, FormatsTimeAndDateApart)
{
    const LocalDateTime t = at(2026, 12, 20, 7, 8, 9, 640);
    EXPECT_EQ(formatTime(t, enGB()), "07:08:09");
    // Unlike formatStamp, formatTime writes midnight out.
    EXPECT_EQ(formatTime(at(2026, 12, 20), enGB()), "00:00:00");
    // The separator may be longer than one character, and the date pattern plays no part in the
    // time.
    EXPECT_EQ(formatTime(t, withPattern("d", "::")), "07::08::09");
    EXPECT_EQ(formatDate(t, enGB()), "20/12/2026");
    EXPECT_EQ(formatDate(t, deDE()), "20.12.26");
}

// The dates include a leap day and the last second of a year, where the time of day must not push
// the weekday on: 31 December 1999 stays a Friday.
TEST(StampTextTest, WeekdayNameIsFullNameMondayFirst)
{
    const struct
    {
        LocalDateTime date;
        const char *english;
        const char *german;
    } cases[] = {
        { at(2000, 1, 3), "Monday", "Montag" },
        { at(1970, 1, 1), "Thursday", "Donnerstag" },
        { at(2024, 2, 29), "Thursday", "Donnerstag" },
        { at(1999, 12, 31, 23, 59, 59), "Friday", "Freitag" },
        { at(2026, 12, 19), "Saturday", "Samstag" },
        { at(2026, 12, 20), "Sunday", "Sonntag" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(weekdayName(c.date, enGB()), c.english);
        EXPECT_EQ(weekdayName(c.date, deDE()), c.german);
    }
}

// Writing and then reading must return the same moment for each pattern, so a change to the writer
// needs its counterpart in the reader. The patterns cover literals in quotes and outside ASCII,
// separators shared by date and time, names, and fields with nothing between them.
TEST(StampTextTest, EveryPatternReadsBackWhatItWrites)
{
    const struct
    {
        const char *name;
        RegionalSettings settings;
    } patterns[] = {
        { "enUS", enUS() },
        { "enGB", enGB() },
        { "deDE", deDE() },
        { "fiFI", fiFI() },
        { "jaJP", jaJP() },
        { "C", cLocale() },
        { "frFR", frFR() },
        { "koKR", withPattern("yy. M. d.") },
        { "bgBG", withPattern("d.MM.yy 'г'.") },
        { "zhTW", withPattern("yyyy/M/d") },
        { "heIL", withPattern("d\u200F/M\u200F/yyyy") },
        { "nds", withPattern("d.MM.yy", ".") },
        { "frCA", withPattern("yyyy-MM-dd", " h ") },
        { "longMonthNames", withPattern("d MMMM yyyy") },
        { "germanMonthNames",
            [] {
                RegionalSettings settings = deDE();
                settings.shortDateFormat = "d. MMM yyyy";
                return settings;
            }() },
        { "dayNames", withPattern("dddd, ddd dd/MM/yy") },
        { "noSeparators", withPattern("yyyyMMdd") },
        { "quotedLetters", withPattern("'d' d 'M' M 'y' yyyy ''") },
    };
    // The moments have no milliseconds, which the text would lose. Their years lie within fifty
    // years of the reference year 2026, so patterns with yy find the right century again: "99"
    // returns as 1999 and "30" as 2030.
    const LocalDateTime moments[] = {
        at(2026, 12, 20),
        at(2026, 12, 20, 23, 59, 59),
        at(2026, 1, 5, 0, 0, 1),
        at(2024, 2, 29, 12, 30, 0),
        at(1999, 12, 31, 23, 59, 59),
        at(2000, 1, 1),
        at(2026, 5, 9, 9, 5, 5),
        at(2030, 11, 11, 10, 0, 0),
    };
    for (const auto &p : patterns) {
        for (const LocalDateTime &moment : moments) {
            const std::string text = formatStamp(moment, p.settings);
            // The trace carries the text as well, which tells whether a failure comes from writing
            // or from reading.
            SCOPED_TRACE(std::string(p.name) + ": " + text);
            EXPECT_EQ(parseStamp(text, p.settings, 2026), moment);
        }
    }
}

// The 734 milliseconds vanish in the text, so what is read back is exact midnight and not the
// original moment. A midnight written out by hand gives the same result.
TEST(StampTextTest, FirstSecondOfDayIsDateAloneAndReadsAsMidnight)
{
    const RegionalSettings settings = fiFI();
    const std::string text = formatStamp(at(2026, 3, 29, 0, 0, 0, 734), settings);
    EXPECT_EQ(text, "29.3.2026");
    EXPECT_EQ(parseStamp(text, settings, 2026), at(2026, 3, 29));
    EXPECT_EQ(parseStamp("29.3.2026 00.00.00", settings, 2026), at(2026, 3, 29));
}

TEST(StampTextTest, DottedTimeSeparator)
{
    const RegionalSettings settings = withPattern("dd.MM.yy", ".");
    const std::string text = formatStamp(at(2026, 12, 20, 14, 5, 9), settings);
    EXPECT_EQ(text, "20.12.26 14.05.09");
    EXPECT_EQ(parseStamp(text, settings, 2026), at(2026, 12, 20, 14, 5, 9));
    // With a dot as separator a colon is not accepted in its place.
    EXPECT_EQ(parseStamp("20.12.26 14:05:09", settings, 2026), std::nullopt);
}

// The two digits stand for the year with that ending which is nearest to the reference year. In
// 2026, "75" is 2075, 49 years ahead, because 1975 is 51 years back; "76" is equally far from 1976
// and 2076, and the tie goes to the past. The reference years 1999, 2000 and 2050 check the same
// rule across a change of century.
TEST(StampTextTest, TwoDigitYearReadsAsNearestYear)
{
    const struct
    {
        const char *text;
        int referenceYear;
        int year;
    } cases[] = {
        { "1/2/26", 2026, 2026 },
        { "1/2/76", 2026, 1976 }, // fifty years either way: the past
        { "1/2/75", 2026, 2075 },
        { "1/2/77", 2026, 1977 },
        { "1/2/99", 2026, 1999 },
        { "1/2/00", 2026, 2000 },
        { "1/2/00", 2050, 2000 },
        { "1/2/99", 2050, 2099 },
        { "1/2/48", 1999, 2048 },
        { "1/2/49", 1999, 1949 },
        { "1/2/50", 2000, 1950 },
        { "1/2/51", 2000, 1951 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.referenceYear));
        // enUS puts the month first, so "1/2" is 2 January.
        EXPECT_EQ(parseStamp(c.text, enUS(), c.referenceYear), at(c.year, 1, 2));
    }
}

// Padding is optional when reading a day, month or time field, even where the pattern has two
// letters: "5/1/2026 4:5:6" fits dd/MM/yyyy. The number of year digits is not so free.
TEST(StampTextTest, ReadsOneOrTwoDigitFieldsAndNamesInAnyAsciiCase)
{
    EXPECT_EQ(parseStamp("5/1/2026 4:5:6", enGB(), 2026), at(2026, 1, 5, 4, 5, 6));
    EXPECT_EQ(parseStamp("05.01.26 04:05:06", fiFI(), 2026), std::nullopt); // four-digit year expected
    EXPECT_EQ(parseStamp("05.01.2026 04.05.06", fiFI(), 2026), at(2026, 1, 5, 4, 5, 6));
    EXPECT_EQ(parseStamp("20 dec 2026", cLocale(), 2026), at(2026, 12, 20));
    EXPECT_EQ(parseStamp("20 DEC 2026 23:59:59", cLocale(), 2026), at(2026, 12, 20, 23, 59, 59));
    // Only ASCII letters fold: "É" and "é" are different letters here.
    EXPECT_EQ(parseStamp("20 DéC. 2026", frFR(), 2026), at(2026, 12, 20));
    EXPECT_EQ(parseStamp("20 DÉC. 2026", frFR(), 2026), std::nullopt);
    // A day name is read, whichever day it names.
    EXPECT_EQ(parseStamp("monday, 20 December 2026", withPattern("dddd, d MMMM yyyy"), 2026), at(2026, 12, 20));
    // The day name is not checked against the date, but it must still be one of the known names.
    EXPECT_EQ(parseStamp("Someday, 20 December 2026", withPattern("dddd, d MMMM yyyy"), 2026), std::nullopt);
}

TEST(StampTextTest, FieldThatOccursTwiceMustAgree)
{
    // The second d is in parentheses, which are literals, so both must be read as days and
    // compared.
    const RegionalSettings settings = withPattern("d/M/yyyy (d)");
    EXPECT_EQ(parseStamp("7/3/2026 (7)", settings, 2026), at(2026, 3, 7));
    EXPECT_EQ(parseStamp("7/3/2026 (8)", settings, 2026), std::nullopt);
}

// Does not derive from test::NamedRow, unlike the rows for formatting, and has a PrintTo of its
// own for failure output.
struct HandWrittenCase
{
    const char *name;
    RegionalSettings settings;
    std::string text;
    LocalDateTime moment;
};

// Without this overload GoogleTest would print the row as raw bytes.
void PrintTo(const HandWrittenCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class HandWrittenStampTest : public testing::TestWithParam<HandWrittenCase>
{
};

// Read as the regional date and time conversion reads a date and time; written in full form.
TEST_P(HandWrittenStampTest, ReadsAsTheRegionalConversionDoes)
{
    const HandWrittenCase &c = GetParam();
    EXPECT_EQ(parseStamp(c.text, c.settings, 2026), c.moment);
}

// Blanks may surround the text, and more than one may stand before the time. Seconds may be
// missing and count as 0, so " 3/10/26   9:05  " is 10 March 2026, 09:05:00. The time separator is
// still the one from the settings, as the dotted row shows.
INSTANTIATE_TEST_SUITE_P(Texts, HandWrittenStampTest,
    testing::Values(HandWrittenCase { "blanksAround", enGB(), "  20/12/2026 14:05:09 ", at(2026, 12, 20, 14, 5, 9) },
        HandWrittenCase { "blankBeforeDate", enGB(), " 20/12/2026", at(2026, 12, 20) },
        HandWrittenCase { "blankAfterDate", enGB(), "20/12/2026 ", at(2026, 12, 20) },
        HandWrittenCase { "twoBlanksBeforeTime", enGB(), "20/12/2026  14:05:09", at(2026, 12, 20, 14, 5, 9) },
        HandWrittenCase { "withoutSeconds", enUS(), "3/10/26 14:05", at(2026, 3, 10, 14, 5) },
        HandWrittenCase { "withoutSecondsBlanksAround", enUS(), " 3/10/26   9:05  ", at(2026, 3, 10, 9, 5) },
        HandWrittenCase { "dottedWithoutSeconds", fiFI(), "20.12.2026 14.05", at(2026, 12, 20, 14, 5) },
        HandWrittenCase { "oneDigitFields", enGB(), "20/12/2026 4:5:6", at(2026, 12, 20, 4, 5, 6) },
        HandWrittenCase { "namedMonth", cLocale(), " 20 Dec 2026  14:05 ", at(2026, 12, 20, 14, 5) }),
    test::rowName);

TEST(StampTextTest, AHandWrittenMomentIsWrittenBackInFullForm)
{
    const auto moment = parseStamp(" 3/10/26 14:05 ", enUS(), 2026);
    // The moment is dereferenced below, so a failed reading has to end the test here.
    ASSERT_TRUE(moment);
    // The surrounding blanks are gone and the missing seconds appear as "00".
    EXPECT_EQ(formatStamp(*moment, enUS()), "3/10/26 14:05:00");
}

struct RejectCase
{
    const char *name;
    RegionalSettings settings;
    std::string text;
};

void PrintTo(const RejectCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class ParseStampRejectTest : public testing::TestWithParam<RejectCase>
{
};

// Refusal is an empty optional; nothing is corrected, so 30 February does not become a day in
// March.
TEST_P(ParseStampRejectTest, GivesNothing)
{
    const RejectCase &c = GetParam();
    EXPECT_EQ(parseStamp(c.text, c.settings, 2026), std::nullopt);
}

// Each row breaks one rule of an otherwise plausible text. Tabs do not count as blanks, and a time
// needs at least hour and minute, with no separator left over. A year must have exactly as many
// digits as its pattern asks for: four for yyyy, two for yy. 1900 was no leap year, being
// divisible by 100 but not by 400. Literals are required too, even the final dot of "yy. M. d.".
INSTANTIATE_TEST_SUITE_P(Texts, ParseStampRejectTest,
    testing::Values(RejectCase { "empty", enGB(), "" }, RejectCase { "blankOnly", enGB(), " " },
        RejectCase { "garbage", enGB(), "garbage" }, RejectCase { "otherSpacing", enGB(), "20/12/2026\t14:05:09" },
        RejectCase { "tabAround", enGB(), "\t20/12/2026 14:05:09" },
        RejectCase { "noBlankBeforeTime", enGB(), "20/12/202614:05:09" },
        RejectCase { "hourAlone", enGB(), "20/12/2026 14" },
        RejectCase { "separatorWithoutSeconds", enGB(), "20/12/2026 14:05:" },
        RejectCase { "blankInsideTime", enGB(), "20/12/2026 14: 05" },
        RejectCase { "hour24", enGB(), "20/12/2026 24:00:00" },
        RejectCase { "minute60", enGB(), "20/12/2026 14:60:00" },
        RejectCase { "second60", enGB(), "20/12/2026 14:05:60" },
        RejectCase { "threeDigitHour", enGB(), "20/12/2026 014:05:09" },
        RejectCase { "negativeHour", enGB(), "20/12/2026 -1:05:09" },
        RejectCase { "trailingCharacter", enGB(), "20/12/2026 14:05:09x" },
        RejectCase { "wrongTimeSeparator", enGB(), "20/12/2026 14.05.09" },
        RejectCase { "february30", enGB(), "30/02/2026" }, RejectCase { "february29NoLeapYear", enGB(), "29/02/2026" },
        RejectCase { "february29Of1900", enGB(), "29/02/1900" },
        RejectCase { "april31", enGB(), "31/04/2026 10:00:00" }, RejectCase { "day0", enGB(), "00/12/2026" },
        RejectCase { "month13", enGB(), "20/13/2026" }, RejectCase { "threeDigitDay", enGB(), "020/12/2026" },
        RejectCase { "plusSign", enGB(), "+1/12/2026" }, RejectCase { "twoDigitYearForFour", enGB(), "20/12/26" },
        RejectCase { "fiveDigitYear", enGB(), "20/12/20260" },
        RejectCase { "wrongDateSeparator", enGB(), "20-12-2026" },
        RejectCase { "isoForm", enGB(), "2026-12-20T14:05:09" },
        RejectCase { "fourDigitYearForTwo", enUS(), "12/20/2026" },
        RejectCase { "oneDigitYearForTwo", enUS(), "12/20/6" },
        RejectCase { "unknownMonthName", cLocale(), "20 Foo 2026" },
        RejectCase { "monthNumberForName", cLocale(), "20 12 2026" },
        RejectCase { "missingQuotedText", withPattern("d.MM.yy 'г'."), "20.12.26 14:05:09" },
        RejectCase { "koreanWithoutFinalDot", withPattern("yy. M. d."), "26. 12. 20 14:05:09" }),
    test::rowName);

} // namespace
} // namespace ledora
