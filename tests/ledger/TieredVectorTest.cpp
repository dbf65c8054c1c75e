// SPDX-License-Identifier: GPL-3.0-or-later
// The values of a tiered vector follow a plain vector under the same changes, wherever its blocks' starts stand
// and whatever the size of its blocks; a change moves only values of its own block and one value of each block
// after it.
#include "ledger/TieredVector.h"
#include "support/RandomChoices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ledora {
namespace {

std::vector<int> valuesOf(const TieredVector<int> &values)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out.push_back(values[i]);
    return out;
}

// Changes near one another, as a user's are, and anywhere in the sequence; in blocks of the size the room
// gives, and in blocks of a few values, so that the changes cross many blocks' seams.
struct Session
{
    const char *name;
    bool nearTheLast;
    std::size_t blockSize; // 0: as the room gives
};

TEST(TieredVector, FollowsAVectorThroughRandomChanges)
{
    const Session sessions[] = {
        { "near the last change", true, 0 },
        { "anywhere", false, 0 },
        { "near the last change, blocks of 2", true, 2 },
        { "anywhere, blocks of 2", false, 2 },
        { "anywhere, blocks of 4", false, 4 },
        { "anywhere, blocks of 16", false, 16 },
    };
    for (const Session &session : sessions) {
        for (unsigned seed = 0; seed < 50; ++seed) {
            SCOPED_TRACE(std::string(session.name) + ", seed " + std::to_string(seed));
            test::RandomChoices random(seed);
            TieredVector<int> values
                = session.blockSize == 0 ? TieredVector<int>() : TieredVector<int>(session.blockSize);
            std::vector<int> expected;
            std::size_t last = 0;
            const auto place = [&](std::size_t count) {
                if (!session.nearTheLast || count == 0)
                    return random.pick(count + 1);
                const std::size_t from = last > 3 ? last - 3 : 0;
                return std::min(count, from + random.pick(7));
            };
            for (int step = 0; step < 400; ++step) {
                const std::size_t choice = random.pick(10);
                const int value = step;
                if (expected.empty() || choice <= 2) {
                    last = place(expected.size());
                    values.insert(last, value);
                    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(last), value);
                } else if (choice <= 4) {
                    last = std::min(place(expected.size()), expected.size() - 1);
                    values.erase(last);
                    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(last));
                } else if (choice == 5) {
                    values.push_back(value);
                    expected.push_back(value);
                } else if (choice == 6) {
                    values.pop_back();
                    expected.pop_back();
                } else if (choice == 7) {
                    if (random.chance(50)) {
                        // All values at once, in their order, and a change through them.
                        int *all = values.data();
                        ASSERT_EQ(std::vector<int>(all, all + values.size()), expected);
                        all[values.size() / 2] = -value;
                        expected[expected.size() / 2] = -value;
                    } else {
                        values.shrink_to_fit();
                    }
                } else if (choice == 8) {
                    // A copy, which lays the values out anew, goes on in the session; what it was taken from
                    // keeps its values whatever the copy takes.
                    const TieredVector<int> original = values;
                    TieredVector<int> copy(values);
                    if (random.chance(50)) {
                        values = TieredVector<int>(session.blockSize == 0 ? 16 : session.blockSize);
                        values.push_back(-1);
                        values = copy;
                    } else {
                        values = std::move(copy);
                    }
                    copy.push_back(-2);
                    copy.insert(0, -3);
                    ASSERT_EQ(valuesOf(original), expected);
                } else {
                    // More room, taken while the blocks' starts stand where the changes left them.
                    values.reserve(values.capacity() + random.pick(40));
                }
                ASSERT_EQ(values.size(), expected.size());
                ASSERT_GE(values.capacity(), values.size());
                ASSERT_EQ(valuesOf(values), expected) << "after step " << step << ", change " << choice;
                if (!expected.empty()) {
                    ASSERT_EQ(values.back(), expected.back());
                }
            }
        }
    }
}

// A vector moves every value after a change; here the values before the change's block, and those of the last
// block, stay where they stand while the changes come near one another.
TEST(TieredVector, AChangeNearTheLastOneLeavesTheValuesFarFromItWhereTheyStand)
{
    TieredVector<int> values;
    for (int i = 0; i < 10000; ++i)
        values.push_back(i);
    values.erase(5000);
    const int *const last = &values[values.size() - 1];
    const int *const first = &values[0];
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        values.insert(5000 + static_cast<std::size_t>(round % 3), -round);
        ASSERT_EQ(&values[values.size() - 1], last);
        values.erase(5001);
        ASSERT_EQ(&values[values.size() - 1], last);
        ASSERT_EQ(&values[0], first);
    }
    EXPECT_EQ(values[values.size() - 1], 9999);
    EXPECT_EQ(values[4999], 4999);
}

