// SPDX-License-Identifier: GPL-3.0-or-later
#include "Characters.h"

#include <cstdint>
#include <cstring>

namespace ledora {
namespace {

// Measures, cuts and pads UTF-8 text by code point instead of by byte. What counts as well-formed
// is settled in sequenceLength, and multibyteCharacterLength turns its 0 into a step of one byte,
// so damaged text can still be walked. The views returned by characters and trimmed point into the
// caller's text and must not outlive it.
bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at `at`, or 0 when the bytes there are not one
// (overlong forms, surrogates and values above U+10FFFF are not well-formed).
std::size_t sequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    const std::size_t left = text.size() - at;
    if (lead < 0x80)
        return 1;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF)
        return left >= 2 && isContinuation(byte(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !isContinuation(byte(1)) || !isContinuation(byte(2)))
            return 0;
        // E0 with a second byte below A0 would be overlong; ED with one above 9F would be a
        // surrogate, as ED A0 80 would give U+D800.
        if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F))
            return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !isContinuation(byte(1)) || !isContinuation(byte(2)) || !isContinuation(byte(3)))
            return 0;
        // F0 8F would encode a value below U+10000, and F4 90 would start at U+110000.
        if ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F))
            return 0;
        return 4;
    }
    return 0;
}

} // namespace

std::size_t multibyteCharacterLength(std::string_view text, std::size_t at)
{
    const std::size_t length = sequenceLength(text, at);
    return length == 0 ? 1 : length;
}

std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += characterLength(text, at))
        ++count;
    return count;
}

bool isAscii(std::string_view text)
{
    // Eight bytes at a time: the top bits of all of them together.
    std::uint64_t bits = 0;
    std::size_t at = 0;
    for (; at + sizeof bits <= text.size(); at += sizeof bits) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        bits |= word;
    }
    for (; at < text.size(); ++at)
        bits |= static_cast<unsigned char>(text[at]);
    // A top bit set in any byte survives the OR; the tail bytes land in the lowest byte, which the
    // mask covers too.
    return (bits & 0x8080808080808080) == 0;
}

std::size_t byteOffsetOfCharacter(std::string_view text, std::size_t index)
{
    std::size_t at = 0;
    // An index past the end stops at text.size(), so substr can take the result without throwing.
    for (; index > 0 && at < text.size(); --index)
        at += characterLength(text, at);
    return at;
}

std::string_view characters(std::string_view text, std::size_t first, std::size_t count)
{
    const std::size_t begin = byteOffsetOfCharacter(text, first);
    const std::string_view rest = text.substr(begin);
    return rest.substr(0, byteOffsetOfCharacter(rest, count));
}

std::string leftJustified(std::string_view text, std::size_t width)
{
    std::size_t at = 0;
    std::size_t count = 0;
    for (; count < width && at < text.size(); ++count)
        at += characterLength(text, at);
    std::string result(text.substr(0, at));
    // The loop stops at width, so this subtraction cannot wrap; longer text has been cut to width
    // characters.
    result.append(width - count, ' ');
    return result;
}

std::string shownValue(std::string_view text)
{
    const std::size_t end = byteOffsetOfCharacter(text, shownValueCharacters);
    // Text of exactly the limit stays whole; the dots come on top of the limit.
    if (end >= text.size())
        return std::string(text);
    return std::string(text.substr(0, end)) + "...";
}

std::string rightJustified(std::string_view text, std::size_t width)
{
    const std::size_t count = characterCount(text);
    // Without the test the unsigned difference would wrap for text wider than width, which is kept
    // uncut here.
    std::string result(count < width ? width - count : 0, ' ');
    result.append(text);
    return result;
}

std::string_view trimmed(std::string_view text)
{
    // The cast keeps bytes from 0x80 up from turning negative where char is signed and being
    // trimmed as spaces.
    const auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

unsigned lastCharacterCode(std::string_view text)
{
    if (text.empty())
        return 0;
    // Step back over at most three continuation bytes to a lead byte that spans to the end.
    for (std::size_t back = 2; back <= 4 && back <= text.size(); ++back) {
        const std::size_t at = text.size() - back;
        if (!isContinuation(static_cast<unsigned char>(text[at])) && sequenceLength(text, at) == back) {
            const auto lead = static_cast<unsigned char>(text[at]);
            // The shift leaves the lead's payload bits: for C3 A9, back is 2, the mask 0x1F gives
            // 3, and 3 << 6 | 0x29 is 233.
            unsigned code = lead & (0x7F >> back);
            for (std::size_t i = 1; i < back; ++i)
                code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
            return code;
        }
    }
    // ASCII and stray bytes give their own byte value.
    return static_cast<unsigned char>(text.back());
}

} // namespace ledora
