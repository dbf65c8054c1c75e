// SPDX-License-Identifier: GPL-3.0-or-later
// The lines share one block of text that is made anew as it fills; these tests hold them to a plain vector of
// strings under the same changes, lines that view the block itself among them.
#include "ledger/TextLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>

namespace ledora {
namespace {

std::string randomLine(std::mt19937 &random)
{
    static constexpr std::string_view letters = "abcXYZ 019\xC3\xA9";
    std::string line(std::uniform_int_distribution<std::size_t>(0, 70)(random), ' ');
    for (char &c : line)
        c = letters[std::uniform_int_distribution<std::size_t>(0, letters.size() - 1)(random)];
    return line;
}

TEST(TextLines, FollowsAVectorOfStringsThroughRandomChanges)
{
    for (unsigned session = 0; session < 200; ++session) {
        SCOPED_TRACE("session " + std::to_string(session));
        std::mt19937 random(session);
        const auto pick
            = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
        TextLines lines;
        std::vector<std::string> expected;
        if (session % 2 == 0)
            lines.reserve(4, 100); // little room, so that the block is made anew often
        for (int step = 0; step < 300; ++step) {
            const std::size_t choice = pick(11);
            if (expected.empty() || choice == 0) {
                const std::string line = randomLine(random);
                lines.push_back(line);
                expected.push_back(line);
            } else if (choice == 1) {
                const std::size_t at = pick(expected.size() + 1);
                const std::string line = randomLine(random);
                lines.insert(at, line);
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), line);
            } else if (choice == 2) {
                // A line of the lines themselves, copied while the block may be made anew.
                const std::size_t from = pick(expected.size());
                const std::size_t at = pick(expected.size() + 1);
                lines.insert(at, lines[from]);
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), std::string(expected[from]));
            } else if (choice == 3) {
                const std::size_t at = pick(expected.size());
                const std::string line = randomLine(random);
                lines.replace(at, line);
                expected[at] = line;
            } else if (choice == 4) {
                const std::size_t at = pick(expected.size());
                const std::size_t from = pick(expected.size());
                lines.replace(at, lines[from].substr(lines[from].size() / 2));
                expected[at] = expected[from].substr(expected[from].size() / 2);
            } else if (choice == 5) {
                const std::size_t at = pick(expected.size());
                lines.erase(at);
                expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
            } else if (choice == 6) {
                const std::string more = randomLine(random);
                lines.appendToBack(more);
                expected.back() += more;
            } else if (choice == 7) {
                std::vector<std::size_t> order(expected.size());
                std::iota(order.begin(), order.end(), std::size_t { 0 });
                std::shuffle(order.begin(), order.end(), random);
                lines.reorder(order);
                std::vector<std::string> reordered;
                for (const std::size_t from : order)
                    reordered.push_back(expected[from]);
                expected = reordered;
            } else if (choice == 8) {
                lines.pop_back();
                expected.pop_back();
            } else if (choice == 9) {
                // The same length: written over the old text where it stands.
                const std::size_t at = pick(expected.size());
                std::string line = randomLine(random);
                line.resize(expected[at].size(), '#');
                lines.replace(at, line);
                expected[at] = line;
            } else {
                // The same length from the block itself, overlapping the line it replaces.
                const std::size_t at = pick(expected.size());
                const std::string_view line = lines[at];
                const std::size_t shift = line.empty() ? 0 : pick(line.size());
                const std::string_view source(line.data() + shift, line.size() - shift);
                std::string wanted = expected[at].substr(shift);
                if (at + 1 < expected.size() && lines[at + 1].size() >= shift) {
                    lines.replace(at, std::string(source) + std::string(lines[at + 1].substr(0, shift)));
                    wanted += expected[at + 1].substr(0, shift);
                } else {
                    lines.replace(at, source);
                }
                expected[at] = wanted;
            }
            if (step % 50 == 49)
                lines.shrinkToFit();
            ASSERT_EQ(lines.toStrings(), expected) << "after step " << step << ", change " << choice;
        }
    }
}

TEST(TextLines, ALineGrownPieceByPieceStaysWhereItIsWithinItsRoom)
{
    TextLines lines;
    lines.reserve(1, 30);
    lines.push_back("0123456789");
    const char *start = lines[0].data();
    lines.appendToBack("0123456789");
    lines.appendToBack("0123456789");
    EXPECT_EQ(lines[0], "012345678901234567890123456789");
    EXPECT_EQ(lines[0].data(), start) << "a huge line would be copied at every piece";
}

