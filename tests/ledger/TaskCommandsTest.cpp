// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/TaskCommands.h"
#include "support/TestCollations.h"

#include "ledger/Failure.h"
#include "ledger/TaskLine.h"
#include "support/FakeClock.h"
#include "support/NamedRow.h"

#include <gtest/gtest.h>

namespace ledora {
namespace {

using test::FakeClock;

using test::ByteCollation;

// Checks the commands a user gives on tasks: add, rename, adjust, delete and reset all. They are
// free functions that change the ledger's list and clock and report through a CommandOutcome, a
// bool or a Failure. A test loads lines, may let the fake clock run, calls a command and then
// reads the line, the selection and the state. Much of it concerns order within a command, such as
// whether the line is written before or after time is accrued.
class TaskCommandsTest : public testing::Test
{
protected:
    // Stamps the clock only when a line is active: an accrual on an active line with an empty
    // stamp throws, while without an active line the clock is meant to stay stopped.
    void load(std::initializer_list<std::pair<const char *, const char *>> tasks, int active)
    {
        std::vector<std::string> lines;
        for (const auto &[number, minutes] : tasks)
            lines.push_back(MakeListItem(number, "work", minutes, "0.00"));
        ledger.list().replaceAll(lines, active);
        if (active >= 0)
            ledger.stampNow();
    }
    std::string minutes(int index) const { return GetMinutes(ledger.list().GetListItem(index)); }
    std::string number(int index) const { return GetTaskNum(ledger.list().GetListItem(index)); }

