// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtCollation.h"

#include "LocalText.h"

#include <algorithm>
#include <numeric>

namespace ledora::ui {

QtCollation::QtCollation(const QLocale &locale)
    : m_collator(locale)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

int QtCollation::compare(std::string_view a, std::string_view b) const
{
    return m_collator.compare(fromLocal8Bit(a), fromLocal8Bit(b));
}

namespace {

// The line as text, in a text whose room is used again: ASCII, the common case, is the same in every 8-bit
// encoding and is widened byte by byte.
void convertInto(QString &text, std::string_view line)
{
    text.resize(static_cast<qsizetype>(line.size()));
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    unsigned char bits = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        bits |= byte;
        out[i] = byte;
    }
    if (bits >= 0x80)
        text = fromLocal8Bit(line);
}

} // namespace

void QtCollation::sortStably(TextLines &lines, std::vector<std::size_t> &order) const
{
    order.clear();
    // A file the system wrote is in order already: one comparison per line tells, with two lines converted at
    // a time into the same two texts, and none for a single line. Equal bytes compare equal in every collation.
    QString previous;
    QString current;
    std::size_t converted = 0; // the line held in `previous`, plus one
    bool inOrder = true;
    for (std::size_t i = 1; i < lines.size() && inOrder; ++i) {
        if (lines[i] == lines[i - 1])
            continue;
        if (converted != i)
            convertInto(previous, lines[i - 1]);
        convertInto(current, lines[i]);
        inOrder = m_collator.compare(QStringView(previous), QStringView(current)) <= 0;
        previous.swap(current);
        converted = i + 1;
    }
    if (inOrder)
        return;
    order.resize(lines.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });

#ifdef Q_OS_WIN
    // Qt's sort keys on Windows are texts of the key's size in bytes, half of which is never filled, so two
    // keys of the same line may differ: there the lines, converted once, are compared by the collator itself.
    std::vector<QString> texts;
    texts.reserve(lines.size());
    for (const std::string_view line : lines)
        texts.push_back(fromLocal8Bit(line));
    std::stable_sort(order.begin(), order.end(),
        [&](std::size_t a, std::size_t b) { return m_collator.compare(texts[a], texts[b]) < 0; });
#else
    // One sort key per line instead of collating both lines at every comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(lines.size());
    for (const std::string_view line : lines)
        keys.push_back(m_collator.sortKey(fromLocal8Bit(line)));
    std::stable_sort(
        order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
#endif
    lines.reorder(order);
}

} // namespace ledora::ui
