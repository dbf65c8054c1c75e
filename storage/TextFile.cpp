// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFile.h"

#include "ledger/Failure.h"
#include "ledger/TaskLine.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ledora::storage {

namespace {

constexpr std::size_t markDecided = byteOrderMark.size();

// Bytes per line of a data file of task lines, for the room the lines are given before they are read.
constexpr std::uintmax_t taskLineBytes = taskLineWidth + 2;

// The position of the first byte below 14 (where CR, LF and NUL are) at or after `at`, or the end. Text has
// few, so many bytes are looked at in one step: sixteen where the processor compares them at once (every x86-64
// does), then eight, where a byte is below 14 when subtracting 14 from it borrows from a byte whose top bit was
// clear. A borrow runs on only into the bytes after the first such byte, so the lowest top bit set is that byte's.
std::size_t nextControlCharacter(std::string_view text, std::size_t at)
{
#ifdef __SSE2__
    const __m128i thirteen = _mm_set1_epi8(13);
    for (; at + sizeof(__m128i) <= text.size(); at += sizeof(__m128i)) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + at));
        // A byte is at most 13 where it is its minimum with 13.
        const auto below
            = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, thirteen), bytes)));
        if (below != 0)
            return at + static_cast<std::size_t>(std::countr_zero(below));
    }
#endif
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t tops = 0x8080808080808080;
    for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        if constexpr (std::endian::native == std::endian::little) {
            if (const std::uint64_t below = (word - ones * 14) & ~word & tops; below != 0)
                return at + static_cast<std::size_t>(std::countr_zero(below)) / 8;
        } else if (((word - ones * 14) & ~word & tops) != 0) {
            break;
        }
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) >= 14)
        ++at;
    return at;
}

} // namespace

void LineSplitter::expect(std::uintmax_t size)
{
    // Only a hint: a file of shorter lines grows the room as usual, and room never used is handed back. The
    // text's room is the file's size, so that a single huge line is never moved while it grows.
    // A size beyond any ledger (a damaged file of many gigabytes, a size a network share reports wrongly) is no
    // reason to ask for that much memory at once: such a file grows its room as it comes, as far as memory goes.
    constexpr std::uintmax_t mostLinesReserved = std::uintmax_t { 1 } << 22;
    constexpr std::uintmax_t mostBytesReserved = std::uintmax_t { 1 } << 30;
    const auto lines = static_cast<std::size_t>(std::min(size / taskLineBytes + 2, mostLinesReserved));
    if (size > mostBytesReserved || size >= std::string().max_size())
        return;
    try {
        m_lines.reserve(lines, static_cast<std::size_t>(size));
        // The room is filled from its start as the file is read: its pages are taken ahead of the lines.
        m_lines.adviseRoom([this](void *room, std::size_t bytes) { m_pagesAhead.prepare(room, bytes); });
    } catch (const std::bad_alloc &) {
        // A file larger than the memory there is: the lines grow as they come, as far as the memory goes.
    }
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
        // A whole mark is not given back as a line's text.
        if (++m_markMatched == markDecided)
            m_crLfAlone = false;
    }
    split(piece);
}

void LineSplitter::addText(std::string_view text)
{
    if (m_open)
        m_lines.appendToBack(text);
    else
        m_lines.push_back(text);
}

void LineSplitter::split(std::string_view piece)
{
    std::size_t at = 0;
    if (m_afterCr && !piece.empty()) {
        m_afterCr = false;
        if (piece.front() == '\n')
            at = 1;
        else
            m_crLfAlone = false;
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
            m_crLfAlone = false;
            break;
        }
        addText(piece.substr(start, at - start));
        m_open = false;
        if (c == '\r') {
            if (at + 1 == piece.size())
                m_afterCr = true;
            else if (piece[at + 1] == '\n')
                ++at;
            else
                m_crLfAlone = false;
        } else {
            m_crLfAlone = false;
        }
        start = at + 1;
    }
    // A last line without a line end counts when it holds text.
    const std::string_view rest = piece.substr(start, at - start);
    if (!rest.empty()) {
        addText(rest);
        m_open = true;
    }
}

TextLines LineSplitter::finish()
{
    if (m_markMatched < markDecided) {
        // A text shorter than the mark, made of its first bytes.
        const std::string_view text = byteOrderMark.substr(0, m_markMatched);
        m_markMatched = markDecided;
        split(text);
    }
    // A last line without its line end, or one ended by a CR alone.
    if (m_open || m_afterCr)
        m_crLfAlone = false;
    m_open = false;
    m_pagesAhead.stop();
    // Room given for lines that did not come (a file of few long lines) is handed back.
    m_lines.shrinkToFit();
    return std::move(m_lines);
}

void LineSplitter::drop()
{
    m_pagesAhead.stop();
    m_lines = TextLines();
    m_markMatched = markDecided;
    m_open = false;
    m_ended = true;
    m_crLfAlone = false;
}

TextLines splitLines(std::string_view text)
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

bool FileContent::writeTo(const std::function<bool(std::string_view)> &put) const
{
    class Passer final : public FileSystem::Receiver
    {
    public:
        explicit Passer(const std::function<bool(std::string_view)> &put)
            : m_put(put)
        { }
        void expect(std::uintmax_t) override { }
        void take(std::string_view piece) override { m_passed = m_passed && m_put(piece); }
        bool passed() const { return m_passed; }

    private:
        const std::function<bool(std::string_view)> &m_put;
        bool m_passed = true;
    };
    Passer passer(put);
    return m_fileSystem.readInto(m_path, passer) && passer.passed();
}

TextLines readTextLines(const std::filesystem::path &path, FileSystem &fileSystem)
{
    LineSplitter splitter;
    if (!fileSystem.readInto(path, splitter))
        throw Failure("Cannot open file " + pathText(path));
    return splitter.finish();
}

} // namespace ledora::storage
