// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ledora {

// A whole number as the system reads it from a text: an optional "+" or "-", then either
// decimal digits or hexadecimal digits after "$", "0x" or "0X", with nothing before or after.
// Returns nothing when the text is not such a number or its value lies outside [min, max].
std::optional<std::int64_t> parseInteger(std::string_view text, std::int64_t min, std::int64_t max);

std::optional<std::int64_t> parseInt64(std::string_view text);

// The index line of the data file: leading blanks (code 32), then a 32-bit number as above.
std::optional<std::int32_t> parseIndexLine(std::string_view text);

} // namespace ledora
