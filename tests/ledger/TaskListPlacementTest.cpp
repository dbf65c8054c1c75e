// SPDX-License-Identifier: GPL-3.0-or-later
// Sorting the list anew moves only the lines left out of place, each by a search; these tests hold the list,
// and a view that follows it by its reports alone, to a plain vector sorted whole by a stable sort.
#include "ledger/TaskList.h"

#include "ledger/TaskLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <numeric>
#include <random>

namespace ledora {
namespace {

// Two levels, as a locale's collation has them: first the text without case and without '~' (an accent),
// and only between lines equal so, the text with its accents. A reset of the times can turn the order of
// two lines whose times told them apart.
class AccentCollation final : public Collation
{
public:
    int compare(std::string_view a, std::string_view b) const override
    {
        if (const int first = compareFolded(a, b, true))
            return first;
        return compareFolded(a, b, false);
    }

private:
    static std::string folded(std::string_view text, bool withoutAccents)
    {
        std::string result;
        for (const char c : text) {
            if (!(withoutAccents && c == '~'))
                result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return result;
    }
    static int compareFolded(std::string_view a, std::string_view b, bool withoutAccents)
    {
        const int order = folded(a, withoutAccents).compare(folded(b, withoutAccents));
        return (order > 0) - (order < 0);
    }
};

// A view of the list that knows only what the list reports; its selection moves with the rows, as an item
// view's does.
class FollowingView final : public TaskListObserver
{
public:
    explicit FollowingView(const TaskList &list)
        : m_list(list)
    { }
    void aboutToInsert(std::size_t index) override { m_pending = index; }
    void inserted() override
    {
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(m_pending), std::string(m_list.item(m_pending)));
        if (selection >= static_cast<int>(m_pending))
            ++selection;
    }
    void aboutToRemove(std::size_t index) override
    {
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index));
        const auto row = static_cast<int>(index);
        selection = selection == row ? -1 : selection > row ? selection - 1 : selection;
    }
    void removed() override { }
    void changed(std::size_t first, std::size_t last) override
    {
        for (std::size_t row = first; row <= last; ++row)
            rows[row] = m_list.item(static_cast<std::int64_t>(row));
    }
    void aboutToReset() override { }
    void reset() override
    {
        rows.clear();
        for (const std::string_view line : m_list.lines())
            rows.emplace_back(line);
    }
    void selectionChanged() override { selection = m_list.selection(); }

    std::vector<std::string> rows;
    int selection = -1;

private:
    const TaskList &m_list;
    std::size_t m_pending = 0;
};

// The list as its rules state it, sorted whole.
struct Reference
{
    const Collation &collation;
    std::vector<std::string> lines;
    int selection = -1;

    bool before(const std::string &a, const std::string &b) const { return collation.compare(a, b) < 0; }
    void add(const std::string &line)
    {
        const auto place = std::upper_bound(
            lines.begin(), lines.end(), line, [&](const std::string &a, const std::string &b) { return before(a, b); });
        const auto index = static_cast<int>(place - lines.begin());
        lines.insert(place, line);
        if (selection >= index)
            ++selection;
    }
    void remove(int index)
    {
        lines.erase(lines.begin() + index);
        selection = selection == index ? -1 : selection > index ? selection - 1 : selection;
    }
    void sortAnew()
    {
        std::vector<std::size_t> order(lines.size());
        std::iota(order.begin(), order.end(), std::size_t { 0 });
        std::stable_sort(
            order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return before(lines[a], lines[b]); });
        std::vector<std::string> sorted;
        int sortedSelection = -1;
        for (std::size_t i = 0; i < order.size(); ++i) {
            sorted.push_back(lines[order[i]]);
            if (static_cast<int>(order[i]) == selection)
                sortedSelection = static_cast<int>(i);
        }
        lines = sorted;
        selection = sortedSelection;
    }
};

