// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskList.h"

#include "Characters.h"
#include "Failure.h"
#include "TaskLine.h"

#include <algorithm>
#include <future>
#include <system_error>
#include <utility>

namespace ledora {
namespace {

// Lines out of place beyond this many are not placed one by one (each placing moves the lines after it):
// the list is sorted whole instead.
constexpr std::size_t placedOneByOne = 32;

} // namespace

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
    // Among lines out of place the search may have found a place that is not the line's own.
    if (!m_outOfPlace.empty()) {
        for (std::size_t &outOfPlace : m_outOfPlace) {
            if (outOfPlace >= index)
                ++outOfPlace;
        }
        if (!fitsAmongPlaced(index))
            markOutOfPlace(index);
    }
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
    if (!m_unordered && !isOutOfPlace(at) && !fitsAmongPlaced(at))
        markOutOfPlace(at);
    if (m_observer)
        m_observer->changed(at, at);
}

void TaskList::replaceEach(const std::function<void(std::string_view item, std::string &line)> &rebuild)
{
    std::size_t done = 0;
    // Also after a failure: the lines replaced so far are told of, and the ones out of place found.
    struct Finish
    {
        TaskList &list;
        const std::size_t &done;
        ~Finish()
        {
            if (done == 0)
                return;
            // The new texts may sort otherwise than the old ones did (by case or accents where the times
            // differed before, say).
            list.findOutOfPlace();
            if (list.m_observer)
                list.m_observer->changed(0, done - 1);
        }
    } finish { *this, done };
    std::string line;
    for (; done < m_lines.size(); ++done) {
        rebuild(m_lines[done], line);
        m_total.replaced(done, m_lines[done], line);
        m_lines.replace(done, line);
    }
}

bool TaskList::isOutOfPlace(std::size_t index) const
{
    return std::find(m_outOfPlace.begin(), m_outOfPlace.end(), index) != m_outOfPlace.end();
}

bool TaskList::fitsAmongPlaced(std::size_t index) const
{
    std::size_t before = index;
    while (before > 0 && isOutOfPlace(before - 1))
        --before;
    if (before > 0 && m_collation.compare(m_lines[before - 1], m_lines[index]) > 0)
        return false;
    std::size_t after = index + 1;
    while (after < m_lines.size() && isOutOfPlace(after))
        ++after;
    return after == m_lines.size() || m_collation.compare(m_lines[index], m_lines[after]) <= 0;
}

void TaskList::findOutOfPlace()
{
    m_outOfPlace.clear();
    m_unordered = false;
    std::size_t placed = 0;
    for (std::size_t i = 1; i < m_lines.size() && !m_unordered; ++i) {
        if (m_lines[i] != m_lines[placed] && m_collation.compare(m_lines[placed], m_lines[i]) > 0)
            markOutOfPlace(i);
        else
            placed = i;
    }
}

void TaskList::markOutOfPlace(std::size_t index)
{
    if (m_unordered || isOutOfPlace(index))
        return;
    if (m_outOfPlace.size() == placedOneByOne) {
        m_outOfPlace.clear();
        m_unordered = true;
        return;
    }
    m_outOfPlace.push_back(index);
}

