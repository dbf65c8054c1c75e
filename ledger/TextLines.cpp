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

TextLines::TextLines(const TextLines &other)
    : m_text(other.m_textSize)
    , m_textSize(other.m_textSize)
    , m_spans(other.m_spans)
    , m_liveBytes(other.m_liveBytes)
{
    if (m_textSize > 0)
        std::memcpy(m_text.data(), other.m_text.data(), m_textSize);
}

TextLines &TextLines::operator=(const TextLines &other)
{
    if (this != &other) {
        TextLines copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TextLines::TextLines(TextLines &&other) noexcept
    : m_text(std::move(other.m_text))
    , m_textSize(std::exchange(other.m_textSize, 0))
    , m_spans(std::move(other.m_spans))
    , m_liveBytes(std::exchange(other.m_liveBytes, 0))
{ }

TextLines &TextLines::operator=(TextLines &&other) noexcept
{
    if (this != &other) {
        m_text = std::move(other.m_text);
        m_textSize = std::exchange(other.m_textSize, 0);
        m_spans = std::move(other.m_spans);
        m_liveBytes = std::exchange(other.m_liveBytes, 0);
    }
    return *this;
}

void TextLines::reserve(std::size_t lines, std::size_t bytes)
{
    m_spans.reserve(lines);
    if (bytes > m_text.capacity() - m_textSize)
        moveToBlockOf(m_textSize + bytes);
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
    m_text.resize(capacity);
}

void TextLines::appendText(std::string_view text)
{
    // Within the room: a text viewing the block lies before its end, and is copied from where it stands.
    if (!text.empty())
        std::memmove(m_text.data() + m_textSize, text.data(), text.size());
    m_textSize += text.size();
}

bool TextLines::viewsBlock(std::string_view text) const
{
    const std::less_equal<const char *> notAfter;
    return !text.empty() && notAfter(m_text.data(), text.data()) && !notAfter(m_text.data() + m_textSize, text.data());
}

TextLines::Span TextLines::compact(std::string_view appended)
{
    // The appended text may be a view into the block, whose bytes move now.
    const bool insideBlock = viewsBlock(appended);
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
    m_textSize = end;

    // Where that leaves less than a fifth of the block free, it grows to room for half as much again.
    const std::size_t needed = end + appended.size();
    if (m_text.capacity() < needed + needed / 4)
        moveToBlockOf(needed + needed / 2);
    const Span span { m_textSize, appended.size() };
    appendText(appended);
    return span;
}

TextLines::Span TextLines::grow(std::string_view appended)
{
    // The appended text may be a view into the block, which may move now.
    const std::string copy = viewsBlock(appended) ? std::string(appended) : std::string();
    if (!copy.empty())
        appended = copy;
    const std::size_t needed = m_textSize + appended.size();
    moveToBlockOf(needed + needed / 2);
    const Span span { m_textSize, appended.size() };
    appendText(appended);
    return span;
}

TextLines::Span TextLines::store(std::string_view line)
{
    if (line.size() > m_text.capacity() - m_textSize) {
        // The lines are moved together only where much text was left behind: for a little, a pass over every
        // line would cost more than the room it gives back (the first line added after a load, whose block
        // the file filled).
        if (m_textSize - m_liveBytes < m_textSize / 4)
            return grow(line);
        return compact(line);
    }
    const Span span { m_textSize, line.size() };
    appendText(line);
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
    if (last.offset + last.size == m_textSize && more.size() <= m_text.capacity() - m_textSize) {
        appendText(more);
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
        if (!line.empty())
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