// An insertion or a removal anywhere in a long sequence moves at most the values of its own block and one value
// of each block after it, where a vector moves every value after it.
TEST(TieredVector, AChangeAnywhereMovesItsBlockAndOneValueOfEachBlockAfterIt)
{
    constexpr int count = 100000;
    TieredVector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(i);
    const std::size_t block = values.blockSize();
    ASSERT_LT(block, static_cast<std::size_t>(count) / 8) << "too few blocks to tell";
    const std::size_t mostMoved = block + count / block + 2;
    // Each value is held once: where it stands is found by its value.
    const auto places = [&] {
        std::vector<const int *> at(2 * count, nullptr);
        for (std::size_t i = 0; i < values.size(); ++i)
            at[static_cast<std::size_t>(values[i] < 0 ? count - values[i] : values[i])] = &values[i];
        return at;
    };
    const auto movedSince = [&](const std::vector<const int *> &before) {
        const std::vector<const int *> after = places();
        std::size_t moved = 0;
        for (std::size_t v = 0; v < before.size(); ++v)
            moved += before[v] != nullptr && after[v] != nullptr && before[v] != after[v] ? 1 : 0;
        return moved;
    };
    struct Place
    {
        const char *name;
        std::size_t index;
    };
    const Place where[] = {
        { "first", 0 },
        { "second", 1 },
        { "a block's first", 3 * block },
        { "a block's last", 3 * block - 1 },
        { "a block's middle", 7 * block + block / 2 },
        { "middle", count / 2 },
        { "in the last block", count - 3 },
    };
    std::vector<int> expected = valuesOf(values);
    int added = 0;
    for (const Place &place : where) {
        SCOPED_TRACE(place.name);
        std::vector<const int *> before = places();
        values.insert(place.index, -++added);
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(place.index), -added);
        EXPECT_LE(movedSince(before), mostMoved) << "inserted";
        before = places();
        values.erase(place.index + 1);
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(place.index + 1));
        EXPECT_LE(movedSince(before), mostMoved) << "removed";
        ASSERT_EQ(valuesOf(values), expected);
    }
}

// Room taken at once for a long list of lines is not outgrown by filling it.
TEST(TieredVector, FillingTheRoomTakenAtOnceTakesNoMore)
{
    TieredVector<int> values;
    values.reserve(1000);
    for (int i = 0; i < 1000; ++i)
        values.push_back(i);
    EXPECT_EQ(values.capacity(), 1000u);
    values.erase(500);
    values.insert(500, 500);
    EXPECT_EQ(values.capacity(), 1000u);
    EXPECT_EQ(values[500], 500);
}

// Values moved away leave an empty sequence that takes values again; the room they had goes with them.
TEST(TieredVector, ValuesMovedAwayLeaveAnEmptySequenceThatTakesValuesAgain)
{
    TieredVector<int> values(4);
    for (int i = 0; i < 10; ++i)
        values.push_back(i);
    values.erase(1);
    values.insert(6, 60);
    const void *const room = values.block();
    TieredVector<int> moved = std::move(values);
    EXPECT_EQ(valuesOf(moved), (std::vector<int> { 0, 2, 3, 4, 5, 6, 60, 7, 8, 9 }));
    EXPECT_EQ(moved.block(), room);
    EXPECT_TRUE(values.empty()); // NOLINT(bugprone-use-after-move): what a move leaves is part of the type
    EXPECT_EQ(values.capacity(), 0u); // NOLINT(bugprone-use-after-move)
    values.push_back(1);
    values.insert(0, 0);
    EXPECT_EQ(valuesOf(values), (std::vector<int> { 0, 1 }));
    moved.erase(0);
    values = std::move(moved);
    EXPECT_EQ(valuesOf(values), (std::vector<int> { 2, 3, 4, 5, 6, 60, 7, 8, 9 }));
    EXPECT_TRUE(moved.empty()); // NOLINT(bugprone-use-after-move)
}

} // namespace
} // namespace ledora
