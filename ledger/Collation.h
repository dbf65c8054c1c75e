// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TextLines.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ledora {

// The order of the task list: whole lines compared without regard to letter case in the
// user's locale. The application hands in one built on the system's collation.
class Collation
{
public:
    virtual ~Collation() = default;
    // Negative, zero or positive as a sorts before, with or after b.
    virtual int compare(std::string_view a, std::string_view b) const = 0;
    // Sorts the lines stably (lines that compare equal keep their order); `order` receives,
    // for each new position, the position the line had before, and stays empty when the lines
    // were in order already (one comparison per line tells). A collation that can build sort
    // keys overrides this to compare each line's key instead of converting it every time.
    virtual void sortStably(TextLines &lines, std::vector<std::size_t> &order) const;
    // Whether the lines are in order: the check sortStably begins with, one comparison per line, which reads the
    // lines only (another thread may read them meanwhile).
    virtual bool isOrdered(const TextLines &lines) const;
    // Makes ready what ordering about this many lines takes (a table, the collation's own data), so that a thread
    // that reads that many lines may have it done on another beside the read. Only while no other thread
    // compares; this default has nothing to make ready.
    virtual void prepareFor(std::size_t) const { }
};

} // namespace ledora
