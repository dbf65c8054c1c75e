// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/Durations.h"
#include "support/NamedRow.h"

#include <gtest/gtest.h>

#include <limits>

namespace ledora {
namespace {

// Checks the conversions from milliseconds to seconds, from seconds to minutes and hours, and from
// numbers to text. The rounding rules differ by step: clock readings round ties to even, whereas
// minutes and hours round halves away from zero. Hours travel as whole hundredths, which may be
// refused for lack of range, before they become text.
TEST(ClockReading, RoundsToWholeSecondsWithTiesToEven)
{
    EXPECT_EQ(secondsOf(10499), 10);
    EXPECT_EQ(secondsOf(10500), 10);
    EXPECT_EQ(secondsOf(11500), 12);
    EXPECT_EQ(secondsOf(10501), 11);
    // -0.5 and -1.5 are ties as well and go to the even neighbours 0 and -2.
    EXPECT_EQ(secondsOf(-500), 0);
    EXPECT_EQ(secondsOf(-1500), -2);
    EXPECT_EQ(secondsOf(-1499), -1);
}

struct AccrualCase : test::NamedRow
{
    std::int64_t seconds;
    std::int64_t minutes;
    const char *hours;
};

class SecondsToTexts : public testing::TestWithParam<AccrualCase>
{
};

TEST_P(SecondsToTexts, RoundMinutesHalfAwayAndHoursInTwoSteps)
{
    EXPECT_EQ(minutesOf(GetParam().seconds), GetParam().minutes);
    const auto hundredths = hundredthsOfHourFromSeconds(GetParam().seconds);
    // Must stop the test here, because the next line dereferences the value.
    ASSERT_TRUE(hundredths);
    EXPECT_EQ(hoursText(*hundredths, "."), GetParam().hours);
}

// -270 seconds are -4.5 minutes, so -5, and -0.075 hours, so "-0.08". Minutes and hours are
// rounded separately from the seconds: 29 seconds give 0 minutes but "0.01" hours. -17 seconds
// round to zero and lose the sign.
INSTANTIATE_TEST_SUITE_P(Seconds, SecondsToTexts,
    testing::Values(AccrualCase { "Nothing", 0, 0, "0.00" }, AccrualCase { "TwoAndAHalfMinutes", 150, 3, "0.04" },
        AccrualCase { "EighteenSeconds", 18, 0, "0.01" }, AccrualCase { "SeventeenSeconds", 17, 0, "0.00" },
        AccrualCase { "JustUnderHalfMinute", 29, 0, "0.01" }, AccrualCase { "HalfMinute", 30, 1, "0.01" },
        AccrualCase { "NegativeHalfAway", -5 * 60 + 30, -5, "-0.08" },
        AccrualCase { "NegativeFortyFive", -5 * 60 + 45, -4, "-0.07" },
        AccrualCase { "NinetyMinutes", 5400, 90, "1.50" }, AccrualCase { "TwoHours", 7200, 120, "2.00" },
        AccrualCase { "BeyondTheField", 12345 * 60, 12345, "205.75" },
        AccrualCase { "NegativeBeyondTheField", -1000 * 60, -1000, "-16.67" },
        // 0.0050 hours exactly after the first step rounds up; 0.00499 does not.
        AccrualCase { "TenThousandthsHalf", 18, 0, "0.01" }, AccrualCase { "TinyNegative", -17, 0, "0.00" }),
    test::rowName);

TEST(TotalHours, AreExactHundredthsAtAnySize)
{
    const auto text = [](std::int64_t minutes) { return hoursText(*hundredthsOfHourFromMinutes(minutes), ","); };
    EXPECT_EQ(text(90), "1,50");
    // 74073 / 60 is exactly 1234.55; one minute more is 1234.566..., which rounds up to 1234.57.
    EXPECT_EQ(text(74073), "1234,55");
    EXPECT_EQ(text(74074), "1234,57");
    EXPECT_EQ(text(6000000), "100000,00");
    EXPECT_EQ(text(-1), "-0,02");
    EXPECT_EQ(text(0), "0,00");
}

TEST(HoursValues, ThatDoNotFitAreRefusedNotWrapped)
{
    EXPECT_FALSE(hundredthsOfHourFromSeconds(std::numeric_limits<std::int64_t>::max()));
    EXPECT_FALSE(hundredthsOfHourFromMinutes(std::numeric_limits<std::int64_t>::min()));
    // Half the range is left even after multiplying these minutes by 100.
    EXPECT_TRUE(hundredthsOfHourFromMinutes(std::numeric_limits<std::int64_t>::max() / 200));
}

TEST(DecimalText, HasNoExponentAndNoSignForZero)
{
    EXPECT_EQ(decimalText(10000), "10000");
    EXPECT_EQ(decimalText(-5), "-5");
    EXPECT_EQ(decimalText(0), "0");
    EXPECT_EQ(hoursText(-0, "."), "0.00");
}

} // namespace
} // namespace ledora
