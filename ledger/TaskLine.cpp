// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskLine.h"

#include "Characters.h"

namespace ledora {
namespace {

constexpr std::size_t numberColumn = 1; // zero-based character positions
constexpr std::size_t descriptionColumn = 8;
constexpr std::size_t numberFieldsEnd = 46; // the description ends here
constexpr std::size_t minutesColumn = 48;
constexpr std::size_t hoursColumn = 54;

struct TimeFields
{
    std::string_view minutes;
    std::string_view hours;
};

// A line of standard width holds minutes and hours in their columns; a grown line holds them
// as the last two blank-separated words after the description. The line is walked once.
TimeFields timeFields(std::string_view line)
{
    std::size_t at = 0;
    std::size_t index = 0;
    const auto offsetOf = [&](std::size_t character) {
        for (; index < character && at < line.size(); ++index)
            at += characterLength(line, at);
        return at;
    };
    const std::size_t descriptionEnd = offsetOf(numberFieldsEnd);
    const std::size_t minutesBegin = offsetOf(minutesColumn);
    const std::size_t minutesEnd = offsetOf(minutesColumn + minutesWidth);
    const std::size_t hoursBegin = offsetOf(hoursColumn);
    const std::size_t lineEnd = offsetOf(taskLineWidth);

    std::string_view rest = line.substr(lineEnd);
    const bool grown = rest.find_first_not_of(' ') != std::string_view::npos;
    if (!grown)
        return { line.substr(minutesBegin, minutesEnd - minutesBegin), line.substr(hoursBegin, lineEnd - hoursBegin) };

    rest = line.substr(descriptionEnd);
    const auto lastWord = [](std::string_view &text) {
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        const std::size_t blank = text.find_last_of(' ');
        const std::size_t start = blank == std::string_view::npos ? 0 : blank + 1;
        const std::string_view word = text.substr(start);
        text = text.substr(0, start);
        return word;
    };
    const std::string_view hours = lastWord(rest);
    const std::string_view minutes = lastWord(rest);
    return { minutes, hours };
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
    return std::string(trimmed(timeFields(line).minutes));
}

std::string GetHours(std::string_view line)
{
    return rightJustified(timeFields(line).hours, hoursWidth);
}

std::string withTimes(std::string_view line, std::string_view minutes, std::string_view hours)
{
    return MakeListItem(GetTaskNum(line), GetTaskName(line), minutes, hours);
}

} // namespace ledora
