// SPDX-License-Identifier: GPL-3.0-or-later
#include "MinutesTotal.h"

#include "Characters.h"
#include "CheckedArithmetic.h"
#include "Failure.h"
#include "InSlices.h"
#include "Integer.h"
#include "TaskLine.h"

namespace ledora {
namespace {

// Below this magnitude no sum of fewer than 2^31 lines leaves the signed 64-bit range.
constexpr std::int64_t smallLimit = std::int64_t { 1 } << 32;
constexpr std::size_t countLimit = std::size_t { 1 } << 31;

} // namespace

namespace {

// The minutes field's value: blank counts as 0; nothing when it is not a whole number.
std::optional<std::int64_t> minutesValue(std::string_view field)
{
    return field.empty() ? std::optional<std::int64_t>(0) : parseInt64(field);
}

} // namespace

AccruedMinutes readAccruedMinutes(std::string_view item)
{
    // Filling the item with blanks would change nothing of its minutes field.
    const std::string_view field = minutesField(item);
    return AccruedMinutes { minutesValue(field), std::string(field) };
}

namespace {

// The minutes of a line as the build makes it, of 59 ASCII characters (and so no grown value) with plain
// decimal minutes, read from their columns as the field readers read them; none for every other line.
std::optional<std::int64_t> standardMinutes(std::string_view line)
{
    constexpr std::size_t minutesBegin = 48;
    if (line.size() != taskLineWidth || !isAscii(line))
        return std::nullopt;
    std::string_view field = line.substr(minutesBegin, minutesWidth + 1);
    // Minutes that run on into the separator are a grown value, read whole by the readers.
    if (static_cast<unsigned char>(field.back()) > 32)
        return std::nullopt;
    field = trimmed(field);
    bool negative = false;
    if (!field.empty() && (field.front() == '-' || field.front() == '+')) {
        negative = field.front() == '-';
        field.remove_prefix(1);
        if (field.empty())
            return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

} // namespace

MinutesTotal::Reading MinutesTotal::read(std::string_view line)
{
    if (const std::optional<std::int64_t> minutes = standardMinutes(line))
        return { Kind::Small, *minutes };
    // As readAccruedMinutes reads them, without a copy of the text.
    const std::optional<std::int64_t> minutes = minutesValue(minutesField(line));
    if (!minutes)
        return { Kind::Unreadable, 0 };
    const std::int64_t value = *minutes;
    return { value > -smallLimit && value < smallLimit ? Kind::Small : Kind::Large, value };
}

void MinutesTotal::count(const Reading &reading, int sign)
{
    switch (reading.kind) {
    case Kind::Small:
        m_smallSum += sign * reading.value;
        break;
    case Kind::Large:
        m_large += static_cast<std::size_t>(sign);
        break;
    case Kind::Unreadable:
        m_unreadable += static_cast<std::size_t>(sign);
        break;
    }
}

void MinutesTotal::added(std::size_t index, std::string_view line)
{
    if (!m_counted)
        return;
    const Reading reading = read(line);
    count(reading, 1);
    if (index <= m_readablePrefix)
        m_readablePrefix = reading.kind == Kind::Unreadable ? index : m_readablePrefix + 1;
}

void MinutesTotal::removed(std::size_t index, std::string_view line)
{
    if (!m_counted)
        return;
    count(read(line), -1);
    if (index < m_readablePrefix)
        --m_readablePrefix;
}

void MinutesTotal::replaced(std::size_t index, std::string_view before, std::string_view after)
{
    if (!m_counted)
        return;
    count(read(before), -1);
    const Reading reading = read(after);
    count(reading, 1);
    if (index < m_readablePrefix && reading.kind == Kind::Unreadable)
        m_readablePrefix = index;
}

void MinutesTotal::countAll(const TextLines &lines)
{
    // Each slice of the lines is counted on its own, and the counts added up.
    struct Counted
    {
        std::int64_t smallSum = 0;
        std::size_t large = 0;
        std::size_t unreadable = 0;
        std::size_t firstUnreadable = 0;
    };
    const auto countSlice = [&lines](std::size_t begin, std::size_t end) {
        MinutesTotal slice;
        Counted counted { 0, 0, 0, end };
        for (std::size_t i = begin; i < end; ++i) {
            const Reading reading = read(lines[i]);
            slice.count(reading, 1);
            if (reading.kind == Kind::Unreadable && counted.firstUnreadable == end)
                counted.firstUnreadable = i;
        }
        counted.smallSum = slice.m_smallSum;
        counted.large = slice.m_large;
        counted.unreadable = slice.m_unreadable;
        return counted;
    };
    constexpr std::size_t leastSlice = 128 * 1024;
    m_smallSum = 0;
    m_large = 0;
    m_unreadable = 0;
    m_readablePrefix = lines.size();
    for (const Counted &slice : inSlices(lines.size(), leastSlice, countSlice)) {
        m_smallSum += slice.smallSum;
        m_large += slice.large;
        if (slice.unreadable > 0 && m_unreadable == 0)
            m_readablePrefix = slice.firstUnreadable;
        m_unreadable += slice.unreadable;
    }
    m_counted = true;
}

std::int64_t MinutesTotal::sumLineByLine(const TextLines &lines)
{
    std::int64_t sum = 0;
    for (const std::string_view line : lines) {
        const AccruedMinutes minutes = readAccruedMinutes(line);
        if (!minutes.value)
            throw invalidInteger(minutes.text);
        if (addOverflows(sum, *minutes.value, &sum))
            throw invalidInteger(GetMinutes(paddedListItem(line)));
    }
    return sum;
}

std::int64_t MinutesTotal::sum(const TextLines &lines)
{
    if (!m_counted)
        countAll(lines);
    if (m_large > 0 || lines.size() >= countLimit)
        return sumLineByLine(lines);
    if (m_unreadable == 0)
        return m_smallSum;
    // No sum of small values can fail, so the first unreadable line decides.
    for (; m_readablePrefix < lines.size(); ++m_readablePrefix) {
        const AccruedMinutes minutes = readAccruedMinutes(lines[m_readablePrefix]);
        if (!minutes.value)
            throw invalidInteger(minutes.text);
    }
    return m_smallSum; // not reached while the counts hold
}

} // namespace ledora
