// SPDX-License-Identifier: GPL-3.0-or-later
#include "Integer.h"

#include <limits>

namespace ledora {
namespace {

// Reads whole numbers in one pass: parseInteger strips the sign, then the base prefix, gathers the
// digits through digitValue and checks the range last. The other two readers only choose the
// bounds, parseIndexLine after dropping leading blanks.
int digitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

} // namespace

std::optional<std::int64_t> parseInteger(std::string_view text, std::int64_t min, std::int64_t max)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    // A sign or prefix with no digits after it, such as "-" or "0x", is no number.
    if (text.empty())
        return std::nullopt;

    // The magnitude is gathered in unsigned arithmetic so that the most negative value fits.
    constexpr std::uint64_t limit = std::uint64_t { 1 } << 63;
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        // Tested before multiplying, so the magnitude never passes 2^63: for a last decimal digit
        // 8 the bound is 922337203685477580, which gives exactly 2^63.
        if (magnitude > (limit - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base))
            return std::nullopt;
        magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    // 2^63 itself fits only with a minus sign.
    if (!negative && magnitude == limit)
        return std::nullopt;
    // The unsigned subtraction wraps, so a magnitude of 2^63 becomes the minimum without a signed
    // negation that would overflow.
    const std::int64_t value
        = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseInt64(std::string_view text)
{
    return parseInteger(text, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

std::optional<std::int32_t> parseIndexLine(std::string_view text)
{
    while (text.starts_with(' '))
        text.remove_prefix(1);
    const auto value
        = parseInteger(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    if (!value)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

} // namespace ledora
