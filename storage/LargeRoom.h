// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace ledora::storage {

// Has the system give the pages of room just taken (for a file's lines) on a thread of its own, ahead of the
// writer who fills the room from its start: a block of tens of megabytes otherwise costs the writer a page
// fault for every few kilobytes it writes. The pages are asked for as if written without anything in them
// being written, so the room holds what it held; where the system cannot do that, nothing happens.
class PagesAhead final
{
public:
    PagesAhead() = default;
    PagesAhead(const PagesAhead &) = delete;
    PagesAhead &operator=(const PagesAhead &) = delete;
    ~PagesAhead() { stop(); }

    // Starts on the room, if it is large enough to be worth a thread.
    void prepare(void *room, std::size_t size) noexcept;
    // Stops at the next step and waits for the thread, so that the room may go.
    void stop() noexcept;

private:
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stopped { false };
};

// Asks the system for the pages of the room as if they were written (the part of it in whole pages), without
// writing them; false when the system cannot.
bool populatePages(void *room, std::size_t size) noexcept;

} // namespace ledora::storage
