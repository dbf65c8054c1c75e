// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AsciiOrder.h"

#include "ledger/Collation.h"

#include <QCollator>

#include <atomic>
#include <mutex>
#include <optional>

namespace ledora::ui {

// The task list's order: the system locale's collation, ignoring letter case. Once it has many lines to
// compare, lines of printable ASCII are compared by a table of the collator's own order where the
// collator's order is of that kind (AsciiOrder), without the collator.
class QtCollation final : public Collation
{
public:
    explicit QtCollation(const QLocale &locale);

    int compare(std::string_view a, std::string_view b) const override;
    void sortStably(TextLines &lines, std::vector<std::size_t> &order) const override;
    void prepareFor(std::size_t lines) const override;
    bool isOrdered(const TextLines &lines) const override;

    // Whether lines of printable ASCII are compared by the table (once it is made); for tests.
    bool comparesAsciiByTable() const { return asciiOrder(comparisonsBeforeTable) != nullptr; }

private:
    // The comparisons after which the table is made: a few milliseconds' work, which only many lines repay.
    static constexpr std::size_t comparisonsBeforeTable = 4096;
    // A list looked at in slices on several threads has slices of at least this many lines.
    static constexpr std::size_t leastSlice = 128 * 1024;
    // The table, once it is made and the comparisons so far with these ahead reach the number for it; none
    // before or where the collator's order is not of its kind. Any thread may ask.
    const AsciiOrder *asciiOrder(std::size_t comparisonsAhead) const;

    QCollator m_collator;
    mutable std::atomic<std::size_t> m_comparisons { 0 };
    mutable std::once_flag m_asciiOrderMade;
    mutable std::atomic<bool> m_asciiOrderReady { false };
    mutable std::optional<AsciiOrder> m_asciiOrder;
};

} // namespace ledora::ui
