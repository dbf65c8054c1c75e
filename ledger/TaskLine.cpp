// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskLine.h"

#include "Characters.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace ledora {
namespace {

constexpr std::size_t numberColumn = 1; // zero-based character positions
constexpr std::size_t descriptionColumn = 8;
constexpr std::size_t minutesColumn = 48;
constexpr std::size_t hoursColumn = 54;

struct TimeFields
{
    std::string_view minutes;
    std::string_view hours;
};

// Whether a byte is below 32: eight bytes at a time, a byte's high bit after taking 32 from it, for the
// bytes without it.
bool hasControlCharacter(std::string_view text)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        if (((word - ones * 32) & ~word & highs) != 0)
            return true;
    }
    for (; at < text.size(); ++at) {
        if (static_cast<unsigned char>(text[at]) < 32)
            return true;
    }
    return false;
}

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// A line holds its minutes and hours in their columns; what follows column 60 is a note
// written by hand and not read. Only a line that the build grew holds a value wider than its
// field, and such a value runs on from the field's first column without a blank: minutes that
// fill columns 49 to 53, or hours that fill columns 55 to 60. A grown value is read whole, as
// the word that starts there; after grown minutes the hours are the next word, or blank.
// `offsetOf` gives the byte offset of a character from column 49 to column 61, or the line's
// end for a character past it.
template<typename OffsetOf> TimeFields timeFieldsBy(std::string_view line, OffsetOf offsetOf)
{
    // Whether every character of [from, from + count) stands in the line and none is a blank.
    const auto filled = [&](std::size_t from, std::size_t count) {
        for (std::size_t character = from; character < from + count; ++character) {
            const std::size_t offset = offsetOf(character);
            if (offset >= line.size() || isBlank(line[offset]))
                return false;
        }
        return true;
    };
    const auto wordAt = [&](std::size_t offset) {
        std::size_t end = offset;
        while (end < line.size() && !isBlank(line[end]))
            ++end;
        return line.substr(offset, end - offset);
    };
    const auto field = [&](std::size_t column, std::size_t width) {
        return line.substr(offsetOf(column), offsetOf(column + width) - offsetOf(column));
    };

    if (filled(minutesColumn, minutesWidth + 1)) {
        const std::string_view minutes = wordAt(offsetOf(minutesColumn));
        std::size_t hoursBegin = offsetOf(minutesColumn) + minutes.size();
        while (hoursBegin < line.size() && isBlank(line[hoursBegin]))
            ++hoursBegin;
        return { minutes, wordAt(hoursBegin) };
    }
    if (filled(hoursColumn, hoursWidth + 1))
        return { field(minutesColumn, minutesWidth), wordAt(offsetOf(hoursColumn)) };
    return { field(minutesColumn, minutesWidth), field(hoursColumn, hoursWidth) };
}

TimeFields timeFields(std::string_view line)
{
    constexpr std::size_t first = minutesColumn;
    constexpr std::size_t last = hoursColumn + hoursWidth + 1;
    // The common case, read at every minute's totals: up to column 61, every byte is a character.
    if (isAscii(line.substr(0, last)))
        return timeFieldsBy(line, [&](std::size_t character) { return std::min(character, line.size()); });
    std::array<std::size_t, last - first + 1> offsets {};
    std::size_t at = byteOffsetOfCharacter(line, first);
    for (std::size_t character = first; character <= last; ++character) {
        offsets[character - first] = at;
        if (at < line.size())
            at += characterLength(line, at);
    }
    return timeFieldsBy(line, [&](std::size_t character) { return offsets[character - first]; });
}

} // namespace

std::string MakeListItem(
    std::string_view taskNumber, std::string_view description, std::string_view minutes, std::string_view hours)
{
    std::string line = " ";
    line += leftJustified(taskNumber, taskNumberWidth);
    line += ' ';
    line += leftJustified(description, descriptionWidth);
    line += "  ";
    line += rightJustified(minutes, minutesWidth);
    line += "  ";
    line += rightJustified(hours, hoursWidth);
    // A control character would end the line in the data file or stand in a field's column
    // as something other than text; it becomes a blank.
    std::replace_if(
        line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }, ' ');
    return line;
}

std::string paddedListItem(std::string_view item)
{
    const std::size_t count = characterCount(item);
    std::string line(item);
    if (count < listItemWidth)
        line.append(listItemWidth - count, ' ');
    return line;
}

std::string GetTaskNum(std::string_view line)
{
    return std::string(characters(line, numberColumn, taskNumberWidth));
}

std::string GetTaskName(std::string_view line)
{
    return std::string(characters(line, descriptionColumn, descriptionWidth));
}

std::string GetMinutes(std::string_view line)
{
    return std::string(minutesField(line));
}

std::string_view minutesField(std::string_view line)
{
    return trimmed(timeFields(line).minutes);
}

std::string GetHours(std::string_view line)
{
    return rightJustified(timeFields(line).hours, hoursWidth);
}

std::string withTimes(std::string_view line, std::string_view minutes, std::string_view hours)
{
    return MakeListItem(GetTaskNum(line), GetTaskName(line), minutes, hours);
}

void withTimesInto(std::string_view item, std::string_view minutes, std::string_view hours, std::string &line)
{
    // Up to the description's end each byte of an ASCII item is a character in its column: the line is the
    // item's bytes there (filled with blanks where the item is shorter), the lead and the separator blanks.
    constexpr std::size_t fieldsEnd = descriptionColumn + descriptionWidth;
    const std::string_view fields = item.substr(0, fieldsEnd);
    if (!isAscii(fields)) {
        line = withTimes(paddedListItem(item), minutes, hours);
        return;
    }
    const std::size_t minutesBlanks = minutesWidth - std::min(minutesWidth, characterCount(minutes));
    const std::size_t hoursBlanks = hoursWidth - std::min(hoursWidth, characterCount(hours));
    line.resize(fieldsEnd + 2 + minutesBlanks + minutes.size() + 2 + hoursBlanks + hours.size());
    char *at = line.data();
    const auto put = [&](std::string_view text) { at = std::copy(text.begin(), text.end(), at); };
    const auto blanks = [&](std::size_t count) { at = std::fill_n(at, count, ' '); };
    put(fields);
    blanks(fieldsEnd - fields.size() + 2 + minutesBlanks);
    put(minutes);
    blanks(2 + hoursBlanks);
    put(hours);
    line[0] = ' ';
    line[descriptionColumn - 1] = ' ';
    // As MakeListItem does: a control character becomes a blank.
    if (hasControlCharacter(line))
        std::replace_if(
            line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }, ' ');
}

} // namespace ledora