    FakeClock clock { FakeClock::at(2026, 12, 20, 9, 0, 0) };
    RegionalSettings settings;
    ByteCollation collation;
    TaskClock ledger { clock, settings, collation };
};

TEST_F(TaskCommandsTest, AddPutsATaskOfZeroAtItsPlaceAndKeepsTheActiveTask)
{
    load({ { "5", "10" } }, 0);
    EXPECT_EQ(addTask(ledger, "a100", "Design review"), CommandOutcome::Done);
    EXPECT_EQ(addTask(ledger, "1", ""), CommandOutcome::Done);
    EXPECT_EQ(ledger.list().item(0), MakeListItem("1", "", "0", "0.00"));
    EXPECT_EQ(ledger.list().selection(), 1);
    EXPECT_EQ(number(ledger.list().selection()), "5     ");
    EXPECT_EQ(minutes(1), "10") << "nothing is accrued";
}

TEST_F(TaskCommandsTest, AddKeepsALeadingBlankAndRefusesABlankNumber)
{
    EXPECT_EQ(addTask(ledger, " \t ", "x"), CommandOutcome::NothingDone);
    EXPECT_EQ(ledger.list().count(), 0u);
    EXPECT_EQ(addTask(ledger, " 7", "x"), CommandOutcome::Done);
    EXPECT_EQ(number(0), " 7    ");
    EXPECT_EQ(addTask(ledger, "7", "x"), CommandOutcome::Done);
    EXPECT_EQ(addTask(ledger, "7", "x"), CommandOutcome::Done) << "numbers need not be unique";
    EXPECT_EQ(ledger.list().count(), 3u);
}

TEST_F(TaskCommandsTest, RenameFieldsAreTrimmed)
{
    EXPECT_FALSE(activeTaskFields(ledger));
    load({ { "A1", "0" } }, 0);
    const auto fields = activeTaskFields(ledger);
    // ASSERT leaves the test here, since going on would dereference an empty optional.
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->number, "A1");
    EXPECT_EQ(fields->description, "work");
}

// The 45 seconds make 10.75 minutes, rounded to 11, so a rename accrues as well. The line keeps
// index 0 although 9 belongs after 2 and 3, which is why the list is no longer in order.
TEST_F(TaskCommandsTest, RenameKeepsTheLineInPlaceAndActiveAndAccrues)
{
    load({ { "1", "10" }, { "2", "0" }, { "3", "0" } }, 0);
    clock.advanceSeconds(45);
    EXPECT_EQ(renameTask(ledger, "9", "moved"), CommandOutcome::Done);
    EXPECT_EQ(number(0), "9     ");
    EXPECT_EQ(GetTaskName(ledger.list().GetListItem(0)), "moved" + std::string(33, ' '));
    EXPECT_EQ(ledger.list().selection(), 0);
    EXPECT_EQ(minutes(0), "11");
    EXPECT_FALSE(ledger.list().isInOrder());
}

TEST_F(TaskCommandsTest, RenameNeedsAnActiveTaskAndANumber)
{
    load({ { "1", "10" } }, -1);
    EXPECT_EQ(renameTask(ledger, "2", "x"), CommandOutcome::NoActiveTask);
    ledger.list().select(0);
    ledger.stampNow();
    EXPECT_EQ(renameTask(ledger, "  ", "x"), CommandOutcome::NothingDone);
    EXPECT_EQ(number(0), "1     ");
}

// The rows are aggregates: the first text in the braces goes to the NamedRow base and the rest
// fill these fields in order, so moving a field changes what each row means.
struct AdjustCase : test::NamedRow
{
    const char *text;
    const char *minutes; // after the adjustment; 20 when nothing changes
    CommandOutcome outcome;
};

// TaskCommandsTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Adjustment : public TaskCommandsTest, public testing::WithParamInterface<AdjustCase>
{
};

TEST_P(Adjustment, SetsOrChangesTheMinutesRightAfterAnAccrual)
{
    load({ { "1", "20" } }, 0);
    EXPECT_EQ(adjustTask(ledger, GetParam().text), GetParam().outcome);
    EXPECT_EQ(minutes(0), GetParam().minutes);
}

// A sign as the very first character makes the change relative: +15 gives 20 + 15 = 35. A blank
// before it makes the number absolute, so " +5" sets 5. Hex takes a $ or 0X prefix but no sign,
// and $FFFFFFFF is too large for a signed 32-bit value. Text that does not read in full leaves the
// 20 as it was.
INSTANTIATE_TEST_SUITE_P(Texts, Adjustment,
    testing::Values(AdjustCase { "PlusFifteen", "+15", "35", CommandOutcome::Done },
        AdjustCase { "MinusTwentyFive", "-25", "-5", CommandOutcome::Done },
        AdjustCase { "Absolute", "45", "45", CommandOutcome::Done },
        AdjustCase { "BlankBeforePlusIsAbsolute", " +5", "5", CommandOutcome::Done },
        AdjustCase { "BlankBeforeMinusIsAbsolute", " -5", "-5", CommandOutcome::Done },
        AdjustCase { "Dollar", "$1F", "31", CommandOutcome::Done },
        AdjustCase { "ZeroX", "0X1F", "31", CommandOutcome::Done },
        AdjustCase { "LeadingZeros", "007", "7", CommandOutcome::Done },
        AdjustCase { "FiveDigitsKeptWhole", "12345", "12345", CommandOutcome::Done },
        AdjustCase { "SixDigitsKeptWhole", "999999", "999999", CommandOutcome::Done },
        AdjustCase { "RelativeBeyondTheField", "+9999", "10019", CommandOutcome::Done },
        AdjustCase { "TrailingBlank", "+5 ", "20", CommandOutcome::NothingDone },
        AdjustCase { "LoneSign", "+", "20", CommandOutcome::NothingDone },
        AdjustCase { "TrailingLetter", "12a", "20", CommandOutcome::NothingDone },
        AdjustCase { "Empty", "", "20", CommandOutcome::NothingDone },
        AdjustCase { "SignedHex", "+$1F", "20", CommandOutcome::NothingDone },
        AdjustCase { "PrefixOnly", "$", "20", CommandOutcome::NothingDone },
        AdjustCase { "InnerBlank", "1 2", "20", CommandOutcome::NothingDone },
        AdjustCase { "Beyond32Bits", "$FFFFFFFF", "20", CommandOutcome::NothingDone }),
    test::rowName);

// The new minutes are written first and the pending time is accrued on top: 45 minutes plus 45
// seconds is 45.75, rounded to 46.
TEST_F(TaskCommandsTest, AdjustingFortyFiveSecondsAfterTheLastAccrualShowsOneMinuteMore)
{
    load({ { "1", "20" } }, 0);
    clock.advanceSeconds(45);
    adjustTask(ledger, "45");
    EXPECT_EQ(minutes(0), "46");
}

TEST_F(TaskCommandsTest, AdjustWithoutActiveTaskChangesNothing)
{
    load({ { "1", "20" } }, -1);
    EXPECT_EQ(adjustTask(ledger, "45"), CommandOutcome::NoActiveTask);
    EXPECT_EQ(minutes(0), "20");
}

// A relative change has to read the old minutes and fails on 12a before anything is written. An
// absolute one does not need them.
TEST_F(TaskCommandsTest, ARelativeAdjustmentOfAnUnreadableLineFailsAndChangesNothing)
{
    load({ { "1", "12a" } }, 0);
    const std::string line(ledger.list().item(0));
    EXPECT_THROW(adjustTask(ledger, "+5"), Failure);
    EXPECT_EQ(ledger.list().item(0), line);
    EXPECT_EQ(adjustTask(ledger, "5"), CommandOutcome::Done) << "an absolute one repairs it";
    EXPECT_EQ(minutes(0), "5");
}

// The adjustment is written before the accrual reads the stamp, and it is not taken back when that
// read throws.
TEST_F(TaskCommandsTest, AnAdjustmentWhoseAccrualFailsLeavesTheNewLine)
{
    load({ { "1", "20" } }, 0);
    ledger.setStamp("not a stamp");
    EXPECT_THROW(adjustTask(ledger, "45"), Failure);
    EXPECT_EQ(minutes(0), "45");
}

// Task 1 is still in the list, but deleting leaves no line selected, so the second call has
// nothing to act on.
TEST_F(TaskCommandsTest, DeleteHoldsTheClockAndASecondDeleteFindsNoTask)
{
    load({ { "1", "20" }, { "2", "0" } }, 1);
    EXPECT_EQ(deleteTask(ledger), CommandOutcome::Done);
    EXPECT_EQ(ledger.list().count(), 1u);
    EXPECT_EQ(ledger.state(), TaskClock::State::Held);
    EXPECT_EQ(deleteTask(ledger), CommandOutcome::NoActiveTask);
}

// The lines include a negative value and one wider than its field, so a reset must also bring a
// grown line back to the standard width.
TEST_F(TaskCommandsTest, ResetAllZeroesEveryLineAndStopsTheClock)
{
    load({ { "1", "20" }, { "2", "-5" }, { "3", "12345" } }, 2);
    EXPECT_TRUE(resetAllTimes(ledger));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ledger.list().item(i), MakeListItem(GetTaskNum(ledger.list().GetListItem(i)), "work", "0", "0.00"));
    EXPECT_EQ(ledger.state(), TaskClock::State::Stopped);
}

// With no lines to reset the function returns false before it touches the clock, so the stamp
// stays and the state is Held, not Stopped.
TEST_F(TaskCommandsTest, ResetAllOfAnEmptyListLeavesAHeldClock)
{
    ledger.setStamp("12/20/26 08:00:00");
    EXPECT_FALSE(resetAllTimes(ledger));
    EXPECT_EQ(ledger.state(), TaskClock::State::Held);
}

} // namespace
} // namespace ledora
