// SPDX-License-Identifier: GPL-3.0-or-later
#include "DatePattern.h"

namespace ledora {
namespace {

// Scans a pattern once from left to right and turns it into field runs and literal text. Literal
// pieces go through appendLiteral, which joins each to a literal part just before it, so two
// literal parts never stand side by side.
void appendLiteral(std::vector<PatternPart> &parts, std::string_view text)
{
    if (!parts.empty() && parts.back().letter == 0)
        parts.back().text += text;
    else
        parts.push_back({ 0, 0, std::string(text) });
}

} // namespace

std::vector<PatternPart> splitPattern(std::string_view pattern, std::string_view fieldLetters)
{
    std::vector<PatternPart> parts;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            ++i;
            if (i < pattern.size() && pattern[i] == '\'') {
                appendLiteral(parts, "'");
                ++i;
                continue;
            }
            std::string quoted;
            while (i < pattern.size()) {
                if (pattern[i] == '\'') {
                    // A doubled quote does not end the quoted text: 'o''clock' gives the one
                    // literal o'clock.
                    if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                        quoted += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                quoted += pattern[i++];
            }
            appendLiteral(parts, quoted);
            continue;
        }
        if (fieldLetters.find(c) == std::string_view::npos) {
            appendLiteral(parts, pattern.substr(i, 1));
            ++i;
            continue;
        }
        std::size_t run = 1;
        // The run ends at the first different character, so yyyyMM with the field letters yM gives
        // y of length 4, then M of length 2.
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        parts.push_back({ c, run, {} });
        i += run;
    }
    return parts;
}

} // namespace ledora