// Lines that leave old text behind fill the block; the live lines are then moved together in it, with no
// second block beside it while there is room enough.
TEST(TextLines, AFullBlockIsCompactedWhereItIs)
{
    TextLines lines;
    lines.reserve(10, 1000);
    for (int i = 0; i < 10; ++i)
        lines.push_back(std::string(50, static_cast<char>('a' + i)));
    const char *block = lines[0].data();
    for (int round = 0; round < 40; ++round) {
        const std::size_t at = static_cast<std::size_t>(round) % 10;
        lines.replace(at, std::string(round / 10 % 2 == 0 ? 40 : 50, static_cast<char>('A' + at)));
    }
    for (std::size_t at = 0; at < 10; ++at) {
        EXPECT_EQ(lines[at], std::string(50, static_cast<char>('A' + at)));
        EXPECT_TRUE(lines[at].data() >= block && lines[at].data() + 50 <= block + 1000) << "the block was made anew";
    }
}

// A block filled to its end with little text left behind (as a load leaves it, without the index and stamp lines)
// grows for the next line: the lines keep their places in it, where moving them together would pass over every
// line for a few bytes.
TEST(TextLines, AFullBlockWithLittleTextLeftBehindGrowsWithoutMovingTheLines)
{
    TextLines lines;
    lines.reserve(102, 100 * 20 + 7);
    for (int i = 0; i < 100; ++i)
        lines.push_back(std::string(20, static_cast<char>('a' + i % 26)));
    lines.push_back("-1");
    lines.push_back("stamp");
    lines.pop_back();
    lines.pop_back();
    lines.erase(0); // the first line's text left behind too
    // Where each line stands in the block.
    const auto places = [&] {
        std::vector<const void *> rooms;
        lines.adviseRoom([&](void *room, std::size_t) { rooms.push_back(room); });
        std::vector<std::ptrdiff_t> at;
        for (const std::string_view line : lines)
            at.push_back(line.data() - static_cast<const char *>(rooms.at(0)));
        return at;
    };
    const std::vector<std::ptrdiff_t> before = places();
    lines.insert(50, std::string(20, '#'));
    lines.erase(50);
    EXPECT_EQ(places(), before);
    EXPECT_EQ(lines.size(), 99U);
    EXPECT_EQ(lines[0], std::string(20, 'b'));
}

// A line replaced by one of its own length is written where it stands.
TEST(TextLines, ALineOfTheSameLengthIsWrittenInPlace)
{
    TextLines lines { "first line", "second" };
    const char *start = lines[1].data();
    lines.replace(1, "SECOND");
    EXPECT_EQ(lines[1], "SECOND");
    EXPECT_EQ(lines[1].data(), start);
    lines.replace(0, std::string(lines[0].substr(0, 4)) + "-" + std::string(lines[0].substr(0, 5)));
    EXPECT_EQ(lines.toStrings(), (std::vector<std::string> { "firs-first", "SECOND" }));
}

// Lines inserted and removed near the first line leave a gap among the spans where the last change was: every
// other change, a copy, a move and a full block that is compacted see the lines alone.
TEST(TextLines, ChangesNearTheFirstLineKeepEveryOtherChangeToTheLines)
{
    TextLines lines;
    std::vector<std::string> expected;
    lines.reserve(12, 12 * 8); // a block that fills soon, so that the steps compact it and make it anew
    for (int i = 0; i < 12; ++i) {
        lines.push_back("line " + std::to_string(i));
        expected.push_back("line " + std::to_string(i));
    }
    const auto insert = [&](std::size_t at, const std::string &line) {
        lines.insert(at, line);
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), line);
    };
    const auto erase = [&](std::size_t at) {
        lines.erase(at);
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
    };
    struct Step
    {
        const char *name;
        std::function<void()> change;
    };
    const Step steps[] = {
        { "the first two removed",
            [&] {
                erase(0);
                erase(0);
            } },
        { "one removed in the first half", [&] { erase(3); } },
        { "one inserted first", [&] { insert(0, "new first"); } },
        { "one inserted in the first half", [&] { insert(2, "new second half"); } },
        { "one removed last", [&] { erase(expected.size() - 1); } },
        { "a longer line in the first half, the block full",
            [&] {
                lines.replace(1, std::string(40, 'x'));
                expected[1] = std::string(40, 'x');
            } },
        { "the same length in place",
            [&] {
                lines.replace(0, "NEW FIRST");
                expected[0] = "NEW FIRST";
            } },
        { "one added at the end",
            [&] {
                lines.push_back("appended");
                expected.push_back("appended");
            } },
        { "more at the end of the last",
            [&] {
                lines.appendToBack(" and more");
                expected.back() += " and more";
            } },
        { "the last taken off",
            [&] {
                lines.pop_back();
                expected.pop_back();
            } },
        { "the first two removed again",
            [&] {
                erase(0);
                erase(0);
            } },
        { "put in reverse",
            [&] {
                std::vector<std::size_t> order(expected.size());
                std::iota(order.rbegin(), order.rend(), std::size_t { 0 });
                lines.reorder(order);
                std::reverse(expected.begin(), expected.end());
            } },
        { "one removed first after the reorder", [&] { erase(0); } },
        { "room handed back", [&] { lines.shrinkToFit(); } },
        { "removed down to none from the first",
            [&] {
                while (!expected.empty())
                    erase(0);
            } },
        { "inserted into none", [&] { insert(0, "alone"); } },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        ASSERT_EQ(lines.toStrings(), expected);
        ASSERT_EQ(lines.size(), expected.size());
        const TextLines copy = lines;
        EXPECT_EQ(copy.toStrings(), expected);
    }
}

