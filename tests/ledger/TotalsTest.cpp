// SPDX-License-Identifier: GPL-3.0-or-later
// The totals follow each changed line instead of reading every line again; these tests hold them to
// the rule itself: every line's minutes summed afresh from the first line to the last.
#include "ledger/TaskClock.h"
#include "support/RandomChoices.h"
#include "support/TestCollations.h"

#include "ledger/CheckedArithmetic.h"
#include "ledger/Durations.h"
#include "ledger/Failure.h"
#include "ledger/TaskCommands.h"
#include "ledger/TaskLine.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <random>
#include <variant>

namespace ledora {
namespace {

using test::CaselessCollation;
using test::FakeClock;

// The totals or the failure's message.
using Outcome = std::variant<TaskClock::Totals, std::string>;

std::string describe(const Outcome &outcome)
{
    if (const auto *failure = std::get_if<std::string>(&outcome))
        return "failure " + *failure;
    const auto &totals = std::get<TaskClock::Totals>(outcome);
    return totals.minutes + " / " + totals.hours;
}

bool same(const Outcome &a, const Outcome &b)
{
    return describe(a) == describe(b);
}

// The rule as stated: the sum of GetAccrued of every line from index 0 to the last.
Outcome summedAfresh(const TaskClock &clock)
{
    const TaskList &list = clock.list();
    try {
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < list.count(); ++i) {
            const auto index = static_cast<std::int64_t>(i);
            if (addOverflows(sum, list.GetAccrued(index), &sum))
                throw invalidInteger(GetMinutes(list.GetListItem(index)));
        }
        const auto hundredths = hundredthsOfHourFromMinutes(sum);
        if (!hundredths)
            throw invalidInteger(decimalText(sum));
        return TaskClock::Totals { decimalText(sum), hoursText(*hundredths, clock.settings().decimalSeparator) };
    } catch (const Failure &failure) {
        return std::string(failure.what());
    }
}

Outcome kept(TaskClock &clock)
{
    try {
        return clock.UpdateTotals();
    } catch (const Failure &failure) {
        return std::string(failure.what());
    }
}

// Minutes texts a hand-edited file may hold: ordinary, blank, unreadable, hexadecimal, beyond the
// field, and values at the ends of the 64-bit range whose sums leave it.
const std::vector<std::string> minutesTexts = { "0", "75", "-5", "9999", "", "12a", "1.25", "$1F", "0x10", "123456",
    "-1000", "4294967296", "-4294967296", "4294967295", "9223372036854775807", "-9223372036854775808",
    "9223372036854775808", "+7", "4611686018427387903", "-4611686018427387903", "3074457345618258602", "-", "+", "1 2",
    "007", "-0", "--1", "+-1", "-999", "99\x7F" };

class RandomSession : public test::RandomChoices
{
public:
    using RandomChoices::RandomChoices;

    // A line as the program builds it, or as a hand-edited file may hold it.
    std::string handEditedLine()
    {
        const std::string minutes = minutesTexts[pick(minutesTexts.size())];
        switch (pick(7)) {
        case 0:
            return " " + number(); // short: blank minutes
        case 3:
            return MakeListItem(number(), "Caf\xE9 \xC3\xA9t\xC3\xA9", minutes, "0.00"); // not ASCII
        case 1:
            return MakeListItem(number(), "grown", minutes, "123456.78");
        case 2:
            return MakeListItem(number(), "tab\there", minutes, "1.00") + "   ";
        default:
            return MakeListItem(number(), "task", minutes, "0.00");
        }
    }

