// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/Characters.h"
#include "ledger/Failure.h"
#include "support/NamedRow.h"

#include <gtest/gtest.h>

namespace ledora {
namespace {

// Pins down how text is counted, cut, filled, trimmed and read by characters instead of bytes. The
// rows of the parameterised test pair a text with its expected count, and the later tests apply
// the same idea of a character to justification, shortened values in messages, ranges and the last
// code point. Texts mix valid UTF-8 with bytes that are not, since both must be handled without
// failing.
struct WidthCase : test::NamedRow
{
    std::string text;
    std::size_t characters;
};

class CharacterCount : public testing::TestWithParam<WidthCase>
{
};

TEST_P(CharacterCount, CountsSequencesAndStrayBytesAsOneCharacterEach)
{
    EXPECT_EQ(characterCount(GetParam().text), GetParam().characters);
}

// A byte that belongs to no valid sequence counts by itself: "Caf\xE9 \x80" is C, a, f, \xE9, the
// blank and \x80, so 6, and the three bytes of an encoded surrogate give 3. The euro sign and the
// "5" are separate literals because a hex escape would otherwise take the digit as its own.
INSTANTIATE_TEST_SUITE_P(Texts, CharacterCount,
    testing::Values(WidthCase { "Ascii", "Filing", 6 }, WidthCase { "TwoByte", "Caf\xC3\xA9", 4 },
        WidthCase { "ThreeByte",
            "\xE2\x82\xAC"
            "5",
            2 },
        WidthCase { "FourByte", "\xF0\x9F\x98\x80!", 2 }, WidthCase { "Cp1252Bytes", "Caf\xE9 \x80", 6 },
        WidthCase { "TruncatedSequence", "\xE2\x82", 2 }, WidthCase { "Overlong", "\xC0\xAF", 2 },
        WidthCase { "Surrogate", "\xED\xA0\x80", 3 }, WidthCase { "AboveUnicode", "\xF4\x90\x80\x80", 4 }),
    test::rowName);

TEST(Justification, CutsAndFillsByCharactersNeverInsideOne)
{
    EXPECT_EQ(leftJustified("Caf\xC3\xA9s", 4), "Caf\xC3\xA9");
    EXPECT_EQ(leftJustified("\xC3\xA9", 3), "\xC3\xA9  ");
    EXPECT_EQ(leftJustified("Caf\xE9", 6), "Caf\xE9  ");
    EXPECT_EQ(rightJustified("\xE2\x82\xAC", 3), "  \xE2\x82\xAC");
    // Filling never shortens on the right-justified side: five characters in a width of four stay
    // whole.
    EXPECT_EQ(rightJustified("12345", 4), "12345");
}

// A value is shown whole up to the limit; a longer one (a damaged file's line of megabytes) is cut by characters,
// never inside one, and says so; the messages that quote a value quote it so.
TEST(ShownValue, CutsALongValueByCharactersWithAnEllipsis)
{
    const std::string limit(shownValueCharacters, 'x');
    EXPECT_EQ(shownValue(""), "");
    EXPECT_EQ(shownValue(limit), limit);
    EXPECT_EQ(shownValue(limit + "y"), limit + "...");
    std::string accents;
    for (std::size_t i = 0; i < shownValueCharacters + 10; ++i)
        accents += "\xC3\xA9";
    // Each accent takes two bytes, so the limit in characters lies at twice that number of bytes.
    EXPECT_EQ(shownValue(accents), accents.substr(0, 2 * shownValueCharacters) + "...");
    const std::string huge(50 * 1024 * 1024, '7');
    EXPECT_EQ(invalidInteger(huge).what(),
        "'" + std::string(shownValueCharacters, '7') + "...' is not a valid integer value");
    EXPECT_EQ(invalidDateTime(limit + "z").what(), "'" + limit + "...' is not a valid date and time");
    EXPECT_STREQ(invalidInteger("12a").what(), "'12a' is not a valid integer value");
}

TEST(Characters, TakesCharacterRangesClippedToTheText)
{
    EXPECT_EQ(characters("a\xC3\xA9"
                         "bc",
                  1, 2),
        "\xC3\xA9"
        "b");
    // From index 2 only one character is left, so asking for five gives one; a start beyond the
    // end gives an empty text.
    EXPECT_EQ(characters("abc", 2, 5), "c");
    EXPECT_EQ(characters("abc", 5, 1), "");
}

TEST(Trimmed, RemovesControlCharactersAndBlanksFromBothEndsOnly)
{
    EXPECT_EQ(trimmed("\t 12 a\r\n"), "12 a");
    EXPECT_EQ(trimmed(" \x01\x1F "), "");
    // \xA0 is a no-break space in single-byte code pages, but here it is kept.
    EXPECT_EQ(trimmed("\xA0x\xA0"), "\xA0x\xA0");
}

TEST(LastCharacterCode, ReadsTheLastCodePointOrByte)
{
    EXPECT_EQ(lastCharacterCode("file"), unsigned('e'));
    EXPECT_EQ(lastCharacterCode("(5)"), unsigned(')'));
    EXPECT_EQ(lastCharacterCode("\xE2\x82\xAC"), 0x20ACu);
    EXPECT_EQ(lastCharacterCode("a\xE9"), 0xE9u);
    EXPECT_EQ(lastCharacterCode(""), 0u);
}

} // namespace
} // namespace ledora
