// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

namespace ledora {

// Work over a million lines that each line does alone (a check of the order of neighbours, a count) is
// shared out: `work(begin, end)` runs on consecutive slices of [0, count), the first slice on the calling
// thread and the others each on a thread of its own, at most one slice per core up to four, and none of fewer
// than `leastSlice` items. The results come in the order of the slices; a failure in any slice is thrown once
// all have ended.
template<typename Work> auto inSlices(std::size_t count, std::size_t leastSlice, const Work &work)
{
    using Result = decltype(work(std::size_t {}, std::size_t {}));
    constexpr std::size_t mostSlices = 4;
    const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
    const std::size_t slices
        = std::max<std::size_t>(1, std::min({ mostSlices, cores, count / std::max<std::size_t>(1, leastSlice) }));
    const std::size_t sliceSize = count / slices;
    const auto begin = [&](std::size_t slice) { return slice * sliceSize; };
    const auto end = [&](std::size_t slice) { return slice + 1 == slices ? count : (slice + 1) * sliceSize; };

    std::vector<std::future<Result>> others;
    others.reserve(slices - 1);
    for (std::size_t slice = 1; slice < slices; ++slice) {
        const auto run = [&work, from = begin(slice), to = end(slice)] { return work(from, to); };
        try {
            others.push_back(std::async(std::launch::async, run));
        } catch (const std::system_error &) {
            // No thread to be had: the slice runs on the calling thread, when its result is asked for.
            others.push_back(std::async(std::launch::deferred, run));
        }
    }
    std::vector<Result> results;
    results.reserve(slices);
    // The calling thread's slice; its failure waits for the others, which the futures' ends do.
    results.push_back(work(begin(0), end(0)));
    for (std::future<Result> &other : others)
        results.push_back(other.get());
    return results;
}

} // namespace ledora