    std::vector<std::string> file()
    {
        std::vector<std::string> lines;
        const std::size_t count = pick(12);
        for (std::size_t i = 0; i < count; ++i)
            lines.push_back(
                chance(30) ? handEditedLine() : MakeListItem(number(), "t", std::to_string(pick(300)), "0.00"));
        return lines;
    }
};

// Runs one step on the ledger as the window would, keeping a failure as the standard error box would.
void step(RandomSession &random, TaskClock &ledger, FakeClock &clock)
{
    TaskList &list = ledger.list();
    const auto anyLine = [&] { return static_cast<std::int64_t>(random.pick(list.count())); };
    try {
        switch (random.pick(13)) {
        case 0:
            if (random.chance(70))
                addTask(ledger, random.number(), "new");
            else
                list.add(random.handEditedLine());
            break;
        case 1: // the user selects a line
            if (list.count() > 0) {
                list.select(anyLine());
                ledger.startSelectedTask();
                ledger.UpdateTaskTime();
            }
            break;
        case 2: // the minute tick; its totals are compared after every step
            clock.advanceSeconds(static_cast<long long>(random.pick(120)));
            if (list.hasSelection())
                ledger.UpdateTaskTime();
            break;
        case 3:
            clock.advanceSeconds(static_cast<long long>(random.pick(100000)));
            break;
        case 4:
            renameTask(ledger, random.number(), "renamed");
            break;
        case 5: {
            static const std::vector<std::string> adjustments
                = { "+15", "-25", "45", "$1F", "0X7FFFFFFF", "-2147483648", "+2147483647", "0" };
            adjustTask(ledger, adjustments[random.pick(adjustments.size())]);
            break;
        }
        case 6:
            deleteTask(ledger);
            break;
        case 7:
            if (random.chance(20))
                resetAllTimes(ledger);
            break;
        case 8:
            ledger.stop();
            break;
        case 9: // a load
            list.replaceAll(random.file(), static_cast<std::int64_t>(random.pick(14)) - 1);
            break;
        case 10: // a line changed by hand
            if (list.count() > 0)
                list.replace(anyLine(), random.handEditedLine());
            break;
        case 11: // a save sorts a line left out of place
            list.sortAnew();
            break;
        default:
            if (list.count() > 0 && random.chance(50))
                list.remove(anyLine());
            break;
        }
    } catch (const Failure &) {
        // The handler ends here, keeping what it had changed.
    }
}

TEST(TotalsTest, RandomSessionsGiveWhatSummingEveryLineGivesAtEveryMoment)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        FakeClock clock { FakeClock::at(2026, 12, 20, 9, 0, 0) };
        RegionalSettings settings;
        if (seed % 2 == 0)
            settings.decimalSeparator = ",";
        CaselessCollation collation;
        TaskClock ledger { clock, settings, collation };
        RandomSession random(seed);
        for (int i = 0; i < 400; ++i) {
            step(random, ledger, clock);
            const Outcome expected = summedAfresh(ledger);
            const Outcome actual = kept(ledger);
            if (!same(actual, expected)) {
                ADD_FAILURE() << "after step " << i << ": " << describe(actual) << ", summing afresh gives "
                              << describe(expected);
                return;
            }
        }
    }
}

class TotalsCaseTest : public testing::Test
{
protected:
    void load(std::initializer_list<const char *> minutes)
    {
        std::vector<std::string> lines;
        for (const char *text : minutes)
            lines.push_back(MakeListItem(std::to_string(lines.size()), "", text, "0.00"));
        ledger.list().replaceAll(std::move(lines), -1);
    }
    std::string failure()
    {
        try {
            ledger.UpdateTotals();
        } catch (const Failure &caught) {
            return caught.what();
        }
        return "no failure";
    }

    FakeClock clock;
    RegionalSettings settings;
    CaselessCollation collation;
    TaskClock ledger { clock, settings, collation };
};

// A long list is counted in slices at once; the first unreadable line is still the one named, in whichever
// slice it lies.
TEST_F(TotalsCaseTest, ALongListCountedInSlicesNamesTheFirstUnreadableLine)
{
    constexpr std::size_t count = 600000;
    TextLines lines;
    for (std::size_t i = 0; i < count; ++i) {
        const char *minutes = i == 450000 ? "3x" : i == 520000 ? "5y" : i % 2 == 0 ? "2" : "-1";
        lines.push_back(MakeListItem("n", "", minutes, "0.00"));
    }
    ledger.list().replaceAll(TaskList::OrderedLines { std::move(lines), -1, {} });
    EXPECT_EQ(failure(), "'3x' is not a valid integer value");
    ledger.list().replace(450000, MakeListItem("n", "", "2", "0.00"));
    EXPECT_EQ(failure(), "'5y' is not a valid integer value");
    ledger.list().replace(520000, MakeListItem("n", "", "2", "0.00"));
    EXPECT_EQ(ledger.UpdateTotals().minutes, std::to_string(count / 2));
}