std::string randomLine(std::mt19937 &random, int minutes)
{
    // Few numbers and names, so that many lines compare equal or differ by case or accent alone.
    static const std::vector<std::string> numbers = { "1", "2", "10", "A", "a", "b" };
    static const std::vector<std::string> names = { "cafe", "caf~e", "Cafe", "tea", "t~ea", "" };
    const auto pick = [&](const std::vector<std::string> &from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    return MakeListItem(pick(numbers), pick(names), std::to_string(minutes), "0.00");
}

TEST(TaskListPlacement, RandomSessionsGiveTheOrderOfAStableSortOfTheWholeList)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto pick
            = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
        AccentCollation collation;
        TaskList list { collation };
        FollowingView view { list };
        list.setObserver(&view);
        Reference expected { collation, {}, -1 };
        for (int step = 0; step < 300; ++step) {
            // Every third seed saves seldom, so that many lines are out of place at a save.
            std::size_t choice = pick(10);
            if (choice > 6 && seed % 3 == 0 && pick(20) != 0)
                choice = 3;
            const std::string line = randomLine(random, static_cast<int>(pick(30)));
            if (list.count() == 0 || choice == 0 || choice == 1) {
                list.add(line);
                expected.add(line);
            } else if (choice == 2) {
                const auto at = static_cast<int>(pick(list.count()));
                list.select(at);
                expected.selection = at;
            } else if (choice == 3 || choice == 4) {
                // A rename or a new time, left where it is however it sorts now.
                const auto at = static_cast<int>(pick(list.count()));
                list.replace(at, line);
                expected.lines[static_cast<std::size_t>(at)] = line;
            } else if (choice == 5) {
                const auto at = static_cast<int>(pick(list.count()));
                list.remove(at);
                expected.remove(at);
            } else if (choice == 6) {
                list.replaceEach(
                    [](std::string_view item, std::string &line) { withTimesInto(item, "0", "0.00", line); });
                for (std::string &each : expected.lines)
                    each = withTimes(paddedListItem(each), "0", "0.00");
            } else {
                list.sortAnew();
                expected.sortAnew();
                ASSERT_TRUE(list.isInOrder());
            }
            ASSERT_EQ(list.lines().toStrings(), expected.lines) << "after step " << step << ", change " << choice;
            ASSERT_EQ(list.selection(), expected.selection) << "after step " << step << ", change " << choice;
            ASSERT_EQ(view.rows, expected.lines) << "the view, after step " << step << ", change " << choice;
            ASSERT_EQ(view.selection, expected.selection) << "the view, after step " << step << ", change " << choice;
        }
    }
}

// A list restored from the lines of another in their order, lines out of place among them (a journal's base that
// carries the state), goes on as the other does: the same commands leave the same lines and selection.
TEST(TaskListPlacement, AListRestoredFromTheLinesOfAnotherInTheirOrderGoesOnAsThatOne)
{
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto pick
            = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
        AccentCollation collation;
        TaskList run { collation };
        TaskList restored { collation };
        for (int step = 0; step < 200; ++step) {
            const std::size_t choice = pick(12);
            const std::string line = randomLine(random, static_cast<int>(pick(30)));
            const auto at = static_cast<std::int64_t>(run.count() == 0 ? 0 : pick(run.count()));
            if (choice == 0) {
                restored.restore(run.lines(), run.selection());
                ASSERT_EQ(restored.lines(), run.lines());
                ASSERT_EQ(restored.selection(), run.selection());
                continue;
            }
            if (run.count() == 0 || choice <= 3) {
                run.add(line);
                restored.add(line);
            } else if (choice <= 7) {
                run.replace(at, line);
                restored.replace(at, line);
            } else if (choice == 8) {
                run.select(at);
                restored.select(at);
            } else if (choice == 9) {
                run.remove(at);
                restored.remove(at);
            } else {
                run.sortAnew();
                restored.sortAnew();
            }
            ASSERT_EQ(restored.lines().toStrings(), run.lines().toStrings()) << "after step " << step;
            ASSERT_EQ(restored.selection(), run.selection()) << "after step " << step;
        }
    }
}

// A save after a rename moves that line alone: it leaves the list and comes back at its place.
TEST(TaskListPlacement, ALineOutOfPlaceIsMovedAloneByTheSave)
{
    AccentCollation collation;
    TaskList list { collation };
    for (const char *number : { "1", "2", "3", "4", "5" })
        list.add(MakeListItem(number, "", "0", "0.00"));
    list.select(0);
    list.replace(0, MakeListItem("4", "z", "0", "0.00"));
    class Recorder final : public TaskListObserver
    {
    public:
        void aboutToInsert(std::size_t index) override { events.push_back("insert " + std::to_string(index)); }
        void inserted() override { }
        void aboutToRemove(std::size_t index) override { events.push_back("remove " + std::to_string(index)); }
        void removed() override { }
        void changed(std::size_t, std::size_t) override { events.emplace_back("changed"); }
        void aboutToReset() override { events.emplace_back("reset"); }
        void reset() override { }
        void selectionChanged() override { events.emplace_back("selection"); }
        std::vector<std::string> events;
    } recorder;
    list.setObserver(&recorder);
    list.sortAnew();
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "remove 0", "insert 3", "selection" }));
    EXPECT_EQ(list.selection(), 3);
    EXPECT_EQ(list.item(3), MakeListItem("4", "z", "0", "0.00"));
    list.setObserver(nullptr);
}

} // namespace
} // namespace ledora
