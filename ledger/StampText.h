// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Clock.h"
#include "RegionalSettings.h"

#include <optional>
#include <string>
#include <string_view>

namespace ledora {

// The date of `local` in the user's short date format.
std::string formatDate(const LocalDateTime &local, const RegionalSettings &settings);

// "hh:mm:ss", 24-hour, two digits each, joined by the user's time separator; the fraction is cut.
std::string formatTime(const LocalDateTime &local, const RegionalSettings &settings);

std::string weekdayName(const LocalDateTime &local, const RegionalSettings &settings);

// The stamp text: the date, then (unless the time is 00:00:00) a blank and the time.
std::string formatStamp(const LocalDateTime &local, const RegionalSettings &settings);

// Reads a stamp text written under the same settings; a date alone reads as midnight.
// A two-digit year reads as the year nearest to referenceYear (today's year).
// A stamp written by hand may have blanks around it, several blanks between date and time and
// no seconds. Returns nothing when the text is not a date, optionally followed by a time.
std::optional<LocalDateTime> parseStamp(std::string_view text, const RegionalSettings &settings, int referenceYear);

} // namespace ledora
