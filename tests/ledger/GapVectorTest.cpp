// SPDX-License-Identifier: GPL-3.0-or-later
// The values of a gap vector follow a plain vector under the same changes, wherever its gap stands; a change
// moves only the values between it and the last one.
#include "ledger/GapVector.h"
#include "support/RandomChoices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ledora {
namespace {

std::vector<int> valuesOf(const GapVector<int> &values)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out.push_back(values[i]);
    return out;
}

// Changes near one another, as a user's are, and anywhere in the sequence.
struct Session
{
    const char *name;
    bool nearTheLast;
};

TEST(GapVector, FollowsAVectorThroughRandomChanges)
{
    for (const Session session : { Session { "near the last change", true }, Session { "anywhere", false } }) {
        for (unsigned seed = 0; seed < 50; ++seed) {
            SCOPED_TRACE(std::string(session.name) + ", seed " + std::to_string(seed));
            test::RandomChoices random(seed);
            GapVector<int> values;
            std::vector<int> expected;
            std::size_t last = 0;
            const auto place = [&](std::size_t count) {
                if (!session.nearTheLast || count == 0)
                    return random.pick(count + 1);
                const std::size_t from = last > 3 ? last - 3 : 0;
                return std::min(count, from + random.pick(7));
            };
            for (int step = 0; step < 400; ++step) {
                const std::size_t choice = random.pick(8);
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
                } else if (random.chance(50)) {
                    // All values at once, in their order, and a change through them.
                    int *all = values.data();
                    ASSERT_EQ(std::vector<int>(all, all + values.size()), expected);
                    all[values.size() / 2] = -value;
                    expected[expected.size() / 2] = -value;
                } else {
                    values.shrink_to_fit();
                }
                ASSERT_EQ(values.size(), expected.size());
                ASSERT_EQ(valuesOf(values), expected) << "after step " << step << ", change " << choice;
                if (!expected.empty()) {
                    ASSERT_EQ(values.back(), expected.back());
                }
            }
        }
    }
}

// A vector moves every value after a change; here the values beyond the gap stay where they stand while the
// changes come near one another.
TEST(GapVector, AChangeNearTheLastOneLeavesTheValuesFarFromItWhereTheyStand)
{
    GapVector<int> values;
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

// Room taken at once for a long list of lines is not outgrown by filling it.
TEST(GapVector, FillingTheRoomTakenAtOnceTakesNoMore)
{
    GapVector<int> values;
    values.reserve(1000);
    for (int i = 0; i < 1000; ++i)
        values.push_back(i);
    EXPECT_EQ(values.capacity(), 1000u);
    values.erase(500);
    values.insert(500, 500);
    EXPECT_EQ(values.capacity(), 1000u);
    EXPECT_EQ(values[500], 500);
}

} // namespace
} // namespace ledora