// Lines put in order with their total counted ahead (beside the check of the order, for a long list) give the
// lines, the selection, the totals and the first unreadable line that the same lines counted once taken give, the
// sort having moved which unreadable line comes first.
TEST_F(TotalsCaseTest, LinesOrderedWithTheirTotalCountedAheadGiveWhatCountingThemAfterwardsGives)
{
    const auto failureOf = [](TaskClock &clock) {
        try {
            return clock.UpdateTotals().minutes;
        } catch (const Failure &caught) {
            return std::string(caught.what());
        }
    };
    for (const std::size_t count : { std::size_t { 20 }, std::size_t { 70000 } }) {
        for (const bool reversed : { false, true }) {
            SCOPED_TRACE(std::to_string(count) + (reversed ? " lines in reverse" : " lines in order"));
            std::vector<std::string> lines;
            for (std::size_t i = 0; i < count; ++i) {
                char number[24];
                std::snprintf(number, sizeof number, "%06zu", i);
                const char *minutes = i == 2 ? "3x" : i == count - 5 ? "5y" : "2";
                lines.push_back(MakeListItem(number, "", minutes, "0.00"));
            }
            if (reversed)
                std::reverse(lines.begin(), lines.end());
            TaskClock ahead { clock, settings, collation };
            ahead.list().replaceAll(TaskList::inOrderCountedAhead(TextLines(lines), 3, collation));
            TaskClock afterwards { clock, settings, collation };
            afterwards.list().replaceAll(lines, 3);
            ASSERT_EQ(ahead.list().lines(), afterwards.list().lines());
            EXPECT_EQ(ahead.list().selection(), afterwards.list().selection());
            EXPECT_EQ(failureOf(afterwards), "'3x' is not a valid integer value");
            EXPECT_EQ(failureOf(ahead), failureOf(afterwards));
            for (TaskClock *taken : { &ahead, &afterwards })
                taken->list().replace(2, MakeListItem("000002", "", "2", "0.00"));
            EXPECT_EQ(failureOf(afterwards), "'5y' is not a valid integer value");
            EXPECT_EQ(failureOf(ahead), failureOf(afterwards));
            for (TaskClock *taken : { &ahead, &afterwards })
                taken->list().replace(static_cast<std::int64_t>(count - 5), MakeListItem("x", "", "2", "0.00"));
            EXPECT_EQ(failureOf(ahead), std::to_string(2 * count));
            EXPECT_EQ(failureOf(afterwards), std::to_string(2 * count));
        }
    }
}

TEST_F(TotalsCaseTest, TheFirstUnreadableLineIsNamedAsLinesBeforeItChange)
{
    load({ "1", "2", "3x", "4", "5y" });
    EXPECT_EQ(failure(), "'3x' is not a valid integer value");
    ledger.list().replace(1, MakeListItem("1", "", "2z", "0.00"));
    EXPECT_EQ(failure(), "'2z' is not a valid integer value");
    ledger.list().remove(1);
    EXPECT_EQ(failure(), "'3x' is not a valid integer value");
    ledger.list().replace(1, MakeListItem("2", "", "3", "0.00"));
    EXPECT_EQ(failure(), "'5y' is not a valid integer value");
    ledger.list().replace(3, MakeListItem("4", "", "5", "0.00"));
    EXPECT_EQ(ledger.UpdateTotals().minutes, "13");
}

TEST_F(TotalsCaseTest, ASumBeyondTheRangeFailsAtTheLineWhereItLeavesIt)
{
    load({ "9223372036854775807", "-9223372036854775807", "1" });
    EXPECT_EQ(ledger.UpdateTotals().minutes, "1");
    ledger.list().replace(1, MakeListItem("1", "", "1", "0.00"));
    EXPECT_EQ(failure(), "'1' is not a valid integer value");
    ledger.list().replace(1, MakeListItem("1", "", "-9223372036854775807", "0.00"));
    EXPECT_EQ(ledger.UpdateTotals().minutes, "1");
}

} // namespace
} // namespace ledora
