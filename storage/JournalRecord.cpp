// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalRecord.h"

#include "DiskVersion.h"

#include <array>
#include <charconv>
#include <optional>

namespace ledora::storage {
namespace {

// Eight tables, so that the CRC takes eight bytes a step (a base that carries a long list's state is tens of
// megabytes): table k gives the CRC of a byte followed by k zero bytes.
constexpr std::array<std::array<std::uint32_t, 256>, 8> crcTables = [] {
    std::array<std::array<std::uint32_t, 256>, 8> tables {};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // The polynomial is held low bit first, so bits leave at the low end. For n = 128 seven
        // plain shifts leave 1, and the eighth gives 0xedb88320 itself.
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        tables[0][n] = c;
    }
    // One more zero byte turns a CRC c into tables[0][c & 0xff] ^ (c >> 8). Each table is made
    // from the one before it, so k must rise.
    for (std::size_t k = 1; k < tables.size(); ++k) {
        for (std::size_t n = 0; n < 256; ++n)
            tables[k][n] = tables[0][tables[k - 1][n] & 0xffu] ^ (tables[k - 1][n] >> 8);
    }
    return tables;
}();

constexpr std::string_view hexDigits = "0123456789abcdef";

void appendNumber(std::string &to, std::int64_t value)
{
    // The longest 64-bit value, the lowest negative one, takes 20 characters, so to_chars always
    // has room and its error needs no look.
    std::array<char, 24> digits {};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    to.append(digits.data(), end);
}

// The length goes first, so the text may hold blanks and line ends without being escaped: "ab c"
// becomes " 4 ab c". An empty text becomes " 0 ", and its last blank must stay, since
// BodyReader::view() asks for it.
void appendText(std::string &to, std::string_view text)
{
    to += ' ';
    appendNumber(to, static_cast<std::int64_t>(text.size()));
    to += ' ';
    to += text;
}

void appendHex(std::string &to, std::string_view bytes)
{
    to += ' ';
    // No digits at all would leave a field that hex() refuses, so an empty value has a mark of its
    // own, which is no hexadecimal digit.
    if (bytes.empty()) {
        to += '-';
        return;
    }
    for (const char byte : bytes) {
        // Where char is signed, a byte from 0x80 up would give a negative index. As unsigned, 0xa7
        // gives 'a' and then '7'.
        const auto value = static_cast<unsigned char>(byte);
        to += hexDigits[value >> 4];
        to += hexDigits[value & 0xfu];
    }
}

// Text and hexadecimal fields bring their own leading blank and numbers do not, which is why " A "
// ends in a blank and " T" does not. An added line "ab" at index 2, written at moment 5, gives "5
// A 2 2 ab". parseBody() reads the fields in this same order, so the two must change together.
void appendBody(std::string &to, const JournalRecord &record)
{
    appendNumber(to, record.written);
    std::visit(
        [&to](const auto &change) {
            using Change = std::decay_t<decltype(change)>;
            if constexpr (std::is_same_v<Change, JournalBase>) {
                to += change.stateText ? " F" : " B";
                appendHex(to, change.file);
                appendHex(to, change.state);
                if (change.stateText)
                    appendText(to, *change.stateText);
            } else if constexpr (std::is_same_v<Change, JournalAdded>) {
                to += " A ";
                appendNumber(to, change.index);
                appendText(to, change.line);
            } else if constexpr (std::is_same_v<Change, JournalRemoved>) {
                to += " D ";
                appendNumber(to, change.index);
            } else if constexpr (std::is_same_v<Change, JournalReplaced>) {
                to += " R ";
                appendNumber(to, change.index);
                appendText(to, change.line);
            } else if constexpr (std::is_same_v<Change, JournalSelected>) {
                to += " S ";
                appendNumber(to, change.index);
            } else if constexpr (std::is_same_v<Change, JournalStamped>) {
                to += " T";
                appendText(to, change.stamp);
            } else if constexpr (std::is_same_v<Change, JournalResetAll>) {
                to += " Z";
            } else if constexpr (std::is_same_v<Change, JournalSorted>) {
                to += " O";
            } else {
                // A kind added to JournalChange without a branch here stops the build instead of
                // being written as W.
                static_assert(std::is_same_v<Change, JournalSaving>);
                to += " W";
                appendHex(to, change.file);
            }
        },
        record.change);
}

// Reads the fields of a body from its start; every read fails once anything is missing or out of place.
class BodyReader
{
public:
    explicit BodyReader(std::string_view body)
        : m_rest(body)
    { }

