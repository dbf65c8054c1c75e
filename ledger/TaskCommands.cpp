// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskCommands.h"

#include "Characters.h"
#include "CheckedArithmetic.h"
#include "Durations.h"
#include "Failure.h"
#include "Integer.h"
#include "TaskLine.h"

#include <limits>

namespace ledora {
namespace {

// The commands here act on the list of a TaskClock: they test their preconditions, report an unmet
// one in the return value, and let overflow and failed conversions leave as exceptions. Renaming
// and adjusting take two steps: the active line is replaced first, then UpdateTaskTime reads its
// minutes back and adds the time since the stamp. The replaced line must therefore already hold
// minutes that the accrual can read.
constexpr std::string_view zeroMinutes = "0";
constexpr std::string_view zeroHours = "0.00";

// An empty text fails, and so a lone sign is no number; isHexadecimal refuses a bare prefix in the
// same way.
bool isDecimal(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool isHexadecimal(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789ABCDEFabcdef") == std::string_view::npos;
}

// After leading blanks: a sign and decimal digits, or without a sign decimal digits or
// hexadecimal digits after "$" or "0X", within the signed 32-bit range, and nothing after.
bool isValidAdjustment(std::string_view text)
{
    while (text.starts_with(' '))
        text.remove_prefix(1);
    std::string_view digits = text;
    if (digits.starts_with('+') || digits.starts_with('-')) {
        // After a sign only decimal digits pass: $10 is accepted, -$10 is not.
        if (!isDecimal(digits.substr(1)))
            return false;
    } else if (digits.starts_with('$') || digits.starts_with("0X") || digits.starts_with("0x")) {
        if (!isHexadecimal(digits.substr(digits.front() == '$' ? 1 : 2)))
            return false;
    } else if (!isDecimal(digits)) {
        return false;
    }
    // The form is settled above; this call adds the range, so 2147483648 is refused.
    return parseInteger(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())
        .has_value();
}

} // namespace

CommandOutcome addTask(TaskClock &clock, std::string_view number, std::string_view description)
{
    if (trimmed(number).empty())
        return CommandOutcome::NothingDone;
    clock.list().add(MakeListItem(number, description, zeroMinutes, zeroHours));
    return CommandOutcome::Done;
}

std::optional<TaskFields> activeTaskFields(const TaskClock &clock)
{
    const TaskList &list = clock.list();
    if (!list.hasSelection())
        return std::nullopt;
    const std::string line = list.GetListItem(list.selection());
    return TaskFields { std::string(trimmed(GetTaskNum(line))), std::string(trimmed(GetTaskName(line))) };
}

CommandOutcome renameTask(TaskClock &clock, std::string_view number, std::string_view description)
{
    TaskList &list = clock.list();
    if (!list.hasSelection())
        return CommandOutcome::NoActiveTask;
    if (trimmed(number).empty())
        return CommandOutcome::NothingDone;
    const int active = list.selection();
    const std::string line = list.GetListItem(active);
    // The old minutes and hours are carried over. If the accrual below throws, the new number and
    // description stay in the line, while its minutes and the stamp are unchanged.
    list.replace(active, MakeListItem(number, description, GetMinutes(line), GetHours(line)));
    clock.UpdateTaskTime();
    return CommandOutcome::Done;
}

CommandOutcome adjustTask(TaskClock &clock, std::string_view adjustment)
{
    TaskList &list = clock.list();
    if (!list.hasSelection())
        return CommandOutcome::NoActiveTask;
    if (!isValidAdjustment(adjustment))
        return CommandOutcome::NothingDone;

    const int active = list.selection();
    const std::string_view value = trimmed(adjustment);
    std::string minutes;
    // With 90 minutes accrued, +15 gives 105 and -15 gives 75, while 15 replaces the 90.
    if (adjustment.starts_with('+') || adjustment.starts_with('-')) {
        // The dereference relies on isValidAdjustment having accepted the text. The change fits 32
        // bits, but its sum with the accrued minutes can still overflow.
        const std::int64_t change = *parseInt64(value);
        std::int64_t sum = 0;
        if (addOverflows(list.GetAccrued(active), change, &sum))
            throw invalidInteger(GetMinutes(list.GetListItem(active)));
        minutes = decimalText(sum);
    } else {
        // Stands as typed until the accrual writes it again in plain digits.
        minutes = value;
    }
    const std::string line = list.GetListItem(active);
    list.replace(active, withTimes(line, minutes, GetHours(line)));
    clock.UpdateTaskTime();
    return CommandOutcome::Done;
}

CommandOutcome deleteTask(TaskClock &clock)
{
    TaskList &list = clock.list();
    if (!list.hasSelection())
        return CommandOutcome::NoActiveTask;
    // The stamp is not touched and the time since it is not credited to the deleted line; it
    // remains for the task started next.
    list.remove(list.selection());
    return CommandOutcome::Done;
}

bool resetAllTimes(TaskClock &clock)
{
    TaskList &list = clock.list();
    if (list.count() == 0)
        return false;
    list.replaceEach(
        [](std::string_view item, std::string &line) { withTimesInto(item, zeroMinutes, zeroHours, line); });
    // Clearing the stamp and the selection after the reset keeps time from before it out of the
    // zeroed lines. An empty list returns earlier and leaves the clock as it was.
    clock.stop();
    return true;
}

} // namespace ledora
