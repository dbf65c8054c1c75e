// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TaskClock.h"

#include <optional>
#include <string>
#include <string_view>

namespace ledora {

// The editing commands: add, rename, adjust, delete and reset all. The window reads its
// fields, runs these and shows what they report; rename and adjust credit the time since the
// last accrual at once. Failures of the accrual ("'%s' is not a valid ...") pass through; the
// change made before it stays.

enum class CommandOutcome {
    Done,
    NothingDone, // an empty number, an invalid adjustment: no message
    NoActiveTask, // the command's message goes to the information box
};

inline constexpr std::string_view selectToRenameMessage = "Please select the task you want to rename.";
inline constexpr std::string_view renameWithoutTaskMessage = "You must first select the task you want to rename.";
inline constexpr std::string_view adjustWithoutTaskMessage = "You must first select the task you want to adjust.";
inline constexpr std::string_view deleteWithoutTaskMessage = "Please select the task you want to delete.";

// Adds a task of 0 minutes at its sorted place, the number as typed (a leading blank stays);
// nothing when the number is blank. The active task stays the same line.
CommandOutcome addTask(TaskClock &clock, std::string_view number, std::string_view description);

struct TaskFields
{
    std::string number;
    std::string description;
};

// The active task's number and description, trimmed, to fill the rename panel with.
std::optional<TaskFields> activeTaskFields(const TaskClock &clock);

// Gives the active line a new number and description in place (it keeps its index even when
// it sorts elsewhere now), keeping its minutes and hours, then accrues.
CommandOutcome renameTask(TaskClock &clock, std::string_view number, std::string_view description);

// Sets the active task's minutes ("45", "$1F", "0X1F", " +5": absolute) or changes them
// ("+15", "-25": relative), then accrues. Anything else, a trailing blank included, is invalid.
CommandOutcome adjustTask(TaskClock &clock, std::string_view adjustment);

// Deletes the active line; the stamp stays, so the clock is held for the next selection.
CommandOutcome deleteTask(TaskClock &clock);

// Sets every line to 0 minutes and 0.00 hours and stops the clock; false for an empty list,
// which is left as it is.
bool resetAllTimes(TaskClock &clock);

} // namespace ledora
