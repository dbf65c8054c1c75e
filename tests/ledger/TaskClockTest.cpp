// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/TaskClock.h"
#include "support/TestCollations.h"

#include "ledger/Failure.h"
#include "ledger/StampText.h"
#include "ledger/TaskLine.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace ledora {
namespace {

using test::FakeClock;

using test::ByteCollation;

// Checks how a task clock turns passing time into whole minutes on the selected line, and how its
// stamp moves as it does so. The fixture ties a TaskClock to a fake clock that tests push forward
// or back between calls. Two helpers replay what the window does on a selection and on a minute
// tick, and results are read back from the line texts, the stamp and the state. Two derived
// fixtures put the same ledger into a zone with summer time, and load a list with a saved stamp.
class TaskClockTest : public testing::Test
{
protected:
    void addTasks(std::initializer_list<std::pair<const char *, const char *>> numbersAndMinutes)
    {
        for (const auto &[number, minutes] : numbersAndMinutes)
            ledger.list().add(MakeListItem(number, "", minutes, "0.00"));
    }

    // What the window does when the user selects a line.
    void userSelects(int index)
    {
        // The selection comes first because the two calls after it work on the selected line. On a
        // running clock startSelectedTask leaves the stamp alone, so the accrual that follows
        // still sees the time since the last one.
        ledger.list().select(index);
        ledger.startSelectedTask();
        ledger.UpdateTaskTime();
    }

    // The minute tick.
    void tick()
    {
        // Without a selection nothing is accrued, which lets DayRuleTest see the stamp just as
        // applyDayRule left it.
        if (!ledger.list().hasSelection())
            return;
        ledger.UpdateTaskTime();
        ledger.UpdateTotals();
    }

