// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <limits>

namespace ledora {

// Sums and products of 64-bit whole numbers that say when the exact result does not fit: each returns
// true on overflow (then *result is unspecified), false with the exact result in *result otherwise.
// GCC and Clang compute them with their checked built-ins; any other C++20 compiler with the portable
// forms below, which decide before computing so that no signed operation ever overflows.
namespace portable {

constexpr bool addOverflows(std::int64_t a, std::int64_t b, std::int64_t *result)
{
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    if ((b > 0 && a > max - b) || (b < 0 && a < min - b))
        return true;
    *result = a + b;
    return false;
}

constexpr bool multiplyOverflows(std::int64_t a, std::int64_t b, std::int64_t *result)
{
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    if (a != 0 && b != 0) {
        if (a > 0 ? (b > 0 ? a > max / b : b < min / a) : (b > 0 ? a < min / b : a < max / b))
            return true;
    }
    *result = a * b;
    return false;
}

} // namespace portable

#if defined(__GNUC__) || defined(__clang__)

inline bool addOverflows(std::int64_t a, std::int64_t b, std::int64_t *result)
{
    return __builtin_add_overflow(a, b, result);
}

inline bool multiplyOverflows(std::int64_t a, std::int64_t b, std::int64_t *result)
{
    return __builtin_mul_overflow(a, b, result);
}

#else

using portable::addOverflows;
using portable::multiplyOverflows;

#endif

} // namespace ledora
