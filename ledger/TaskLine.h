// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ledora {

// A task exists only as its task line, e.g. for number 42, "Filing", 75 minutes, 1.25 hours:
//
//   col 1   2      8  9                                     47  49    53  55
//       " " "42    " " " "Filing" + 32 blanks               "  " "  75" "  " " 1.25"
//
// 59 characters: a blank, the number (6), a blank, the description (38), two blanks, the
// minutes right-justified (4), two blanks, the hours right-justified (5). A minutes or hours
// text wider than its field is kept whole: the field grows to the text's width and the line
// with it, so no number is ever stored other than it was computed or typed.
inline constexpr std::size_t taskLineWidth = 59;
inline constexpr std::size_t listItemWidth = 71; // what GetListItem hands to the field readers
inline constexpr std::size_t taskNumberWidth = 6;
inline constexpr std::size_t descriptionWidth = 38;
inline constexpr std::size_t minutesWidth = 4;
inline constexpr std::size_t hoursWidth = 5;

std::string MakeListItem(
    std::string_view taskNumber, std::string_view description, std::string_view minutes, std::string_view hours);

// A list item as the field readers take it: filled with blanks to 71 characters. A longer
// item is kept whole, since a grown line carries its minutes and hours beyond column 71.
std::string paddedListItem(std::string_view item);

// Field readers; each takes a line as GetListItem returns it.
std::string GetTaskNum(std::string_view line); // 6 characters as they stand
std::string GetTaskName(std::string_view line); // 38 characters as they stand
std::string GetMinutes(std::string_view line); // trimmed
std::string_view minutesField(std::string_view line); // the same, as a view into the line
std::string GetHours(std::string_view line); // 5 characters (or the wider hours text) as they stand

// The line (as GetListItem returns it) built again with the given minutes and hours, its number
// and description as they stand.
std::string withTimes(std::string_view line, std::string_view minutes, std::string_view hours);
// The same of a raw list item, as withTimes(paddedListItem(item), minutes, hours) makes it, written into
// `line`, whose room is used again: one pass over the line's number and description, the fields as they
// stand in the item where those are ASCII, the common case.
void withTimesInto(std::string_view item, std::string_view minutes, std::string_view hours, std::string &line);

} // namespace ledora
