// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextLines.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace ledora {

TextLines::TextLines(std::initializer_list<std::string_view> lines)
{
    std::size_t bytes = 0;
    for (const std::string_view line : lines)
        bytes += line.size();
    reserve(lines.size(), bytes);
    for (const std::string_view line : lines)
        push_back(line);
}

TextLines::TextLines(const std::vector<std::string> &lines)
{
    std::size_t bytes = 0;
    for (const std::string &line : lines)
        bytes += line.size();
    reserve(lines.size(), bytes);
    for (const std::string &line : lines)
        push_back(line);
}

void TextLines::reserve(std::size_t lines, std::size_t bytes)
{
    m_spans.reserve(lines);
    if (bytes > m_text.capacity() - m_text.size())
        m_text.reserve(m_text.size() + bytes);
}

void TextLines::shrinkToFit()
{
    if (m_spans.capacity() > 2 * m_spans.size() + 16)
        m_spans.shrink_to_fit();
    if (m_text.capacity() > 2 * m_liveBytes + 4096) {
        compact({});
        moveToBlockOf(m_liveBytes + m_liveBytes / 2);
    }
}

void TextLines::adviseRoom(const std::function<void(void *, std::size_t)> &advise)
{
    advise(m_text.data(), m_text.capacity());
    advise(m_spans.block(), m_spans.capacity() * sizeof(Span));
}

void TextLines::moveToBlockOf(std::size_t capacity)
{
    std::string block;
    block.reserve(capacity);
    block.append(m_text);
    m_text = std::move(block);
}

TextLines::Span TextLines::compact(std::string_view appended)
{
    // The appended text may be a view into the block, whose bytes move now.
    const bool insideBlock
        = !appended.empty() && appended.data() >= m_text.data() && appended.data() < m_text.data() + m_text.size();
    const std::string copy = insideBlock ? std::string(appended) : std::string();
    if (insideBlock)
        appended = copy;

    // The live lines move down within the block, each to the end of the ones before it in the block, so that
    // no second block is made beside this one: in the order of their offsets a line never lands on text not
    // yet moved.
    std::size_t end = 0;
    char *const text = m_text.data();
    const auto moveDown = [&](Span &span) {
        if (span.offset != end)
            std::memmove(text + end, text + span.offset, span.size);
        span.offset = end;
        end += span.size;
    };
    const std::size_t count = m_spans.size();
    bool inOrder = true;
    for (std::size_t i = 1; i < count && inOrder; ++i)
        inOrder = m_spans[i - 1].offset <= m_spans[i].offset;
    if (inOrder) {
        for (std::size_t i = 0; i < count; ++i)
            moveDown(m_spans[i]);
    } else {
        std::vector<std::size_t> byOffset(count);
        std::iota(byOffset.begin(), byOffset.end(), std::size_t { 0 });
        std::sort(byOffset.begin(), byOffset.end(),
            [&](std::size_t a, std::size_t b) { return m_spans[a].offset < m_spans[b].offset; });
        for (const std::size_t i : byOffset)
            moveDown(m_spans[i]);
    }
    m_text.resize(end);

    // Where that leaves less than a fifth of the block free, it grows to room for half as much again.
    const std::size_t needed = end + appended.size();
    if (m_text.capacity() < needed + needed / 4)
        moveToBlockOf(needed + needed / 2);
    const Span span { m_text.size(), appended.size() };
    m_text.append(appended);
    return span;
}

TextLines::Span TextLines::store(std::string_view line)
{
    if (line.size() > m_text.capacity() - m_text.size())
        return compact(line);
    const Span span { m_text.size(), line.size() };
    // Within the room there is, nothing moves: a line viewing the block is copied from where it stands.
    m_text.append(line);
    return span;
}

void TextLines::push_back(std::string_view line)
{
    m_spans.push_back(store(line));
    m_liveBytes += line.size();
}

void TextLines::appendToBack(std::string_view more)
{
    Span &last = m_spans.back();
    if (last.offset + last.size == m_text.size() && more.size() <= m_text.capacity() - m_text.size()) {
        m_text.append(more);
        last.size += more.size();
        m_liveBytes += more.size();
        return;
    }
    // Past the room: the whole line is stored again at the end of the block, which then has room to spare.
    replace(size() - 1, std::string(back()).append(more));
}

void TextLines::pop_back()
{
    m_liveBytes -= m_spans.back().size;
    m_spans.pop_back();
}

void TextLines::insert(std::size_t index, std::string_view line)
{
    const Span span = store(line);
    m_spans.insert(index, span);
    m_liveBytes += line.size();
}

void TextLines::replace(std::size_t index, std::string_view line)
{
    // A line of the same length (a new time, a reset) takes the place of the old text.
    if (line.size() == m_spans[index].size) {
        std::memmove(m_text.data() + m_spans[index].offset, line.data(), line.size());
        return;
    }
    const Span span = store(line);
    m_liveBytes -= m_spans[index].size;
    m_spans[index] = span;
    m_liveBytes += line.size();
}

void TextLines::erase(std::size_t index)
{
    m_liveBytes -= m_spans[index].size;
    m_spans.erase(index);
}

void TextLines::reorder(const std::vector<std::size_t> &order)
{
    TieredVector<Span> spans;
    spans.reserve(order.size());
    for (const std::size_t from : order)
        spans.push_back(m_spans[from]);
    m_spans = std::move(spans);
}

std::vector<std::string> TextLines::toStrings() const
{
    return std::vector<std::string>(begin(), end());
}

bool operator==(const TextLines &a, const TextLines &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace ledora
