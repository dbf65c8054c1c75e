// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ledora {

// One part of a date or time pattern: a run of one field letter, or literal text.
struct PatternPart
{
    char letter = 0; // the field letter of a run; 0 for literal text
    std::size_t length = 0; // how many times the letter stands in a row
    std::string text; // the literal text, quotes resolved
};

// Splits a date or time pattern the way Qt reads one (the regional settings take their patterns
// from Qt): a run of one of the field letters is a field, and everything else is literal. Text in
// single quotes is literal, with '' standing for one quote inside and outside quotes; an unclosed
// quote runs to the end. Literal text between two fields comes as one part. The pattern is UTF-8
// (or a single-byte code page): since no byte of a multi-byte character is below 0x80, it is
// scanned byte by byte.
std::vector<PatternPart> splitPattern(std::string_view pattern, std::string_view fieldLetters);

} // namespace ledora