    bool failed() const { return m_failed; }
    // A failure is never cleared, so one question after the last read covers all the reads before
    // it.
    bool atEnd() const { return !m_failed && m_rest.empty(); }

    // A minus sign is taken, a plus sign or a leading blank is not. A number too large for 64 bits
    // fails like a missing one, and the 0 returned then means nothing by itself.
    std::int64_t number()
    {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(m_rest.data(), m_rest.data() + m_rest.size(), value);
        if (error != std::errc() || end == m_rest.data())
            return fail();
        m_rest.remove_prefix(static_cast<std::size_t>(end - m_rest.data()));
        return value;
    }

    char kind()
    {
        // At the end of the body the result is a null character, which matches no kind and so ends
        // in parseBody()'s default case.
        if (m_rest.empty())
            return static_cast<char>(fail());
        const char kind = m_rest.front();
        m_rest.remove_prefix(1);
        return kind;
    }

    void blank()
    {
        if (!m_rest.starts_with(' '))
            fail();
        else
            m_rest.remove_prefix(1);
    }

    std::string text() { return std::string(view()); }

    // A text field as a view into the body.
    std::string_view view()
    {
        blank();
        const std::int64_t size = number();
        blank();
        // The size comes from the journal's bytes and is checked before it is used to cut: " 9 ab"
        // asks for nine bytes where two are left, and fails.
        if (m_failed || size < 0 || static_cast<std::uint64_t>(size) > m_rest.size()) {
            fail();
            return {};
        }
        const std::string_view text = m_rest.substr(0, static_cast<std::size_t>(size));
        m_rest.remove_prefix(static_cast<std::size_t>(size));
        return text;
    }

    std::string hex()
    {
        blank();
        if (m_rest.starts_with('-')) {
            m_rest.remove_prefix(1);
            return {};
        }
        std::string bytes;
        // Digits are taken in pairs up to a blank or the end. Of "abc" the byte 0xab is read and
        // the 'c' stays behind, so the next blank() or the final atEnd() refuses the body. Capital
        // digits are refused too, as appendHex() never writes them.
        while (m_rest.size() >= 2 && m_rest.front() != ' ') {
            const auto high = hexDigits.find(m_rest[0]);
            const auto low = hexDigits.find(m_rest[1]);
            if (high == std::string_view::npos || low == std::string_view::npos) {
                fail();
                return {};
            }
            bytes += static_cast<char>(high << 4 | low);
            m_rest.remove_prefix(2);
        }
        // An empty value is written as "-" only, so a field with no pair of digits is damage and
        // not an empty value.
        if (bytes.empty())
            fail();
        return bytes;
    }

private:
    std::int64_t fail()
    {
        m_failed = true;
        return 0;
    }