// Lines removed from the top and added at the bottom, day after day, leave the room the lines take as it was.
TEST(TextLines, LinesRemovedFirstAndAddedLastDoNotMakeTheRoomGrow)
{
    TextLines lines;
    for (int i = 0; i < 100; ++i)
        lines.push_back("line " + std::to_string(i));
    const auto spansRoom = [&] {
        std::vector<std::size_t> room;
        lines.adviseRoom([&](void *, std::size_t size) { room.push_back(size); });
        return room.at(1);
    };
    const auto removeFirstAddLast = [&](int times) {
        for (int i = 0; i < times; ++i) {
            lines.erase(0);
            lines.push_back("added");
            lines.erase(1);
            lines.insert(lines.size() - 1, "inserted");
        }
    };
    removeFirstAddLast(1000);
    const std::size_t settled = spansRoom();
    removeFirstAddLast(20000);
    EXPECT_EQ(spansRoom(), settled);
    EXPECT_EQ(lines.size(), 100U);
    EXPECT_EQ(lines.back(), "added");
}

// Lines moved away leave none behind, and what they were moved from takes lines again.
TEST(TextLines, LinesMovedAwayLeaveAnEmptyListThatTakesLinesAgain)
{
    TextLines lines { "a", "b", "c", "d", "e" };
    lines.erase(1); // a gap among the spans
    TextLines moved = std::move(lines);
    EXPECT_EQ(moved.toStrings(), (std::vector<std::string> { "a", "c", "d", "e" }));
    EXPECT_TRUE(lines.empty()); // NOLINT(bugprone-use-after-move): what a move leaves is part of the type
    lines.push_back("again");
    lines.insert(0, "first");
    EXPECT_EQ(lines.toStrings(), (std::vector<std::string> { "first", "again" }));
    moved.erase(0);
    lines = std::move(moved);
    EXPECT_EQ(lines.toStrings(), (std::vector<std::string> { "c", "d", "e" }));
    EXPECT_TRUE(moved.empty()); // NOLINT(bugprone-use-after-move)
}

// A copy is a list of its own: changes to either leave the other as it was, whether the copy is made anew or
// assigned over lines it had.
TEST(TextLines, ACopyIsAListOfItsOwn)
{
    TextLines lines { "one", "two", "three", "four" };
    lines.erase(1); // old text left behind in the block
    lines.insert(0, "zero");
    TextLines made = lines;
    TextLines assigned { "other", "lines" };
    assigned = lines;
    const TextLines &same = lines;
    lines = same;
    const std::vector<std::string> expected { "zero", "one", "three", "four" };
    for (TextLines *copy : { &made, &assigned }) {
        EXPECT_EQ(copy->toStrings(), expected);
        copy->replace(0, "ZERO");
        copy->insert(1, std::string(200, 'x')); // past the copy's room: its block grows
        copy->appendToBack(" and more");
    }
    EXPECT_EQ(lines.toStrings(), expected);
    EXPECT_EQ(made, assigned);
    EXPECT_EQ(made.toStrings(),
        (std::vector<std::string> { "ZERO", std::string(200, 'x'), "one", "three", "four and more" }));
}

TEST(TextLines, ListsOfStringsAndViewsGiveTheSameLines)
{
    const TextLines fromViews { "a", "", "b c" };
    const TextLines fromStrings(std::vector<std::string> { "a", "", "b c" });
    EXPECT_EQ(fromViews, fromStrings);
    EXPECT_EQ(fromViews.size(), 3U);
    EXPECT_EQ(fromViews.back(), "b c");
    EXPECT_NE(fromViews, TextLines({ "a", "b c" }));
    EXPECT_TRUE(TextLines().empty());
}

} // namespace
} // namespace ledora
