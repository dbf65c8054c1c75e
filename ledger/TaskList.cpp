// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskList.h"

#include "Characters.h"
#include "Failure.h"
#include "TaskLine.h"

#include <algorithm>

namespace ledora {

TaskList::TaskList(const Collation &collation)
    : m_collation(collation)
{ }

void TaskList::checkIndex(std::int64_t index) const
{
    if (index < 0 || static_cast<std::uint64_t>(index) >= m_lines.size())
        throw indexOutOfBounds(index);
}

std::string_view TaskList::item(std::int64_t index) const
{
    checkIndex(index);
    return m_lines[static_cast<std::size_t>(index)];
}

std::string TaskList::GetListItem(std::int64_t index) const
{
    return paddedListItem(item(index));
}

std::int64_t TaskList::GetAccrued(std::int64_t index) const
{
    const AccruedMinutes minutes = readAccruedMinutes(item(index));
    if (!minutes.value)
        throw invalidInteger(minutes.text);
    return *minutes.value;
}

std::size_t TaskList::add(std::string line)
{
    const auto place = std::upper_bound(m_lines.begin(), m_lines.end(), std::string_view(line),
        [&](std::string_view a, std::string_view b) { return m_collation.compare(a, b) < 0; });
    const auto index = static_cast<std::size_t>(place - m_lines.begin());
    if (m_observer)
        m_observer->aboutToInsert(index);
    m_total.added(index, line);
    m_lines.insert(index, line);
    if (m_selection >= 0 && static_cast<std::size_t>(m_selection) >= index)
        ++m_selection;
    if (m_observer)
        m_observer->inserted();
    return index;
}

void TaskList::replace(std::int64_t index, std::string line)
{
    checkIndex(index);
    const auto at = static_cast<std::size_t>(index);
    m_total.replaced(at, m_lines[at], line);
    m_lines.replace(at, line);
    const bool afterPrevious = at == 0 || m_collation.compare(m_lines[at - 1], m_lines[at]) <= 0;
    const bool beforeNext = at + 1 == m_lines.size() || m_collation.compare(m_lines[at], m_lines[at + 1]) <= 0;
    if (!afterPrevious || !beforeNext)
        m_mayBeOutOfOrder = true;
    if (m_observer)
        m_observer->changed(at);
}

void TaskList::remove(std::int64_t index)
{
    checkIndex(index);
    if (m_observer)
        m_observer->aboutToRemove(static_cast<std::size_t>(index));
    m_total.removed(static_cast<std::size_t>(index), m_lines[static_cast<std::size_t>(index)]);
    m_lines.erase(static_cast<std::size_t>(index));
    const bool selectionChanged = m_selection == index;
    if (m_selection == index)
        m_selection = -1;
    else if (m_selection > index)
        --m_selection;
    if (m_observer) {
        m_observer->removed();
        if (selectionChanged)
            m_observer->selectionChanged();
    }
}

void TaskList::select(std::int64_t index)
{
    const bool inside = index >= 0 && static_cast<std::uint64_t>(index) < m_lines.size();
    m_selection = inside ? static_cast<int>(index) : -1;
    if (m_observer)
        m_observer->selectionChanged();
}

TaskList::OrderedLines TaskList::inOrder(TextLines lines, std::int64_t selected, const Collation &collation)
{
    std::vector<std::size_t> order;
    collation.sortStably(lines, order);
    OrderedLines ordered { std::move(lines), -1, {} };
    if (order.empty()) {
        if (selected >= 0 && static_cast<std::uint64_t>(selected) < ordered.lines.size())
            ordered.selected = selected;
    } else if (selected >= 0) {
        const auto found = std::find(order.begin(), order.end(), static_cast<std::uint64_t>(selected));
        if (found != order.end())
            ordered.selected = found - order.begin();
    }
    return ordered;
}

void TaskList::replaceAll(TextLines lines, std::int64_t selected)
{
    take(inOrder(std::move(lines), selected, m_collation), false);
}

void TaskList::replaceAll(OrderedLines ordered)
{
    take(std::move(ordered), false);
}

void TaskList::take(OrderedLines ordered, bool reordering)
{
    if (m_observer)
        m_observer->aboutToReset();
    m_lines = std::move(ordered.lines);
    m_mayBeOutOfOrder = false;
    if (reordering)
        m_total.reordered();
    else
        m_total = ordered.total;
    const bool inside = ordered.selected >= 0 && static_cast<std::uint64_t>(ordered.selected) < m_lines.size();
    m_selection = inside ? static_cast<int>(ordered.selected) : -1;
    if (m_observer) {
        m_observer->reset();
        m_observer->selectionChanged();
    }
}

void TaskList::sortAnew()
{
    if (!m_mayBeOutOfOrder)
        return;
    take(inOrder(std::move(m_lines), m_selection, m_collation), true);
}

} // namespace ledora
