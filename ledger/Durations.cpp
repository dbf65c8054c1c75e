// SPDX-License-Identifier: GPL-3.0-or-later
#include "Durations.h"

#include "CheckedArithmetic.h"

#include <limits>

namespace ledora {
namespace {

// numerator / denominator (denominator > 0) rounded to nearest, halves away from zero.
std::int64_t divideRoundingHalfAway(std::int64_t numerator, std::int64_t denominator)
{
    const std::int64_t quotient = numerator / denominator;
    const std::int64_t remainder = numerator % denominator;
    // Compare twice the remainder with the denominator without overflowing.
    const std::int64_t magnitude = remainder < 0 ? -remainder : remainder;
    if (magnitude >= denominator - magnitude)
        return quotient + (numerator < 0 ? -1 : 1);
    return quotient;
}

// value * factor / divisor to the nearest whole number (the exact quotient is never halfway
// for the factors used here), computed so that only the result itself can overflow.
std::optional<std::int64_t> scaleRounded(std::int64_t value, std::int64_t factor, std::int64_t divisor)
{
    const std::int64_t whole = value / divisor;
    const std::int64_t part = value % divisor; // same sign as value, |part| < divisor
    std::int64_t scaled = 0;
    if (multiplyOverflows(whole, factor, &scaled))
        return std::nullopt;
    std::int64_t result = 0;
    if (addOverflows(scaled, divideRoundingHalfAway(part * factor, divisor), &result))
        return std::nullopt;
    return result;
}

} // namespace

std::int64_t secondsOf(Moment moment)
{
    std::int64_t seconds = moment / 1000;
    std::int64_t milliseconds = moment % 1000;
    if (milliseconds < 0) {
        milliseconds += 1000;
        seconds -= 1;
    }
    if (milliseconds > 500 || (milliseconds == 500 && seconds % 2 != 0))
        seconds += 1;
    return seconds;
}

std::int64_t minutesOf(std::int64_t seconds)
{
    return divideRoundingHalfAway(seconds, 60);
}

std::optional<std::int64_t> hundredthsOfHourFromSeconds(std::int64_t seconds)
{
    const auto tenThousandths = scaleRounded(seconds, 10000, 3600);
    if (!tenThousandths)
        return std::nullopt;
    return divideRoundingHalfAway(*tenThousandths, 100);
}

std::optional<std::int64_t> hundredthsOfHourFromMinutes(std::int64_t minutes)
{
    const auto tenThousandths = scaleRounded(minutes, 10000, 60);
    if (!tenThousandths)
        return std::nullopt;
    return divideRoundingHalfAway(*tenThousandths, 100);
}

std::string decimalText(std::int64_t value)
{
    return std::to_string(value);
}

std::string hoursText(std::int64_t hundredths, std::string_view decimalSeparator)
{
    const bool negative = hundredths < 0;
    // Unsigned magnitude, so that the most negative value has one too.
    const std::uint64_t magnitude
        = negative ? 0 - static_cast<std::uint64_t>(hundredths) : static_cast<std::uint64_t>(hundredths);
    const std::uint64_t fraction = magnitude % 100;
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / 100);
    text += decimalSeparator;
    text += static_cast<char>('0' + fraction / 10);
    text += static_cast<char>('0' + fraction % 10);
    return text;
}

} // namespace ledora
