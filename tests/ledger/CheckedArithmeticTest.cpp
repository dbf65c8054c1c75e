// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/CheckedArithmetic.h"
#include "support/NamedRow.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace ledora {
namespace {

// Checks 64-bit addition and multiplication that report overflow instead of wrapping. Each row
// goes through two implementations of both operations, and all are held to the same expected
// values, so a difference between the two forms shows up as a failure of one of them. The rows
// crowd around the ends of the range, where a wrong bound would be off by one.
constexpr auto max = std::numeric_limits<std::int64_t>::max();
constexpr auto min = std::numeric_limits<std::int64_t>::min();

struct OperandsCase : test::NamedRow
{
    std::int64_t a;
    std::int64_t b;
    std::optional<std::int64_t> sum; // nothing where the sum overflows
    // Independent of the sum: max and 1 overflow when added, yet their product is max.
    std::optional<std::int64_t> product;
};

class CheckedArithmetic : public testing::TestWithParam<OperandsCase>
{
};

using Operation = bool (*)(std::int64_t, std::int64_t, std::int64_t *);

// The operations return true on overflow, so true becomes nothing here and the stored result is
// then ignored.
std::optional<std::int64_t> apply(Operation operation, std::int64_t a, std::int64_t b)
{
    std::int64_t result = 0;
    if (operation(a, b, &result))
        return std::nullopt;
    return result;
}

// The form this compiler uses and the portable one agree on every row, at the edges of the range too.
TEST_P(CheckedArithmetic, GivesTheExactResultOrReportsTheOverflow)
{
    const OperandsCase &row = GetParam();
    EXPECT_EQ(apply(addOverflows, row.a, row.b), row.sum);
    EXPECT_EQ(apply(portable::addOverflows, row.a, row.b), row.sum);
    EXPECT_EQ(apply(multiplyOverflows, row.a, row.b), row.product);
    EXPECT_EQ(apply(portable::multiplyOverflows, row.a, row.b), row.product);
}

// Pairs of rows stand on either side of a limit. max / 60 * 60 is 7 below max and fits, while one
// minute more is 53 beyond it. max / 2 + 1 is 2^62, which times -2 is exactly min; one more goes
// past it. -1 times min would be max + 1.
INSTANTIATE_TEST_SUITE_P(Operands, CheckedArithmetic,
    testing::Values(OperandsCase { "Small", 90, 60, 150, 5400 }, OperandsCase { "Zero", 0, min, min, 0 },
        OperandsCase { "ZeroTimesMax", max, 0, max, 0 }, OperandsCase { "NegativeSmall", -7, 3, -4, -21 },
        OperandsCase { "MaxPlusOne", max, 1, std::nullopt, max },
        OperandsCase { "MinMinusOne", min, -1, std::nullopt, std::nullopt },
        OperandsCase { "MaxPlusMin", max, min, -1, std::nullopt },
        OperandsCase { "MinusOneTimesMin", -1, min, std::nullopt, std::nullopt },
        OperandsCase { "MaxTimesMinusOne", max, -1, max - 1, -max },
        OperandsCase { "MinutesToSecondsAtTheEdge", max / 60, 60, max / 60 + 60, max / 60 * 60 },
        OperandsCase { "MinutesToSecondsBeyond", max / 60 + 1, 60, max / 60 + 61, std::nullopt },
        OperandsCase { "NegativeTimesNegativeBeyond", -(max / 60) - 1, -60, -(max / 60) - 61, std::nullopt },
        OperandsCase { "NegativeTimesPositiveAtMin", min / 2, 2, min / 2 + 2, min },
        OperandsCase { "PositiveTimesNegativeAtMin", max / 2 + 1, -2, max / 2 - 1, min },
        OperandsCase { "PositiveTimesNegativeBeyondMin", max / 2 + 2, -2, max / 2, std::nullopt },
        OperandsCase { "NegativeTimesPositiveBeyondMin", min / 2 - 1, 2, min / 2 + 1, std::nullopt }),
    test::rowName);

} // namespace
} // namespace ledora
