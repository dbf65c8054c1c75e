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
    std::vector<QString> texts;
    texts.reserve(lines.size());
    for (const auto &line : lines)
        texts.push_back(fromLocal8Bit(line));
    order.resize(lines.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });

    // A file the system wrote is in order already: one comparison per line tells.
    const auto outOfOrder = std::adjacent_find(
        texts.begin(), texts.end(), [&](const QString &a, const QString &b) { return m_collator.compare(a, b) > 0; });
    if (outOfOrder == texts.end())
        return;

    // One sort key per line instead of collating both lines at every comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const auto &text : texts)
        keys.push_back(m_collator.sortKey(text));
    std::stable_sort(
        order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
    reorder(lines, order);
}

} // namespace ledora::ui
