// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/DatePattern.h"
#include "support/NamedRow.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ledora {

// Checks how a date pattern is split into runs of field letters and literal texts. The helpers
// build expected parts, and equality and printing are defined for the part type so that whole
// vectors can be compared and shown on failure. Both stand outside the unnamed namespace, in the
// namespace of the type, where GoogleTest finds them by argument-dependent lookup.
bool operator==(const PatternPart &a, const PatternPart &b)
{
    return a.letter == b.letter && a.length == b.length && a.text == b.text;
}

void PrintTo(const PatternPart &part, std::ostream *out)
{
    if (part.letter == 0)
        *out << "literal \"" << part.text << '"';
    else
        *out << part.length << " x " << part.letter;
}

namespace {

PatternPart field(char letter, std::size_t length)
{
    return { letter, length, {} };
}

// A literal has letter 0 and length 0; only its text counts, which is also how PrintTo tells it
// from a field.
PatternPart literal(const char *text)
{
    return { 0, 0, text };
}

struct SplitCase : test::NamedRow
{
    const char *pattern;
    std::vector<PatternPart> parts;
};

class SplitPattern : public testing::TestWithParam<SplitCase>
{
};

// The date letters; the time separator reads the same rules with "hHm".
TEST_P(SplitPattern, GivesRunsOfFieldLettersAndLiteralsWithQuotesResolved)
{
    EXPECT_EQ(splitPattern(GetParam().pattern, "dMy"), GetParam().parts);
}

// Neighbouring literal pieces merge into one part: in "d 'de' MMMM" the blanks and the quoted
// letters become " de ". Two quotes stand for one, inside quotes or outside. A lone quote at the
// end still yields a literal, with empty text.
INSTANTIATE_TEST_SUITE_P(Patterns, SplitPattern,
    testing::Values(SplitCase { "Empty", "", {} },
        SplitCase { "ShortUs", "M/d/yy", { field('M', 1), literal("/"), field('d', 1), literal("/"), field('y', 2) } },
        SplitCase { "LongRunsStayWhole", "ddddd.MMMMMM", { field('d', 5), literal("."), field('M', 6) } },
        SplitCase { "OtherLettersAreLiteral", "dd hh", { field('d', 2), literal(" hh") } },
        SplitCase { "QuotedLettersAreLiteral", "d 'de' MMMM", { field('d', 1), literal(" de "), field('M', 4) } },
        SplitCase { "DoubledQuoteOutsideQuotes", "d''M", { field('d', 1), literal("'"), field('M', 1) } },
        SplitCase { "DoubledQuoteInsideQuotes", "d'o''clock'M", { field('d', 1), literal("o'clock"), field('M', 1) } },
        SplitCase { "UnclosedQuoteRunsToTheEnd", "yyyy'. d M", { field('y', 4), literal(". d M") } },
        SplitCase { "EmptyQuotedTextAtTheEnd", "d'", { field('d', 1), literal("") } },
        SplitCase { "Utf8Literal", "d\xC2\xB7M", { field('d', 1), literal("\xC2\xB7"), field('M', 1) } }),
    test::rowName);

} // namespace
} // namespace ledora