    std::string minutes(int index) const { return GetMinutes(ledger.list().GetListItem(index)); }
    std::string hours(int index) const { return std::string(trimmedHours(GetHours(ledger.list().GetListItem(index)))); }
    static std::string_view trimmedHours(const std::string &text)
    {
        // A field of blanks gives npos, and substr throws for a position past the end; the size of
        // the text gives an empty view instead.
        return std::string_view(text).substr(
            text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
    }
    std::string stampOf(Moment moment) const { return formatStamp(clock.toLocal(moment), settings); }

    FakeClock clock { FakeClock::at(2026, 12, 20, 9, 0, 0) };
    RegionalSettings settings;
    ByteCollation collation;
    // Declared last because it is built from the three members above, and members are initialised
    // in order of declaration. Tests change settings and assign a new clock after this point, and
    // the ledger has to follow both.
    TaskClock ledger { clock, settings, collation };
};

TEST_F(TaskClockTest, SelectingWithTheClockStoppedStartsItWithoutCrediting)
{
    addTasks({ { "1", "0" } });
    EXPECT_EQ(ledger.state(), TaskClock::State::Stopped);
    userSelects(0);
    EXPECT_EQ(ledger.state(), TaskClock::State::Running);
    EXPECT_EQ(ledger.stamp(), "12/20/26 09:00:00");
    EXPECT_EQ(minutes(0), "0");
}

// The line holds whole minutes and an accrual moves the stamp to now, so a remainder is not
// carried over: 20 seconds round to 0 and are gone. The last tick counts 2 * 60 + 60 = 180
// seconds, which is 0.05 hours.
TEST_F(TaskClockTest, AFirstTickAfterTwentySecondsLosesThemAndLaterTicksAddOneMinuteEach)
{
    addTasks({ { "1", "0" } });
    userSelects(0);
    clock.advanceSeconds(20);
    tick();
    EXPECT_EQ(minutes(0), "0");
    for (int i = 1; i <= 3; ++i) {
        clock.advanceSeconds(60);
        tick();
        EXPECT_EQ(minutes(0), std::to_string(i));
    }
    EXPECT_EQ(hours(0), "0.05");
}

// 40 seconds are 0.67 minutes and round to 1. Hours come from the seconds before that rounding: 40
// / 3600 shows as 0.01, while a full minute would show as 0.02.
TEST_F(TaskClockTest, AFirstTickAfterFortySecondsAddsAMinuteAtOnce)
{
    addTasks({ { "1", "0" } });
    userSelects(0);
    clock.advanceSeconds(40);
    tick();
    EXPECT_EQ(minutes(0), "1");
    EXPECT_EQ(hours(0), "0.01");
}

TEST_F(TaskClockTest, TicksSpreadFrom59To61SecondsStillAddOneMinuteEach)
{
    addTasks({ { "1", "0" } });
    userSelects(0);
    for (const long long ms : { 59000LL, 61400LL, 60600LL, 59500LL }) {
        clock.advanceMilliseconds(ms);
        tick();
    }
    EXPECT_EQ(minutes(0), "4");
}

// The 50 seconds since the tick go to B, since the line is changed before the accrual runs: 0
// minutes plus 50 seconds rounds to 1, and A stays at 11.
TEST_F(TaskClockTest, MovingToAnotherTaskCreditsTheNewOneWithTheTimeSinceTheLastAccrual)
{
    addTasks({ { "A", "10" }, { "B", "0" } });
    userSelects(0);
    clock.advanceSeconds(60);
    tick();
    clock.advanceSeconds(50);
    userSelects(1);
    EXPECT_EQ(minutes(0), "11");
    EXPECT_EQ(minutes(1), "1");
}

// -5 minutes plus 30 seconds is -270 seconds, or -4.5 minutes, which rounds to -5; in hours it is
// -0.075, shown as -0.08. With 45 seconds it is -4.25 minutes, which rounds to -4.
TEST_F(TaskClockTest, NegativeMinutesRoundHalfAwayFromZero)
{
    addTasks({ { "1", "-5" } });
    userSelects(0);
    clock.advanceSeconds(30);
    tick();
    EXPECT_EQ(minutes(0), "-5");
    EXPECT_EQ(hours(0), "-0.08");

    ledger.list().replace(0, MakeListItem("1", "", "-5", "0.00"));
    clock.advanceSeconds(45);
    tick();
    EXPECT_EQ(minutes(0), "-4");
}

TEST_F(TaskClockTest, StoppingCreditsNothingAndClearsSelectionAndStamp)
{
    addTasks({ { "1", "0" } });
    userSelects(0);
    clock.advanceSeconds(60);
    tick();
    clock.advanceSeconds(50);
    ledger.stop();
    EXPECT_EQ(ledger.state(), TaskClock::State::Stopped);
    EXPECT_EQ(ledger.stamp(), "");
    EXPECT_EQ(minutes(0), "1");
    clock.advanceSeconds(600);
    userSelects(0);
    EXPECT_EQ(minutes(0), "1");
}

// Held means that a stamp remains but no line is selected. Task 2 moves up to index 0 and gets 20
// + 600 = 620 seconds, 10.33 minutes, rounded to 10.
TEST_F(TaskClockTest, DeletingTheActiveTaskHoldsTheClockForTheNextSelection)
{
    addTasks({ { "1", "0" }, { "2", "0" } });
    userSelects(0);
    clock.advanceSeconds(60);
    tick();
    clock.advanceSeconds(20);
    ledger.list().remove(0);
    EXPECT_EQ(ledger.state(), TaskClock::State::Held);
    clock.advanceSeconds(600);
    userSelects(0);
    EXPECT_EQ(minutes(0), "10") << "ten minutes plus the 20 seconds since the last tick";
}

// The lines carry 0.00 hours, so 1.50 can only come from the minutes: 90 / 60. Likewise 74073 / 60
// is exactly 1234.55.
TEST_F(TaskClockTest, TotalsSumTheMinutesFieldsAndShowExactHundredths)
{
    addTasks({ { "1", "30" }, { "2", "45" }, { "3", "15" } });
    EXPECT_EQ(ledger.UpdateTotals().minutes, "90");
    EXPECT_EQ(ledger.UpdateTotals().hours, "1.50");

    ledger.list().replaceAll({ MakeListItem("1", "", "74073", "1234.55") }, -1);
    EXPECT_EQ(ledger.UpdateTotals().hours, "1234.55");

    ledger.list().replaceAll({}, -1);
    EXPECT_EQ(ledger.UpdateTotals().minutes, "0");
    EXPECT_EQ(ledger.UpdateTotals().hours, "0.00");
}

TEST_F(TaskClockTest, TotalsFollowTheDecimalSeparator)
{
    settings.decimalSeparator = ",";
    addTasks({ { "1", "90" } });
    EXPECT_EQ(ledger.UpdateTotals().hours, "1,50");
    userSelects(0);
    EXPECT_EQ(hours(0), "1,50");
}

TEST_F(TaskClockTest, AnUnreadableLineStopsTheTotals)
{
    addTasks({ { "1", "30" }, { "2", "12a" } });
    try {
        ledger.UpdateTotals();
        FAIL();
    } catch (const Failure &failure) {
        EXPECT_STREQ(failure.what(), "'12a' is not a valid integer value");
    }
}

TEST_F(TaskClockTest, ASuspendOfTwoHoursIsCreditedAtTheNextTick)
{
    addTasks({ { "1", "0" } });
    userSelects(0);
    clock.advanceSeconds(2 * 3600);
    tick();
    EXPECT_EQ(minutes(0), "120");
    EXPECT_EQ(hours(0), "2.00");
}

// The stamp has to follow the clock back to 08:00:00. If it stayed at 09:00:00, the next minute
// would still lie before it and add nothing.
TEST_F(TaskClockTest, AClockSetBackCreditsNothingAndMovesTheStampToNow)
{
    addTasks({ { "1", "10" } });
    userSelects(0);
    clock.advanceSeconds(-3600);
    tick();
    EXPECT_EQ(minutes(0), "10");
    EXPECT_EQ(ledger.stamp(), stampOf(clock.now()));
    clock.advanceSeconds(60);
    tick();
    EXPECT_EQ(minutes(0), "11");
}

TEST_F(TaskClockTest, AnUnreadableStampFailsAndLeavesLineAndStamp)
{
    addTasks({ { "1", "5" } });
    ledger.list().select(0);
    ledger.setStamp("yesterday noon");
    const std::string line(ledger.list().item(0));
    try {
        ledger.UpdateTaskTime();
        FAIL();
    } catch (const Failure &failure) {
        EXPECT_STREQ(failure.what(), "'yesterday noon' is not a valid date and time");
    }
    EXPECT_EQ(ledger.list().item(0), line);
    EXPECT_EQ(ledger.stamp(), "yesterday noon");

    ledger.setStamp("");
    EXPECT_THROW(ledger.UpdateTaskTime(), Failure) << "an empty stamp beside an active task fails the same way";
}

TEST_F(TaskClockTest, AnUnreadableMinutesFieldFailsAndLeavesLineAndStamp)
{
    addTasks({ { "1", "12a" } });
    ledger.list().select(0);
    ledger.stampNow();
    const std::string stamp = ledger.stamp();
    // Time must pass here, or a stamp wrongly moved to now would have the same text as before.
    clock.advanceSeconds(60);
    EXPECT_THROW(ledger.UpdateTaskTime(), Failure);
    EXPECT_EQ(ledger.stamp(), stamp);
    EXPECT_EQ(minutes(0), "12a");
}

// The minutes are the largest signed 64-bit value, so multiplying them by 60 cannot fit in that
// type.
TEST_F(TaskClockTest, MinutesTooLargeToCountInSecondsFailInsteadOfWrapping)
{
    addTasks({ { "1", "9223372036854775807" } });
    ledger.list().select(0);
    ledger.stampNow();
    const std::string line(ledger.list().item(0));
    EXPECT_THROW(ledger.UpdateTaskTime(), Failure);
    EXPECT_EQ(ledger.list().item(0), line);
}

TEST_F(TaskClockTest, ValuesBeyondTheFieldsSurviveTheClock)
{
    addTasks({ { "1", "12344" } });
    userSelects(0);
    clock.advanceSeconds(60);
    tick();
    EXPECT_EQ(minutes(0), "12345");
    EXPECT_EQ(hours(0), "205.75");
    EXPECT_EQ(ledger.list().GetAccrued(0), 12345);
}

// The count runs from the stamp's 09:00:00 to 09:00:29.6, taken as 30 seconds, and half a minute
// rounds up to 1. The exact moments are 28.9 seconds apart, which would add nothing.
TEST_F(TaskClockTest, AStampTextDropsTheFractionOfASecond)
{
    clock.set(FakeClock::at(2026, 12, 20, 9, 0, 0, 700));
    addTasks({ { "1", "0" } });
    userSelects(0);
    EXPECT_EQ(ledger.stamp(), "12/20/26 09:00:00");
    clock.set(FakeClock::at(2026, 12, 20, 9, 0, 29, 600));
    tick();
    EXPECT_EQ(minutes(0), "1") << "now reads as 09:00:30, thirty seconds after the stamp";
}

// A zone one hour ahead of UTC with summer time from 29 March 01:00 UTC to 25 October 01:00 UTC.
class DaylightSavingTest : public TaskClockTest
{
protected:
    // Moments are given in UTC and the second argument is the offset in minutes, so 00:30 UTC
    // reads as 01:30 here. The ledger already exists and sees the new clock through the fixture's
    // member.
    void SetUp() override
    {
        clock = FakeClock(FakeClock::at(2026, 3, 29, 0, 30, 0), 60);
        clock.setSummerTime(FakeClock::at(2026, 3, 29, 1, 0, 0), FakeClock::at(2026, 10, 25, 1, 0, 0));
    }
};

TEST_F(DaylightSavingTest, TheSpringChangeAddsNoHour)
{
    addTasks({ { "1", "0" } });
    userSelects(0);
    EXPECT_EQ(ledger.stamp(), "3/29/26 01:30:00");
    clock.advanceSeconds(3600);
    tick();
    EXPECT_EQ(ledger.stamp(), "3/29/26 03:30:00");
    EXPECT_EQ(minutes(0), "60");
}

TEST_F(DaylightSavingTest, TheAutumnChangeRemovesNoHourEvenInTheRepeatedHour)
{
    clock.set(FakeClock::at(2026, 10, 25, 0, 10, 0)); // 02:10 summer time, before the change
    addTasks({ { "1", "0" } });
    userSelects(0);
    EXPECT_EQ(ledger.stamp(), "10/25/26 02:10:00");
    clock.advanceSeconds(3600); // 02:10 again, now standard time
    tick();
    EXPECT_EQ(ledger.stamp(), "10/25/26 02:10:00");
    EXPECT_EQ(minutes(0), "60");
    // Both 02:10 stamps have the same text. Were the text read back as the first of them, this
    // tick would count 70 minutes instead of 10 and give 130.
    clock.advanceSeconds(600);
    tick();
    EXPECT_EQ(minutes(0), "70") << "the stamp taken in this run keeps its exact moment";
}

// A stamp set as text carries no exact moment, so it has to be worked out with the offset in force
// at that local time, 60 minutes, and not with the 120 minutes in force now.
TEST_F(DaylightSavingTest, AStampReadFromTextAcrossTheChangeCountsTrueTime)
{
    clock.set(FakeClock::at(2026, 3, 29, 2, 0, 0)); // 04:00 summer time
    addTasks({ { "1", "0" } });
    ledger.list().select(0);
    ledger.setStamp("3/29/26 01:00:00"); // standard time, two hours on the wall, one in truth
    ledger.UpdateTaskTime();
    EXPECT_EQ(minutes(0), "120") << "01:00 standard time is 00:00 UTC, two hours before 02:00 UTC";
}

class DayRuleTest : public TaskClockTest
{
protected:
    // Follows the order of a program start: lines and selection, then the saved stamp, then the
    // day rule, then the first tick. The rule depends on both the stamp and the selection, so they
    // are set before it.
    void load(const char *stamp, int selected)
    {
        ledger.list().replaceAll({ MakeListItem("1", "", "10", "0.17") }, selected);
        ledger.setStamp(stamp);
        ledger.applyDayRule();
        tick();
    }
};

TEST_F(DayRuleTest, AStampOfTodayCreditsTheTimeWhileClosed)
{
    load("12/20/26 07:00:00", 0);
    EXPECT_EQ(minutes(0), "130");
    EXPECT_EQ(hours(0), "2.17");
}

TEST_F(DayRuleTest, AStampOfAnEarlierDayMovesToNowAndCreditsNothing)
{
    load("12/19/26 23:00:00", 0);
    EXPECT_EQ(minutes(0), "10");
    EXPECT_EQ(ledger.stamp(), "12/20/26 09:00:00");
}

TEST_F(DayRuleTest, AStampOfALaterDayIsLeftAsItIs)
{
    load("12/21/26 08:00:00", 0);
    EXPECT_EQ(minutes(0), "10");
    EXPECT_EQ(ledger.stamp(), "12/20/26 09:00:00") << "the tick's accrual moves it, crediting nothing";
}

// Without the rule the tick would fail, because an accrual on a selected line cannot read an empty
// stamp.
TEST_F(DayRuleTest, AnEmptyStampWithASelectedTaskStartsItsClockNow)
{
    load("", 0);
    EXPECT_EQ(ledger.stamp(), "12/20/26 09:00:00");
    EXPECT_EQ(minutes(0), "10");
}

// With no selection the tick returns at once, so these stamps show the rule alone: today stays, an
// earlier day becomes now, a later day stays.
TEST_F(DayRuleTest, AStampWithoutASelectedTaskStaysAfterTheDateTest)
{
    load("12/20/26 07:00:00", -1);
    EXPECT_EQ(ledger.state(), TaskClock::State::Held);
    EXPECT_EQ(ledger.stamp(), "12/20/26 07:00:00");
    load("12/18/26 07:00:00", -1);
    EXPECT_EQ(ledger.stamp(), "12/20/26 09:00:00");
    load("12/21/26 08:00:00", -1);
    EXPECT_EQ(ledger.stamp(), "12/21/26 08:00:00") << "a stamp of a later day is left as it is";
}

TEST_F(DayRuleTest, AStampThatDoesNotReadFails)
{
    ledger.list().replaceAll({ MakeListItem("1", "", "10", "0.17") }, 0);
    ledger.setStamp("20.12.26 07:00:00");
    EXPECT_THROW(ledger.applyDayRule(), Failure);
}

} // namespace
} // namespace ledora
