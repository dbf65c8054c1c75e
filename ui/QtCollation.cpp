// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtCollation.h"

#include "LocalText.h"

#include <algorithm>
#include <numeric>

namespace ledora::ui {

QtCollation::QtCollation(const QLocale &locale)
    : m_collator(locale)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

int QtCollation::compare(std::string_view a, std::string_view b) const
{
    return m_collator.compare(fromLocal8Bit(a), fromLocal8Bit(b));
}

void QtCollation::sortStably(std::vector<std::string> &lines, std::vector<std::size_t> &order) const
{
    order.clear();
    // A file the system wrote is in order already: one comparison per line tells, with no more than two
    // lines converted at a time, and none for a single line. Equal bytes compare equal in every collation.
    QString previous;
    std::size_t converted = 0; // the line held in `previous`, plus one
    bool inOrder = true;
    for (std::size_t i = 1; i < lines.size() && inOrder; ++i) {
        if (lines[i] == lines[i - 1])
            continue;
        if (converted != i)
            previous = fromLocal8Bit(lines[i - 1]);
        QString current = fromLocal8Bit(lines[i]);
        inOrder = m_collator.compare(previous, current) <= 0;
        previous = std::move(current);
        converted = i + 1;
    }
    if (inOrder)
        return;
    order.resize(lines.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });

    // One sort key per line instead of collating both lines at every comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(lines.size());
    for (const auto &line : lines)
        keys.push_back(m_collator.sortKey(fromLocal8Bit(line)));
    std::stable_sort(
        order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
    reorder(lines, order);
}

} // namespace ledora::ui
