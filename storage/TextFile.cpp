// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFile.h"

#include "ledger/Failure.h"
#include "ledger/TaskLine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ledora::storage {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t markDecided = byteOrderMark.size();

// A line this long is rarely the only one in its piece: it is given the room of the rest of the file at once
// rather than grown step by step, so that a single huge line costs no more than its own size.
constexpr std::size_t longLine = 64 * 1024;

// Bytes per line of a data file of task lines, for the room the lines are given before they are read.
constexpr std::uintmax_t taskLineBytes = taskLineWidth + 2;

// The position of the first byte below 14 (where CR, LF and NUL are) at or after `at`, or the end. Text has
// few, so eight bytes are looked at in one step: a byte is below 14 when subtracting 14 from it borrows from
// a byte whose top bit was clear.
std::size_t nextControlCharacter(std::string_view text, std::size_t at)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t tops = 0x8080808080808080;
    for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        if (((word - ones * 14) & ~word & tops) != 0)
            break;
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) >= 14)
        ++at;
    return at;
}

} // namespace

void LineSplitter::expect(std::uintmax_t size)
{
    m_expected = size;
    // Only a hint: a file of shorter lines grows the room as usual, and room never used is handed back.
    constexpr std::uintmax_t mostLinesReserved = std::uintmax_t { 1 } << 22;
    m_lines.reserve(static_cast<std::size_t>(std::min(size / taskLineBytes + 2, mostLinesReserved)));
}

void LineSplitter::take(std::string_view piece)
{
    if (m_ended)
        return;
    // The mark may arrive split over pieces; the bytes of a start that proves to be no mark are text.
    while (m_markMatched < markDecided && !piece.empty()) {
        if (piece.front() != byteOrderMark[m_markMatched]) {
            const std::string_view text = byteOrderMark.substr(0, m_markMatched);
            m_markMatched = markDecided;
            split(text);
            break;
        }
        piece.remove_prefix(1);
        if (++m_markMatched == markDecided) {
            m_taken = markDecided;
            m_lineStart = m_taken;
        }
    }
    split(piece);
}

void LineSplitter::endLine(std::string_view rest)
{
    if (m_partial.empty()) {
        m_lines.emplace_back(rest);
        return;
    }
    m_partial.append(rest);
    m_lines.push_back(std::move(m_partial));
    m_partial.clear();
}

void LineSplitter::split(std::string_view piece)
{
    std::size_t at = 0;
    if (m_afterCr && !piece.empty()) {
        m_afterCr = false;
        if (piece.front() == '\n')
            at = 1;
    }
    std::size_t start = at;
    for (; at < piece.size(); ++at) {
        at = nextControlCharacter(piece, at);
        if (at == piece.size())
            break;
        const char c = piece[at];
        if (c != '\r' && c != '\n' && c != '\0')
            continue;
        if (c == '\0') {
            m_ended = true;
            break;
        }
        endLine(piece.substr(start, at - start));
        if (c == '\r') {
            if (at + 1 == piece.size())
                m_afterCr = true;
            else if (piece[at + 1] == '\n')
                ++at;
        }
        start = at + 1;
        m_lineStart = m_taken + start;
    }
    const std::string_view rest = piece.substr(start, at - start);
    if (!rest.empty()) {
        const std::size_t length = m_partial.size() + rest.size();
        if (length >= longLine && length > m_partial.capacity() && m_expected > m_lineStart
            && m_expected - m_lineStart < m_partial.max_size())
            m_partial.reserve(std::max(length, static_cast<std::size_t>(m_expected - m_lineStart)));
        m_partial.append(rest);
    }
    m_taken += piece.size();
}

std::vector<std::string> LineSplitter::finish()
{
    if (m_markMatched < markDecided) {
        // A text shorter than the mark, made of its first bytes.
        const std::string_view text = byteOrderMark.substr(0, m_markMatched);
        m_markMatched = markDecided;
        split(text);
    }
    if (!m_partial.empty())
        endLine({});
    // Room given for lines that did not come (a file of few long lines) is handed back.
    if (m_lines.capacity() > 2 * m_lines.size() + 16)
        m_lines.shrink_to_fit();
    return std::move(m_lines);
}

std::vector<std::string> splitLines(std::string_view text)
{
    LineSplitter splitter;
    splitter.expect(text.size());
    splitter.take(text);
    return splitter.finish();
}

std::string joinLines(const std::vector<std::string> &lines)
{
    std::size_t size = 0;
    for (const auto &line : lines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto &line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::vector<std::string> readTextLines(const std::filesystem::path &path, FileSystem &fileSystem)
{
    LineSplitter splitter;
    if (!fileSystem.readInto(path, splitter))
        throw Failure("Cannot open file " + pathText(path));
    return splitter.finish();
}

} // namespace ledora::storage
