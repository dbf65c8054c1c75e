// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/Integer.h"
#include "support/NamedRow.h"

#include <gtest/gtest.h>

#include <limits>

namespace ledora {
namespace {

// Checks the reading of integers from text, in a strict 64-bit form and in a form for index lines
// that is limited to 32 bits. Rows pair a text with its value, or with nothing where the text must
// be refused, so bad input is reported through the empty optional and not through a special
// number. The rows and the index cases probe both ends of the range.
struct IntegerCase : test::NamedRow
{
    const char *text;
    std::optional<std::int64_t> value;
};

class Int64Text : public testing::TestWithParam<IntegerCase>
{
};

TEST_P(Int64Text, ReadsSignedDecimalOrHexadecimalWithNothingAround)
{
    EXPECT_EQ(parseInt64(GetParam().text), GetParam().value);
}

constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();

// The sign comes before the hexadecimal prefix, so "-$10" is -16. The digits 9223372036854775808
// are valid only with a minus, as the negative range reaches one further. Sixteen hexadecimal Fs
// are out of range and do not wrap to -1. "1E4" is refused both as an exponent and as hexadecimal
// without a prefix.
INSTANTIATE_TEST_SUITE_P(Texts, Int64Text,
    testing::Values(IntegerCase { "Zero", "0", 0 }, IntegerCase { "Plain", "75", 75 },
        IntegerCase { "Negative", "-12", -12 }, IntegerCase { "Plus", "+7", 7 },
        IntegerCase { "LeadingZeros", "007", 7 }, IntegerCase { "Dollar", "$1F", 31 },
        IntegerCase { "ZeroXLower", "0x1f", 31 }, IntegerCase { "ZeroXUpper", "0X1F", 31 },
        IntegerCase { "NegativeHex", "-$10", -16 }, IntegerCase { "Max", "9223372036854775807", int64Max },
        IntegerCase { "Min", "-9223372036854775808", int64Min },
        IntegerCase { "HexMax", "$7FFFFFFFFFFFFFFF", int64Max },
        IntegerCase { "AboveMax", "9223372036854775808", std::nullopt },
        IntegerCase { "BelowMin", "-9223372036854775809", std::nullopt },
        IntegerCase { "HexBeyondRange", "$FFFFFFFFFFFFFFFF", std::nullopt }, IntegerCase { "Empty", "", std::nullopt },
        IntegerCase { "SignOnly", "-", std::nullopt }, IntegerCase { "PrefixOnly", "$", std::nullopt },
        IntegerCase { "TrailingLetter", "12a", std::nullopt }, IntegerCase { "InnerBlank", "1 2", std::nullopt },
        IntegerCase { "LeadingBlank", " 1", std::nullopt }, IntegerCase { "TrailingBlank", "1 ", std::nullopt },
        IntegerCase { "DoubleSign", "--1", std::nullopt }, IntegerCase { "Exponent", "1E4", std::nullopt },
        IntegerCase { "HexWithoutPrefix", "1F", std::nullopt }, IntegerCase { "Fraction", "1.5", std::nullopt }),
    test::rowName);

// Only blanks may lead: a tab is refused, as is a text of blanks with no digits. 2147483647 is the
// largest 32-bit value, so 2147483648 gives nothing even though it would fit in 64 bits.
TEST(IndexLine, TakesLeadingBlanksButNothingAfterAndStaysWithin32Bits)
{
    EXPECT_EQ(parseIndexLine("2"), 2);
    EXPECT_EQ(parseIndexLine("  2"), 2);
    EXPECT_EQ(parseIndexLine("-1"), -1);
    EXPECT_EQ(parseIndexLine("$A"), 10);
    EXPECT_EQ(parseIndexLine("2147483647"), 2147483647);
    EXPECT_EQ(parseIndexLine("2147483648"), std::nullopt);
    EXPECT_EQ(parseIndexLine("-2147483649"), std::nullopt);
    EXPECT_EQ(parseIndexLine("2 "), std::nullopt);
    EXPECT_EQ(parseIndexLine("\t2"), std::nullopt);
    EXPECT_EQ(parseIndexLine(""), std::nullopt);
    EXPECT_EQ(parseIndexLine("   "), std::nullopt);
}

} // namespace
} // namespace ledora
