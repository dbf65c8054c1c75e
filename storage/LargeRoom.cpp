// SPDX-License-Identifier: GPL-3.0-or-later
#include "LargeRoom.h"

#include <algorithm>
#include <system_error>

namespace ledora::storage {

namespace {

// Below this a thread costs more than the page faults it spares.
constexpr std::size_t roomWorthAThread = std::size_t { 4 } * 1024 * 1024;
// The steps the pages are asked for in, so that a stop waits for one of them at most.
constexpr std::size_t step = std::size_t { 1 } * 1024 * 1024;

} // namespace

void PagesAhead::prepare(void *room, std::size_t size) noexcept
{
    if (size < roomWorthAThread)
        return;
    try {
        m_threads.emplace_back([this, start = static_cast<char *>(room), size] {
            for (std::size_t done = 0; done < size && !m_stopped.load(std::memory_order_relaxed); done += step) {
                if (!populatePages(start + done, std::min(step, size - done)))
                    return;
            }
        });
    } catch (const std::system_error &) {
        // No thread to be had: the writer takes the pages as it goes.
    }
}

void PagesAhead::stop() noexcept
{
    m_stopped.store(true, std::memory_order_relaxed);
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();
    m_stopped.store(false, std::memory_order_relaxed);
}

} // namespace ledora::storage
