// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ledora {

// A clock reading in whole seconds, rounded to the nearest second, a half second to the even one.
std::int64_t secondsOf(Moment moment);

// Whole minutes of a number of seconds, to nearest, halves away from zero.
std::int64_t minutesOf(std::int64_t seconds);

// Hundredths of an hour of a number of seconds: first to the nearest ten-thousandth of an
// hour, then to hundredths with halves away from zero. Nothing when the value does not fit.
std::optional<std::int64_t> hundredthsOfHourFromSeconds(std::int64_t seconds);

// The same from whole minutes (for the totals).
std::optional<std::int64_t> hundredthsOfHourFromMinutes(std::int64_t minutes);

// Plain decimal digits, a minus sign when negative, never an exponent.
std::string decimalText(std::int64_t value);

// Hundredths as text with exactly two decimals after the given separator, a minus sign when
// negative and no sign for zero, e.g. 150 -> "1.50", -5 -> "-0.05".
std::string hoursText(std::int64_t hundredths, std::string_view decimalSeparator);

} // namespace ledora