    std::string_view m_rest;
    bool m_failed = false;
};

// The reads go on after a failure and may leave `record` half filled. That is harmless because it
// is returned only past the atEnd() test below.
std::optional<JournalRecord> parseBody(std::string_view body)
{
    BodyReader reader(body);
    JournalRecord record;
    record.written = reader.number();
    reader.blank();
    const char kind = reader.kind();
    switch (kind) {
    case 'B':
    case 'F': {
        JournalBase base;
        base.file = reader.hex();
        base.state = reader.hex();
        // This has to be view(): text() would return a temporary string, and stateText would point
        // into it after it was gone. It also spares a copy of the whole state.
        if (kind == 'F')
            base.stateText = reader.view();
        record.change = std::move(base);
        break;
    }
    case 'A': {
        reader.blank();
        JournalAdded added;
        added.index = reader.number();
        added.line = reader.text();
        record.change = std::move(added);
        break;
    }
    case 'D':
        reader.blank();
        record.change = JournalRemoved { reader.number() };
        break;
    case 'R': {
        reader.blank();
        JournalReplaced replaced;
        replaced.index = reader.number();
        replaced.line = reader.text();
        record.change = std::move(replaced);
        break;
    }
    case 'S':
        reader.blank();
        record.change = JournalSelected { reader.number() };
        break;
    case 'T':
        record.change = JournalStamped { reader.text() };
        break;
    case 'Z':
        record.change = JournalResetAll {};
        break;
    case 'O':
        record.change = JournalSorted {};
        break;
    case 'W':
        record.change = JournalSaving { reader.hex() };
        break;
    default:
        return std::nullopt;
    }
    // Bytes left over refuse the record as much as missing ones: "5 Z x" is not taken as a Reset
    // All.
    if (!reader.atEnd())
        return std::nullopt;
    return record;
}

std::optional<std::uint32_t> parseCheck(std::string_view text)
{
    std::uint32_t value = 0;
    for (const char digit : text) {
        const auto at = hexDigits.find(digit);
        if (at == std::string_view::npos)
            return std::nullopt;
        // The highest digit comes first, and eight digits fill the 32 bits exactly; with more, the
        // first ones would be shifted out. "0000001f" gives 31.
        value = value << 4 | static_cast<std::uint32_t>(at);
    }
    return value;
}

} // namespace

// Inverting `before` undoes the inversion at the end of the earlier call, so crc32(b, crc32(a))
// equals the CRC of a followed by b. With 0 the state starts as all ones, the usual start of this
// CRC.
std::uint32_t crc32(std::string_view bytes, std::uint32_t before)
{
    const auto byteAt
        = [&bytes](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])); };
    std::uint32_t c = before ^ 0xffffffffu;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        // The state so far is mixed into the first four bytes. They are put together by shifts, so
        // the result does not depend on the machine's byte order.
        const std::uint32_t low = c ^ (byteAt(at) | byteAt(at + 1) << 8 | byteAt(at + 2) << 16 | byteAt(at + 3) << 24);
        // Each byte uses the table for the number of bytes behind it in the step: the first has
        // seven after it and takes table 7, the last takes table 0.
        c = crcTables[7][low & 0xffu] ^ crcTables[6][(low >> 8) & 0xffu] ^ crcTables[5][(low >> 16) & 0xffu]
            ^ crcTables[4][low >> 24] ^ crcTables[3][byteAt(at + 4)] ^ crcTables[2][byteAt(at + 5)]
            ^ crcTables[1][byteAt(at + 6)] ^ crcTables[0][byteAt(at + 7)];
    }
    // At most seven bytes are left: 20 bytes make two steps of eight and four single ones.
    for (; at < bytes.size(); ++at)
        c = crcTables[0][(c ^ byteAt(at)) & 0xffu] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

namespace {

// Writes exactly eight digits with leading zeros and no ending null, so `to` must have room for
// eight. 31 becomes "0000001f".
void putCheck(char *to, std::uint32_t check)
{
    for (int shift = 28; shift >= 0; shift -= 4)
        *to++ = hexDigits[(check >> shift) & 0xfu];
}

} // namespace

void appendJournalRecord(std::string &to, const JournalRecord &record)
{
    // The body is made first because its length stands before it. The check covers that length
    // too: the body "5 Z" is checked as "3 5 Z".
    std::string body;
    appendBody(body, record);
    std::string checked;
    appendNumber(checked, static_cast<std::int64_t>(body.size()));
    checked += ' ';
    checked += body;
    std::array<char, 8> check {};
    putCheck(check.data(), crc32(checked));
    to.append(check.data(), check.size());
    to += ' ';
    to += checked;
    to += '\n';
}

