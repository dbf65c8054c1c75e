// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TextLines.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledora {

// The minutes of one list item as GetAccrued reads them: blank counts as 0, and a field that is not a
// whole number gives nothing, with its trimmed text for the message.
struct AccruedMinutes
{
    std::optional<std::int64_t> value;
    std::string text;
};
AccruedMinutes readAccruedMinutes(std::string_view item);

// The sum of the minutes of all task lines, kept up to date one changed line at a time, so that the
// totals of a minute tick do not read every line again. Its result is always what summing the lines from
// the first to the last gives: the same sum, and the same failure "'%s' is not a valid integer value" for
// the first line whose minutes do not read, or for the line at which the sum leaves the 64-bit range.
//
// Lines whose minutes lie within +-2^32 can never take the sum out of range, whatever their order, so
// their sum is kept; an unreadable line is counted and found again only when it decides the result; as
// long as one line holds a larger value, the sum is taken afresh, line by line, as the rule states it.
class MinutesTotal final
{
public:
    // A total made new counts every line when the sum is first asked for; this counts them now instead (on
    // the thread that read them, say).
    void countAhead(const TextLines &lines) { countAll(lines); }
    // The same lines in another order.
    void reordered() { m_readablePrefix = 0; }
    void added(std::size_t index, std::string_view line);
    void removed(std::size_t index, std::string_view line);
    void replaced(std::size_t index, std::string_view before, std::string_view after);

    // The sum over `lines`, which must be the lines this total was told of.
    std::int64_t sum(const TextLines &lines);

private:
    enum class Kind { Small, Large, Unreadable };
    struct Reading
    {
        Kind kind;
        std::int64_t value;
    };
    static Reading read(std::string_view line);
    void count(const Reading &reading, int sign);
    void countAll(const TextLines &lines);
    static std::int64_t sumLineByLine(const TextLines &lines);

    bool m_counted = false;
    std::int64_t m_smallSum = 0;
    std::size_t m_large = 0;
    std::size_t m_unreadable = 0;
    // The first lines up to here are known to read; the first unreadable line lies at or after it.
    std::size_t m_readablePrefix = 0;
};

} // namespace ledora
