// SPDX-License-Identifier: GPL-3.0-or-later
#include "AsciiOrder.h"

#include <QCollator>
#include <QString>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace ledora::ui {
namespace {

constexpr char firstPrintable = 32;
constexpr char lastPrintable = 126;

int sign(int order)
{
    return (order > 0) - (order < 0);
}

} // namespace

// Eight bytes at a time: the words' bytes below 32 or above 126.
bool AsciiOrder::isPrintable(std::string_view text)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    std::uint64_t outside = 0;
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        // A byte's high bit: set in the byte itself (128 and above), after taking 32 (below 32, for bytes
        // without it), or after adding 1 (127).
        outside |= word | ((word - ones * 32) & ~word) | (word + ones);
    }
    if ((outside & highs) != 0)
        return false;
    for (; at < text.size(); ++at) {
        if (text[at] < firstPrintable || text[at] > lastPrintable)
            return false;
    }
    return true;
}

std::optional<AsciiOrder> AsciiOrder::of(const QCollator &collator)
{
    const auto collate = [&](std::string_view a, std::string_view b) {
        return sign(collator.compare(QString::fromLatin1(a.data(), static_cast<qsizetype>(a.size())),
            QString::fromLatin1(b.data(), static_cast<qsizetype>(b.size()))));
    };
    std::vector<std::string> characters;
    for (char c = firstPrintable; c <= lastPrintable; ++c) {
        characters.emplace_back(1, c);
        // An ignorable character has no weight of its own.
        if (collate(characters.back(), {}) <= 0)
            return std::nullopt;
    }
    std::stable_sort(characters.begin(), characters.end(),
        [&](const std::string &a, const std::string &b) { return collate(a, b) < 0; });
    AsciiOrder order;
    std::uint8_t weight = 1;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (i > 0 && collate(characters[i - 1], characters[i]) != 0)
            ++weight;
        order.m_weight[static_cast<unsigned char>(characters[i][0])] = weight;
    }

    // Every text of up to two characters, in the table's order: the collator must find each one after the
    // one before it, or equal to it, as the table does; then it orders them all as the table does.
    std::vector<std::string> texts { std::string() };
    for (const std::string &first : characters) {
        texts.push_back(first);
        for (const std::string &second : characters)
            texts.push_back(first + second);
    }
    std::sort(texts.begin(), texts.end(),
        [&](const std::string &a, const std::string &b) { return *order.compare(a, b) < 0; });
    for (std::size_t i = 1; i < texts.size(); ++i) {
        if (collate(texts[i - 1], texts[i]) != *order.compare(texts[i - 1], texts[i]))
            return std::nullopt;
    }
    return order;
}

std::optional<int> AsciiOrder::compare(std::string_view a, std::string_view b) const
{
    if (!isPrintable(a) || !isPrintable(b))
        return std::nullopt;
    return comparePrintable(a, b);
}

// The first byte at or after `at` where the texts differ, or `common`: equal bytes are passed over eight at a time,
// the first differing byte of two words being the lowest byte of their difference.
std::size_t AsciiOrder::firstDifference(std::string_view a, std::string_view b, std::size_t at, std::size_t common)
{
    if constexpr (std::endian::native == std::endian::little) {
        for (; at + sizeof(std::uint64_t) <= common; at += sizeof(std::uint64_t)) {
            std::uint64_t wordA = 0;
            std::uint64_t wordB = 0;
            std::memcpy(&wordA, a.data() + at, sizeof wordA);
            std::memcpy(&wordB, b.data() + at, sizeof wordB);
            if (const std::uint64_t difference = wordA ^ wordB; difference != 0)
                return at + static_cast<std::size_t>(std::countr_zero(difference)) / 8;
        }
    }
    while (at < common && a[at] == b[at])
        ++at;
    return at;
}

int AsciiOrder::comparePrintable(std::string_view a, std::string_view b) const
{
    const std::size_t common = std::min(a.size(), b.size());
    // Bytes that differ by letter case alone weigh the same, and the comparison goes on after them.
    for (std::size_t at = firstDifference(a, b, 0, common); at < common; at = firstDifference(a, b, at + 1, common)) {
        const std::uint8_t weightA = m_weight[static_cast<unsigned char>(a[at])];
        const std::uint8_t weightB = m_weight[static_cast<unsigned char>(b[at])];
        if (weightA != weightB)
            return weightA < weightB ? -1 : 1;
    }
    return sign(static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size()));
}

} // namespace ledora::ui
