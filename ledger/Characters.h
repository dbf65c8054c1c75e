// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ledora {

// Task texts are 8-bit text in the system's encoding (UTF-8 here). Widths count characters:
// a valid UTF-8 sequence is one character, and every byte that does not start a valid
// sequence is a character of its own. Bytes are never changed, and nothing is cut inside
// a character, so text in a single-byte code page passes through byte for byte.

std::size_t multibyteCharacterLength(std::string_view text, std::size_t at);

// Length in bytes of the character that starts at text[at].
inline std::size_t characterLength(std::string_view text, std::size_t at)
{
    return static_cast<unsigned char>(text[at]) < 0x80 ? 1 : multibyteCharacterLength(text, at);
}

std::size_t characterCount(std::string_view text);

// Whether every byte is below 0x80, so that each is a character of its own.
bool isAscii(std::string_view text);

// Byte offset of the character with the given index, or text.size() past the end.
std::size_t byteOffsetOfCharacter(std::string_view text, std::size_t index);

// The characters [first, first + count), clipped to the text.
std::string_view characters(std::string_view text, std::size_t first, std::size_t count);

// The text cut to its first `width` characters, or filled with blanks on the right to that width.
std::string leftJustified(std::string_view text, std::size_t width);

// The most characters of one value that the system lays out wherever it shows it to the user (a message in
// a box, a status panel, the tray's tooltip and menu, an accessible name): a few lines of a box, never more
// than a screen holds. A damaged file may hold a value of many megabytes, whose layout alone would take
// minutes and gigabytes; the files keep every value whole.
inline constexpr std::size_t shownValueCharacters = 256;

// The value as shown: whole up to shownValueCharacters characters, else its first ones followed by "...".
std::string shownValue(std::string_view text);

// The text filled with blanks on the left to `width` characters; a longer text is kept whole.
std::string rightJustified(std::string_view text, std::size_t width);

// Removes every character of code 32 or lower from both ends.
std::string_view trimmed(std::string_view text);

// The last character's code: the code point of a UTF-8 sequence, else the byte's value.
unsigned lastCharacterCode(std::string_view text);

} // namespace ledora
