// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/TaskList.h"

#include "support/TestCollations.h"

#include "ledger/Failure.h"
#include "ledger/TaskLine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>

namespace ledora {
namespace {

using test::CaselessCollation;

// Drives the sorted task list through its own calls and checks the order of the number fields, the
// selected index and, near the end, the events an observer receives. The fixture gives every test
// a fresh list whose collation ignores case, and numbers() reduces that list to its padded number
// fields for comparison. Adding puts a line at its sorted place, while replacing leaves it where
// it stands until sortAnew, so order and selection are checked separately.
std::string task(const char *number, const char *description = "")
{
    return MakeListItem(number, description, "0", "0.00");
}

class TaskListTest : public testing::Test
{
protected:
    std::vector<std::string> numbers() const
    {
        std::vector<std::string> result;
        // Each line is padded before its number is cut out, so the results are six characters wide
        // here and expected values need their trailing spaces: "9" reads back as "9     ".
        for (const auto &line : list.lines())
            result.push_back(GetTaskNum(paddedListItem(line)));
        return result;
    }

    // Declared before the list, since members are built in this order and the list's constructor
    // takes the collation; it is also destroyed after the list.
    CaselessCollation collation;
    TaskList list { collation };
};

TEST_F(TaskListTest, AddPutsEachLineAtItsSortedPlaceIgnoringCase)
{
    list.add(task("b"));
    list.add(task("9"));
    list.add(task("A"));
    list.add(task("10"));
    // Numbers compare as text: "10" comes before "9" because '1' sorts before '9'.
    EXPECT_THAT(numbers(), testing::ElementsAre("10    ", "9     ", "A     ", "b     "));
}

TEST_F(TaskListTest, LinesThatCompareEqualKeepTheirOrderOfArrival)
{
    list.add(task("X", "same"));
    list.add(task("x", "same"));
    list.add(task("X", "same"));
    EXPECT_THAT(numbers(), testing::ElementsAre("X     ", "x     ", "X     "));
    // The two lines compare equal, so they keep the order given, and index 1 still means "X" after
    // the sort.
    list.replaceAll({ task("x", "same"), task("X", "same") }, 1);
    EXPECT_THAT(numbers(), testing::ElementsAre("x     ", "X     "));
    EXPECT_EQ(list.selection(), 1);
}

TEST_F(TaskListTest, ALineEqualToTheSelectedOneGoesAfterItAndTheSelectionStays)
{
    list.add(task("a"));
    list.select(0);
    EXPECT_EQ(list.add(task("A")), 1u);
    EXPECT_THAT(numbers(), testing::ElementsAre("a     ", "A     "));
    EXPECT_EQ(list.selection(), 0);
    // The two lines differ only by case, so comparing the whole text proves that the earlier one
    // is still selected.
    EXPECT_EQ(list.item(list.selection()), task("a"));
}

TEST_F(TaskListTest, AddingBeforeTheSelectedLineKeepsItSelected)
{
    list.add(task("5"));
    list.select(0);
    // "1" goes in at index 0 and pushes the selected "5" from 0 to 1; "9" then lands at 2, behind
    // the selection, which stays.
    list.add(task("1"));
    EXPECT_EQ(list.selection(), 1);
    list.add(task("9"));
    EXPECT_EQ(list.selection(), 1);
    EXPECT_EQ(GetTaskNum(list.GetListItem(list.selection())), "5     ");
}

TEST_F(TaskListTest, ReplacementStaysInPlaceAndSelectedEvenOutOfOrder)
{
    list.add(task("1"));
    list.add(task("2"));
    list.add(task("3"));
    list.select(0);
    list.replace(0, task("9"));
    EXPECT_THAT(numbers(), testing::ElementsAre("9     ", "2     ", "3     "));
    EXPECT_EQ(list.selection(), 0);
    EXPECT_FALSE(list.isInOrder());

    list.sortAnew();
    EXPECT_THAT(numbers(), testing::ElementsAre("2     ", "3     ", "9     "));
    EXPECT_EQ(list.selection(), 2) << "the selection follows its line through the sorting";
    EXPECT_TRUE(list.isInOrder());
}

TEST_F(TaskListTest, ReplacementThatKeepsTheOrderIsNotReportedOutOfOrder)
{
    list.add(task("1"));
    list.add(task("3"));
    // Only the minutes and the last field change; number and description still sort after "1", so
    // the order holds.
    list.replace(1, MakeListItem("3", "", "5", "0.08"));
    EXPECT_TRUE(list.isInOrder());
}

TEST_F(TaskListTest, DeletingTheSelectedLineLeavesNoneSelected)
{
    list.add(task("1"));
    list.add(task("2"));
    list.add(task("3"));
    list.select(1);
    // Removing a line before the selection shifts it from 1 to 0; the next removal, at index 1,
    // lies behind it and changes nothing.
    list.remove(0);
    EXPECT_EQ(list.selection(), 0);
    list.remove(1);
    EXPECT_EQ(list.selection(), 0);
    list.remove(0);
    EXPECT_EQ(list.selection(), -1);
}

TEST_F(TaskListTest, SelectingOutsideTheListSelectsNothing)
{
    list.add(task("1"));
    for (const std::int64_t index : { -1LL, 1LL, 5LL, -7LL }) {
        // Selecting a real line first ensures that the -1 below comes from the bad index and isn't
        // left from the previous round. Index 1 equals the count, so it is the first one past the
        // end.
        list.select(0);
        list.select(index);
        EXPECT_EQ(list.selection(), -1) << index;
    }
}

TEST_F(TaskListTest, ReadingOutsideTheListFailsWithTheIndex)
{
    list.add(task("1"));
    for (const std::int64_t index : { -1LL, 1LL, 2147483647LL }) {
        try {
            list.GetListItem(index);
            FAIL() << index;
        } catch (const Failure &failure) {
            EXPECT_EQ(failure.what(), "List index out of bounds (" + std::to_string(index) + ")");
        }
    }
    EXPECT_THROW(list.GetAccrued(3), Failure);
}

TEST_F(TaskListTest, GetAccruedReadsTheMinutesField)
{
    // For the indexes below to hold, the short line " 3" must sort between "2" and "4". Its
    // minutes field is missing altogether, and "$1F" is read as hexadecimal: 1 * 16 + 15 = 31.
    list.replaceAll({ task("1"), MakeListItem("2", "", "-12", "-0.20"), " 3", MakeListItem("4", "", "$1F", ""),
                        MakeListItem("5", "", "12a", ""), MakeListItem("6", "", "12345", "205.75") },
        -1);
    EXPECT_EQ(list.GetAccrued(0), 0);
    EXPECT_EQ(list.GetAccrued(1), -12);
    EXPECT_EQ(list.GetAccrued(2), 0) << "an empty minutes field counts as 0";
    EXPECT_EQ(list.GetAccrued(3), 31);
    EXPECT_EQ(list.GetAccrued(5), 12345);
    try {
        list.GetAccrued(4);
        FAIL();
    } catch (const Failure &failure) {
        EXPECT_STREQ(failure.what(), "'12a' is not a valid integer value");
    }
}

TEST_F(TaskListTest, ReplaceAllSortsAndSelectsTheIndexedLineOfTheGivenOrder)
{
    list.add(task("keep"));
    list.select(0);
    // The index counts in the order given, before sorting: 0 means "c", which ends up at 2. The
    // earlier line and its selection are dropped.
    list.replaceAll({ task("c"), task("a"), task("b") }, 0);
    EXPECT_THAT(numbers(), testing::ElementsAre("a     ", "b     ", "c     "));
    EXPECT_EQ(list.selection(), 2);
    // Index 5 lies beyond the two lines given, so nothing is selected.
    list.replaceAll({ task("c"), task("a") }, 5);
    EXPECT_EQ(list.selection(), -1);
}

class RecordingObserver final : public TaskListObserver
{
public:
    void aboutToInsert(std::size_t index) override { events.push_back("insert " + std::to_string(index)); }
    void inserted() override { events.push_back("inserted"); }
    void aboutToRemove(std::size_t index) override { events.push_back("remove " + std::to_string(index)); }
    void removed() override { events.push_back("removed"); }
    void changed(std::size_t first, std::size_t last) override
    {
        // A single row is written as "changed 1", a range with both ends, as in "changed 1-3";
        // last is included.
        events.push_back("changed " + std::to_string(first) + (first == last ? "" : "-" + std::to_string(last)));
    }
    void aboutToReset() override { events.push_back("reset"); }
    void reset() override { events.push_back("was reset"); }
    void selectionChanged() override { events.push_back("selection"); }
    std::vector<std::string> events;
};

TEST_F(TaskListTest, TellsItsObserverOfEveryChange)
{
    RecordingObserver observer;
    list.setObserver(&observer);
    list.add(task("2"));
    list.add(task("1"));
    list.select(1);
    list.replace(1, task("2", "x"));
    list.remove(1);
    list.replaceAll({}, -1);
    // The replacement reports no selection event, as the selected index stays 1. Removing that
    // line reports one after "removed", and the final replaceAll reports one although the
    // selection was already -1.
    EXPECT_THAT(observer.events,
        testing::ElementsAre("insert 0", "inserted", "insert 0", "inserted", "selection", "changed 1", "remove 1",
            "removed", "selection", "reset", "was reset", "selection"));
}

// The lines given up are the list's, whole and in its order; the list is then as one replaced by no lines, also to
// its observer and its totals, and takes lines again as any list does.
TEST_F(TaskListTest, GivingUpTheLinesLeavesAnEmptyListAndHandsOverEveryLine)
{
    // Both lines carry minutes, 30 and 12, so a total of 0 later shows that the totals were
    // cleared too.
    list.add(MakeListItem("2", "b", "30", "0.50"));
    list.add(MakeListItem("1", "a", "12", "0.20"));
    list.select(1);
    // This must be a copy taken beforehand, because giveUpLines empties the list it is compared
    // with.
    const TextLines before = list.lines();
    RecordingObserver observer;
    // Set only after the adds and the selection, so the recorded events are those of giveUpLines
    // alone.
    list.setObserver(&observer);
    const TextLines given = list.giveUpLines();
    EXPECT_EQ(given, before);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.selection(), -1);
    EXPECT_EQ(list.totalMinutes(), 0);
    EXPECT_THAT(observer.events, testing::ElementsAre("reset", "was reset", "selection"));
    list.add(task("3"));
    EXPECT_THAT(numbers(), testing::ElementsAre("3     "));
}

} // namespace
} // namespace ledora
