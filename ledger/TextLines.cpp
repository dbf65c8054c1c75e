// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextLines.h"

#include <algorithm>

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
    if (m_text.capacity() > 2 * m_liveBytes + 4096)
        compact({});
}

TextLines::Span TextLines::compact(std::string_view appended)
{
    std::string block;
    const std::size_t needed = m_liveBytes + appended.size();
    block.reserve(needed + needed / 2);
    for (Span &span : m_spans) {
        const std::size_t offset = block.size();
        block.append(m_text, span.offset, span.size);
        span.offset = offset;
    }
    const Span span { block.size(), appended.size() };
    block.append(appended); // the old block is still whole here
    m_text = std::move(block);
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
    m_spans.insert(m_spans.begin() + static_cast<std::ptrdiff_t>(index), span);
    m_liveBytes += line.size();
}

void TextLines::replace(std::size_t index, std::string_view line)
{
    const Span span = store(line);
    m_liveBytes -= m_spans[index].size;
    m_spans[index] = span;
    m_liveBytes += line.size();
}

void TextLines::erase(std::size_t index)
{
    m_liveBytes -= m_spans[index].size;
    m_spans.erase(m_spans.begin() + static_cast<std::ptrdiff_t>(index));
}

void TextLines::reorder(const std::vector<std::size_t> &order)
{
    std::vector<Span> spans;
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
