// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GrowingBlock.h"
#include "TieredVector.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ledora {

// A sequence of text lines kept in one block of characters, each line a span of it, so that a list of a
// hundred thousand lines costs little more than its text and is loaded, sorted and freed without a heap
// block per line.
//
// A line replaced by one of the same length is overwritten where it stands. A line that is replaced by one of
// another length or removed leaves its old text behind until the block is next full; where that is a fourth of
// the block or more, the live lines are then moved together within the block, which grows to room for half as
// much again only when that is still too little; otherwise the block grows at once. It grows in place where the
// system can (see GrowingBlock): the first line added after a load, which fills the block to the file's size,
// copies no text. A view handed out stays valid until the next change of the lines.
class TextLines final
{
public:
    using value_type = std::string_view;

    TextLines() = default;
    TextLines(std::initializer_list<std::string_view> lines);
    // A copy holds the text as it stands, in a block of its size.
    TextLines(const TextLines &other);
    TextLines &operator=(const TextLines &other);
    // What a move leaves is empty.
    TextLines(TextLines &&other) noexcept;
    TextLines &operator=(TextLines &&other) noexcept;
    ~TextLines() = default;
    TextLines(const std::vector<std::string> &lines); // NOLINT(google-explicit-constructor): lists built line by line

    std::size_t size() const { return m_spans.size(); }
    bool empty() const { return m_spans.empty(); }
    std::string_view operator[](std::size_t index) const
    {
        const Span &span = m_spans[index];
        return { m_text.data() + span.offset, span.size };
    }
    std::string_view back() const { return (*this)[size() - 1]; }

    // Room for this many lines of this many bytes in all, taken at once.
    void reserve(std::size_t lines, std::size_t bytes);
    // Room of which more than half is not used is handed back.
    void shrinkToFit();
    // Hands `advise` the room the lines hold now, the text's block and the lines' spans, each as its start and
    // its size in bytes: so that a caller may tell the system how a large block is going to be used.
    void adviseRoom(const std::function<void(void *, std::size_t)> &advise);

    void push_back(std::string_view line);
    // More text at the end of the last line.
    void appendToBack(std::string_view more);
    void pop_back();
    void insert(std::size_t index, std::string_view line);
    void replace(std::size_t index, std::string_view line);
    void erase(std::size_t index);
    // Puts the lines in the order given, where `order` holds for each new position the position the line had
    // before; only the spans move, not the text.
    void reorder(const std::vector<std::size_t> &order);

    std::vector<std::string> toStrings() const;
    friend bool operator==(const TextLines &a, const TextLines &b);

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const TextLines *lines, std::size_t index)
            : m_lines(lines)
            , m_index(index)
        { }
        std::string_view operator*() const { return (*m_lines)[m_index]; }
        std::string_view operator[](difference_type offset) const { return *(*this + offset); }
        const_iterator &operator++() { return *this += 1; }
        const_iterator operator++(int) { return std::exchange(*this, *this + 1); }
        const_iterator &operator--() { return *this -= 1; }
        const_iterator operator--(int) { return std::exchange(*this, *this - 1); }
        const_iterator &operator+=(difference_type offset)
        {
            m_index = static_cast<std::size_t>(static_cast<difference_type>(m_index) + offset);
            return *this;
        }
        const_iterator &operator-=(difference_type offset) { return *this += -offset; }
        friend const_iterator operator+(const_iterator at, difference_type offset) { return at += offset; }
        friend const_iterator operator+(difference_type offset, const_iterator at) { return at += offset; }
        friend const_iterator operator-(const_iterator at, difference_type offset) { return at -= offset; }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b)
        {
            return static_cast<difference_type>(a.m_index) - static_cast<difference_type>(b.m_index);
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_index == b.m_index; }
        friend bool operator<(const const_iterator &a, const const_iterator &b) { return a.m_index < b.m_index; }
        friend bool operator>(const const_iterator &a, const const_iterator &b) { return b < a; }
        friend bool operator<=(const const_iterator &a, const const_iterator &b) { return !(b < a); }
        friend bool operator>=(const const_iterator &a, const const_iterator &b) { return !(a < b); }

    private:
        const TextLines *m_lines = nullptr;
        std::size_t m_index = 0;
    };
    const_iterator begin() const { return { this, 0 }; }
    const_iterator end() const { return { this, size() }; }

private:
    struct Span
    {
        std::size_t offset;
        std::size_t size;
    };
    // A span at the end of the block holding a copy of the line, which may be a view into the block itself.
    Span store(std::string_view line);
    // Moves the live lines together at the start of the block, then stores the appended text (which may be a
    // view into the block) after them, with room for half as much again. Returns the span of the appended
    // text.
    Span compact(std::string_view appended);
    // Stores the appended text (which may be a view into the block) after the lines in a block grown to room for
    // half as much again. Returns the span of the appended text.
    Span grow(std::string_view appended);
    // The text in a block of this capacity, at least its size.
    void moveToBlockOf(std::size_t capacity);
    void appendText(std::string_view text);
    bool viewsBlock(std::string_view text) const;

    GrowingBlock<char> m_text;
    std::size_t m_textSize = 0; // the bytes of the block in use, live or left behind
    // In blocks, so that a line added or removed anywhere moves few spans.
    TieredVector<Span> m_spans;
    std::size_t m_liveBytes = 0;
};

} // namespace ledora
