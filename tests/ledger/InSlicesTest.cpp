// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/InSlices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace ledora {
namespace {

// Every item is worked on once, by consecutive slices whose results come in their order.
TEST(InSlices, CoversEveryItemOnceInSlicesInTheirOrder)
{
    constexpr std::size_t leastSlice = 1000;
    // The counts cover no items, fewer than one least slice, an exact multiple, a remainder, and
    // far more than four least slices, where the limit of four must hold.
    for (const std::size_t count : { std::size_t { 0 }, std::size_t { 1 }, leastSlice - 1, 2 * leastSlice,
             4 * leastSlice + 3, 100 * leastSlice + 7 }) {
        SCOPED_TRACE(count);
        // Atomic, so that counting stays correct if slices run at the same time.
        std::vector<std::atomic<int>> worked(count);
        const auto slices = inSlices(count, leastSlice, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                ++worked[i];
            return std::pair { begin, end };
        });
        // Even a count of 0 must give a slice, here from 0 to 0; front and back below rely on
        // there being one.
        ASSERT_FALSE(slices.empty());
        EXPECT_LE(slices.size(), 4u);
        EXPECT_EQ(slices.front().first, 0u);
        EXPECT_EQ(slices.back().second, count);
        // Starts at 1, so a lone slice may be shorter than the least size, as it must be for 999
        // items.
        for (std::size_t slice = 1; slice < slices.size(); ++slice) {
            EXPECT_EQ(slices[slice].first, slices[slice - 1].second);
            EXPECT_GE(slices[slice].second - slices[slice].first, leastSlice);
        }
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(worked[i].load(), 1) << "item " << i;
    }
}

TEST(InSlices, PassesOnAFailureOfAnySliceOnceAllHaveEnded)
{
    std::atomic<int> ended { 0 };
    EXPECT_THROW(inSlices(40000, 10000,
                     [&](std::size_t begin, std::size_t) {
                         // Counted before the throw, so failing slices are included in the total
                         // of four. 40000 items at 10000 each make four slices, and all but the
                         // first one fail.
                         ++ended;
                         if (begin > 0)
                             throw std::runtime_error("slice failed");
                         return 0;
                     }),
        std::runtime_error);
    EXPECT_EQ(ended.load(), 4);
}

} // namespace
} // namespace ledora