void appendJournalRecord(std::string &to, const JournalBaseWithState &base)
{
    // The first pass takes the text's size and print, the second copies it into the record, checked as it goes.
    const DiskVersion::FingerprintedText printed(base.state);
    std::size_t size = 0;
    printed.writeTo([&size](std::string_view piece) {
        size += piece.size();
        return true;
    });
    DiskVersion state;
    // The print is noted only after writeTo() has run, since that pass is what feeds the
    // fingerprint.
    state.note(printed);

    std::string head;
    appendNumber(head, base.written);
    head += " F";
    appendHex(head, base.file);
    appendHex(head, state.print());
    head += ' ';
    // Together with the blanks around it, this is the length of a text field, so parseBody() reads
    // the state back with view().
    appendNumber(head, static_cast<std::int64_t>(size));
    head += ' ';
    std::string length;
    // Counts the body alone: the moment, kind and fields, without the check, this number, its
    // blank or the line end.
    appendNumber(length, static_cast<std::int64_t>(head.size() + size));
    length += ' ';

    constexpr std::string_view unchecked = "00000000 ";
    const std::size_t start = to.size();
    // The exact size, with one byte for the line end, keeps the string from growing again while a
    // large state is copied in.
    to.reserve(start + unchecked.size() + length.size() + head.size() + size + 1);
    to += unchecked;
    to += length;
    to += head;
    // The CRC has to follow the order of the bytes on the line: the length, the head, then each
    // piece of the state.
    std::uint32_t check = crc32(head, crc32(length));
    std::size_t copied = 0;
    base.state.writeTo([&](std::string_view piece) {
        copied += piece.size();
        to += piece;
        check = crc32(piece, check);
        return true;
    });
    to += '\n';
    // Only the eight zeros are overwritten; the blank after them stays. The place is found from
    // `start` because appending may have moved the bytes.
    putCheck(to.data() + start, check);
    // A text that changed between the passes would give a record that fails its check: none is left.
    if (copied != size)
        to.resize(start);
}

std::string journalRecordText(const JournalRecord &record)
{
    std::string text;
    appendJournalRecord(text, record);
    return text;
}

JournalContent parseJournal(std::string_view bytes)
{
    JournalContent content;
    content.size = bytes.size();
    // Without the heading no record is read, but `size` still tells how many bytes there were.
    if (!bytes.starts_with(journalHeading))
        return content;
    std::size_t at = journalHeading.size();
    constexpr std::size_t checkWidth = 8;
    while (at < bytes.size()) {
        const std::string_view rest = bytes.substr(at);
        if (rest.size() < checkWidth + 1 || rest[checkWidth] != ' ')
            break;
        const auto check = parseCheck(rest.substr(0, checkWidth));
        std::string_view checked = rest.substr(checkWidth + 1);
        std::size_t length = 0;
        const auto [end, error] = std::from_chars(checked.data(), checked.data() + checked.size(), length);
        const auto lengthWidth = static_cast<std::size_t>(end - checked.data());
        // The order matters: each test makes the next subtraction or index valid. In "3 5 Z\n" the
        // length takes one character, the body is the three after the blank, and the line end must
        // stand at index 5.
        if (!check || error != std::errc() || lengthWidth == 0 || lengthWidth >= checked.size()
            || checked[lengthWidth] != ' ' || length > checked.size() - lengthWidth - 1
            || lengthWidth + 1 + length >= checked.size() || checked[lengthWidth + 1 + length] != '\n')
            break;
        checked = checked.substr(0, lengthWidth + 1 + length);
        if (crc32(checked) != *check)
            break;
        auto record = parseBody(checked.substr(lengthWidth + 1));
        // Only the first record is a base, and a journal without one holds nothing that can be replayed.
        const bool isBase = record && std::holds_alternative<JournalBase>(record->change);
        // The first record must be a base and no later one may be; anything else ends the journal
        // here, even when its check is right.
        if (!record || isBase != content.records.empty())
            break;
        // Steps over the check, its blank, the checked bytes and the line end: 8 + 1 + 5 + 1 = 15
        // for a record checked as "3 5 Z".
        at += checkWidth + 1 + checked.size() + 1;
        content.records.push_back(std::move(*record));
        content.ends.push_back(at);
    }
    return content;
}

} // namespace ledora::storage
