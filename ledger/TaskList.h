// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Collation.h"
#include "MinutesTotal.h"
#include "TextLines.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ledora {

// Told of every change of the list, so that a view can show it without keeping a copy.
class TaskListObserver
{
public:
    virtual ~TaskListObserver() = default;
    virtual void aboutToInsert(std::size_t index) = 0;
    virtual void inserted() = 0;
    virtual void aboutToRemove(std::size_t index) = 0;
    virtual void removed() = 0;
    // The lines from first to last, both included, have new text.
    virtual void changed(std::size_t first, std::size_t last) = 0;
    virtual void aboutToReset() = 0;
    virtual void reset() = 0;
    virtual void selectionChanged() = 0;
};

// The task lines in sorted order with at most one selected line, the active task.
// - add puts a line at its sorted place, after the lines that compare equal to it;
// - replace puts the new text at the same index without sorting and keeps the selection;
// - removing the selected line leaves none selected; other changes keep the same line selected;
// - select never reports a user's selection, and an index outside the list selects nothing.
class TaskList final
{
public:
    // Lines put in the list's order ahead of the list that takes them (on another thread, say), with the
    // index of the selected line in that order (-1: none).
    struct OrderedLines
    {
        TextLines lines;
        std::int64_t selected = -1;
        MinutesTotal total; // of these lines, where it was counted ahead
        bool reordered = false; // the lines were not in order and have been sorted

        // The selection of a list that takes these lines: none where `selected` lies outside them.
        std::int64_t selection() const
        {
            return selected >= 0 && static_cast<std::uint64_t>(selected) < lines.size() ? selected : -1;
        }
    };
    // Sorts the lines stably; `selected` is an index into the given lines, and the result's selection follows
    // that line to its sorted place (outside them: none selected).
    static OrderedLines inOrder(TextLines lines, std::int64_t selected, const Collation &collation);
    // The same, with the lines' total counted ahead, on a thread of its own beside the check of their order for
    // a long list.
    static OrderedLines inOrderCountedAhead(TextLines lines, std::int64_t selected, const Collation &collation);

    explicit TaskList(const Collation &collation);

    const TextLines &lines() const { return m_lines; }
    const Collation &collation() const { return m_collation; }
    std::size_t count() const { return m_lines.size(); }
    int selection() const { return m_selection; }
    bool hasSelection() const { return m_selection >= 0; }

    // The raw item, valid until the list next changes; an index outside the list fails with
    // "List index out of bounds (%d)".
    std::string_view item(std::int64_t index) const;

    // The line at the index filled with blanks to 71 characters.
    std::string GetListItem(std::int64_t index) const;
    // The minutes of the line at the index as a whole number.
    std::int64_t GetAccrued(std::int64_t index) const;
    // The minutes of all lines summed from the first to the last, failing as that sum does at the
    // first line whose minutes do not read; kept up to date line by line, not read anew each time.
    std::int64_t totalMinutes() const { return m_total.sum(m_lines); }

    std::size_t add(std::string line);
    void replace(std::int64_t index, std::string line);
    // Replaces every line in place, in one pass, with what `rebuild` writes into `line` (room used again from
    // line to line) of the line's item (the raw item, as item() gives it); a failure of `rebuild` keeps the
    // lines replaced before it.
    void replaceEach(const std::function<void(std::string_view item, std::string &line)> &rebuild);
    void remove(std::int64_t index);
    void select(std::int64_t index);
    // Hands over every line, leaving the list empty with none selected, as a replacement by no lines would, except
    // that the lines are not freed here: whoever takes them frees them where and when it suits.
    TextLines giveUpLines();

    // Replaces all lines in one sorted step; `selected` is an index into the given lines,
    // and that line stays selected at its sorted place (outside them: none selected).
    void replaceAll(TextLines lines, std::int64_t selected);
    // The same for lines already in the order of this list's collation.
    void replaceAll(OrderedLines ordered);
    // Replaces all lines with lines in the order given, as a list held them whose replacements may have left
    // lines out of place: nothing is sorted, the lines out of place are found anew (sorting anew then puts
    // them where it would have put them in that list), and `selected` is an index into the given order.
    void restore(TextLines lines, std::int64_t selected);

    // A replacement may leave a line out of order until the list is sorted anew; sorting
    // keeps the selected line selected. The lines left out of place are known: sorting anew moves
    // each of them to its place by a binary search, and leaves the others where they are (the
    // order a stable sort of the whole list gives). Only a list with many lines out of place is
    // sorted whole.
    bool isInOrder() const { return m_outOfPlace.empty() && !m_unordered; }
    void sortAnew();

    void setObserver(TaskListObserver *observer) { m_observer = observer; }

private:
    void checkIndex(std::int64_t index) const;
    // Returns the lines the list held before.
    TextLines take(OrderedLines ordered, bool reordering);
    bool isOutOfPlace(std::size_t index) const;
    // Whether the line at the index sorts between the nearest lines before and after it that are in place.
    bool fitsAmongPlaced(std::size_t index) const;
    void markOutOfPlace(std::size_t index);
    // Finds the lines out of place anew, walking from the first line: each line that sorts before the last
    // line in place is out of place. One comparison per line.
    void findOutOfPlace();
    void placeOutOfPlaceLines();

    const Collation &m_collation;
    TextLines m_lines;
    int m_selection = -1;
    // The lines that may be out of place, in no order: without them the list is in order. Past a few of
    // them they are no longer counted, and the list is sorted whole.
    std::vector<std::size_t> m_outOfPlace;
    bool m_unordered = false;
    mutable MinutesTotal m_total;
    TaskListObserver *m_observer = nullptr;
};

} // namespace ledora
