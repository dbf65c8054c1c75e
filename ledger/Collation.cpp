// SPDX-License-Identifier: GPL-3.0-or-later
#include "Collation.h"

#include <algorithm>
#include <numeric>

namespace ledora {

// Orders lines by sorting their indexes with the virtual compare, then hands the finished
// permutation to the lines in one step.
bool Collation::isOrdered(const TextLines &lines) const
{
    return std::is_sorted(
        lines.begin(), lines.end(), [&](std::string_view a, std::string_view b) { return compare(a, b) < 0; });
}

void Collation::sortStably(TextLines &lines, std::vector<std::size_t> &order) const
{
    // Cleared before the check, since an empty order tells the caller that nothing moved.
    order.clear();
    if (isOrdered(lines))
        return;
    order.resize(lines.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::stable_sort(
        order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return compare(lines[a], lines[b]) < 0; });
    lines.reorder(order);
}

} // namespace ledora