void TaskList::remove(std::int64_t index)
{
    checkIndex(index);
    if (m_observer)
        m_observer->aboutToRemove(static_cast<std::size_t>(index));
    const auto at = static_cast<std::size_t>(index);
    m_total.removed(at, m_lines[at]);
    m_lines.erase(at);
    std::erase(m_outOfPlace, at);
    for (std::size_t &outOfPlace : m_outOfPlace) {
        if (outOfPlace > at)
            --outOfPlace;
    }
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

TextLines TaskList::giveUpLines()
{
    return take({}, false);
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
    OrderedLines ordered { std::move(lines), -1, {}, !order.empty() };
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

TaskList::OrderedLines TaskList::inOrderCountedAhead(TextLines lines, std::int64_t selected, const Collation &collation)
{
    // Below this many lines a thread costs more than the count it would take off the check's way.
    constexpr std::size_t countBesideFrom = 64 * 1024;
    MinutesTotal total;
    bool ordered = false;
    {
        // The count and the check only read the lines; a sort, which moves them, waits for the count.
        const auto count = [&total, &lines] { total.countAhead(lines); };
        std::future<void> counting;
        if (lines.size() >= countBesideFrom) {
            try {
                counting = std::async(std::launch::async, count);
            } catch (const std::system_error &) {
                // No thread to be had: the count follows the check.
            }
        }
        ordered = collation.isOrdered(lines);
        if (counting.valid())
            counting.get();
        else
            count();
    }
    if (ordered) {
        OrderedLines inPlace { std::move(lines), -1, std::move(total), false };
        if (selected >= 0 && static_cast<std::uint64_t>(selected) < inPlace.lines.size())
            inPlace.selected = selected;
        return inPlace;
    }
    // The count's first unreadable line was that of the order before.
    OrderedLines sorted = inOrder(std::move(lines), selected, collation);
    sorted.total = std::move(total);
    if (sorted.reordered)
        sorted.total.reordered();
    return sorted;
}

void TaskList::replaceAll(TextLines lines, std::int64_t selected)
{
    take(inOrder(std::move(lines), selected, m_collation), false);
}

void TaskList::replaceAll(OrderedLines ordered)
{
    take(std::move(ordered), false);
}

void TaskList::restore(TextLines lines, std::int64_t selected)
{
    take({ std::move(lines), selected, {} }, false);
    findOutOfPlace();
}

TextLines TaskList::take(OrderedLines ordered, bool reordering)
{
    if (m_observer)
        m_observer->aboutToReset();
    const std::int64_t selection = ordered.selection();
    std::swap(m_lines, ordered.lines);
    m_outOfPlace.clear();
    m_unordered = false;
    if (reordering)
        m_total.reordered();
    else
        m_total = ordered.total;
    m_selection = static_cast<int>(selection);
    if (m_observer) {
        m_observer->reset();
        m_observer->selectionChanged();
    }
    return std::move(ordered.lines);
}

void TaskList::sortAnew()
{
    if (isInOrder())
        return;
    if (m_unordered)
        take(inOrder(std::move(m_lines), m_selection, m_collation), true);
    else
        placeOutOfPlaceLines();
}

void TaskList::placeOutOfPlaceLines()
{
    std::vector<std::size_t> from = m_outOfPlace;
    std::sort(from.begin(), from.end());
    const std::size_t count = m_lines.size();
    const std::size_t placedCount = count - from.size();
    // The index in the list of the placed line that is n-th among the placed lines.
    const auto placedLine = [&](std::size_t n) {
        for (const std::size_t skipped : from) {
            if (skipped > n)
                break;
            ++n;
        }
        return n;
    };

    struct Moving
    {
        std::string line;
        std::size_t from;
        std::size_t placedBefore; // placed lines that end up before it
    };
    std::vector<Moving> moving;
    moving.reserve(from.size());
    for (const std::size_t index : from) {
        Moving line { std::string(m_lines[index]), index, 0 };
        // A stable sort puts a line after the lines that sort before it and after the equal ones that were
        // before it: the first placed line that is neither is the line's place, found by halving.
        std::size_t low = 0;
        std::size_t high = placedCount;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            const std::size_t at = placedLine(middle);
            const int order = m_collation.compare(m_lines[at], line.line);
            if (order < 0 || (order == 0 && at < index))
                low = middle + 1;
            else
                high = middle;
        }
        line.placedBefore = low;
        moving.push_back(std::move(line));
    }
    // Among themselves the moving lines keep the order of a stable sort too.
    std::stable_sort(moving.begin(), moving.end(),
        [&](const Moving &a, const Moving &b) { return m_collation.compare(a.line, b.line) < 0; });

    const int selected = m_selection;
    std::size_t selectedMoving = moving.size();
    for (std::size_t i = 0; i < moving.size(); ++i) {
        if (static_cast<int>(moving[i].from) == selected)
            selectedMoving = i;
    }
    // Out first, from the last one up, then each in at its place, from the first one down.
    for (auto index = from.rbegin(); index != from.rend(); ++index) {
        if (m_observer)
            m_observer->aboutToRemove(*index);
        m_total.removed(*index, m_lines[*index]);
        m_lines.erase(*index);
        if (m_selection == static_cast<int>(*index))
            m_selection = -1;
        else if (m_selection > static_cast<int>(*index))
            --m_selection;
        if (m_observer)
            m_observer->removed();
    }
    m_outOfPlace.clear();
    std::size_t previous = 0;
    for (std::size_t i = 0; i < moving.size(); ++i) {
        // An order that is not consistent (no collation of ours) still gives every line a place.
        const std::size_t index = std::min(std::max(moving[i].placedBefore + i, previous), m_lines.size());
        previous = index + 1;
        if (m_observer)
            m_observer->aboutToInsert(index);
        m_total.added(index, moving[i].line);
        m_lines.insert(index, moving[i].line);
        if (i == selectedMoving)
            m_selection = static_cast<int>(index);
        else if (m_selection >= 0 && static_cast<std::size_t>(m_selection) >= index)
            ++m_selection;
        if (m_observer)
            m_observer->inserted();
    }
    if (m_observer)
        m_observer->selectionChanged();
}

} // namespace ledora
