// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

class QCollator;

namespace ledora::ui {

// A collator's order of lines of printable ASCII (codes 32 to 126) told without the collator, from one
// weight per character: where a locale's collation compares such lines character by character, each by
// one weight (letter case aside), as most locales do, the first character whose weights differ decides,
// and a line that is the beginning of another sorts first. Whether the collator does so is tried when the
// table is made: it must give the table's order to all texts of up to two such characters. A collation
// with contractions (Czech "ch", Danish "aa"), ignorable characters (punctuation skipped) or numbers
// compared by their value makes no table.
class AsciiOrder final
{
public:
    // The table of the collator's order, or none where its order is not of that kind.
    static std::optional<AsciiOrder> of(const QCollator &collator);

    // Negative, zero or positive as the collator orders the lines; none where a line holds a character
    // other than printable ASCII.
    std::optional<int> compare(std::string_view a, std::string_view b) const;
    // The same for two lines known to be printable ASCII.
    int comparePrintable(std::string_view a, std::string_view b) const;
    // Whether every character of the text is printable ASCII.
    static bool isPrintable(std::string_view text);

private:
    static std::size_t firstDifference(std::string_view a, std::string_view b, std::size_t at, std::size_t common);

    std::array<std::uint8_t, 256> m_weight {}; // of each byte; 0 for every byte but printable ASCII
};

} // namespace ledora::ui
