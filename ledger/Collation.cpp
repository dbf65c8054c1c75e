// SPDX-License-Identifier: GPL-3.0-or-later
#include "Collation.h"

#include <algorithm>
#include <numeric>

namespace ledora {

void Collation::sortStably(std::vector<std::string> &lines, std::vector<std::size_t> &order) const
{
    order.clear();
    const auto before = [&](const std::string &a, const std::string &b) { return compare(a, b) < 0; };
    if (std::is_sorted(lines.begin(), lines.end(), before))
        return;
    order.resize(lines.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::stable_sort(
        order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return compare(lines[a], lines[b]) < 0; });
    reorder(lines, order);
}

void Collation::reorder(std::vector<std::string> &lines, const std::vector<std::size_t> &order)
{
    std::vector<std::string> sorted;
    sorted.reserve(lines.size());
    for (const std::size_t from : order)
        sorted.push_back(std::move(lines[from]));
    lines = std::move(sorted);
}

} // namespace ledora
