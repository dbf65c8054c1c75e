// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtCollation.h"

#include "LocalText.h"

#include "ledger/Characters.h"
#include "ledger/InSlices.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <numeric>
#include <utility>

#include <QStringDecoder>

namespace ledora::ui {

QtCollation::QtCollation(const QLocale &locale)
    : m_collator(locale)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

namespace {

// A line as the collator takes it, in room that is used again: ASCII, the common case, is the same in every
// 8-bit encoding and is widened byte by byte; other text is decoded from the system's encoding as
// QString::fromLocal8Bit decodes it, into the same room.
class WideLine final
{
public:
    void set(std::string_view line)
    {
        if (isAscii(line)) {
            m_wide.resize(line.size());
            std::transform(line.begin(), line.end(), m_wide.begin(),
                [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
            return;
        }
        m_decoder.resetState();
        m_wide.resize(static_cast<std::size_t>(m_decoder.requiredSpace(static_cast<qsizetype>(line.size()))));
        QChar *const start = reinterpret_cast<QChar *>(m_wide.data());
        const QChar *const end
            = m_decoder.appendToBuffer(start, QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
        m_wide.resize(static_cast<std::size_t>(end - start));
    }
    QStringView view() const { return QStringView(m_wide.data(), static_cast<qsizetype>(m_wide.size())); }

private:
    std::u16string m_wide;
    QStringDecoder m_decoder { QStringDecoder::System, QStringDecoder::Flag::Stateless };
};

} // namespace

const AsciiOrder *QtCollation::asciiOrder(std::size_t comparisonsAhead) const
{
#ifdef Q_OS_WIN
    // The collation of Windows itself, without ICU, is left to the collator.
    Q_UNUSED(comparisonsAhead)
    return nullptr;
#else
    if (!m_asciiOrderReady.load(std::memory_order_acquire)) {
        if (m_comparisons.fetch_add(comparisonsAhead, std::memory_order_relaxed) + comparisonsAhead
            < comparisonsBeforeTable)
            return nullptr;
        std::call_once(m_asciiOrderMade, [this] {
            m_asciiOrder = AsciiOrder::of(m_collator);
            m_asciiOrderReady.store(true, std::memory_order_release);
        });
    }
    return m_asciiOrder ? &*m_asciiOrder : nullptr;
#endif
}

// Two lines widened into room of this thread's own (the lines may be read on another thread than the
// window's), instead of two new texts at every comparison. Equal bytes compare equal in every collation.
int QtCollation::compare(std::string_view a, std::string_view b) const
{
    if (a == b)
        return 0;
    if (const AsciiOrder *ascii = asciiOrder(1)) {
        if (const std::optional<int> order = ascii->compare(a, b))
            return *order;
    }
    thread_local std::array<WideLine, 2> wide;
    wide[0].set(a);
    wide[1].set(b);
    return m_collator.compare(wide[0].view(), wide[1].view());
}

void QtCollation::prepareFor(std::size_t lines) const
{
    // What the order check takes first for that many lines: the table, and the collator's data, which it makes
    // ready at its first comparison, here, before any other thread uses it (a short list may need none: the data
    // then is never loaded).
    if (lines > 1)
        asciiOrder(lines - 1);
    if (lines >= 2 * leastSlice)
        m_collator.compare(QStringView(u"a"), QStringView(u"b"));
}

bool QtCollation::isOrdered(const TextLines &lines) const
{
    // A file the system wrote is in order already: one comparison per line tells, with two lines converted at
    // a time into the same two texts, and none for a single line. Equal bytes compare equal in every collation.
    // Lines of printable ASCII, the common case, are told apart by the table of the collator's order.
    // A long list is looked at in slices on several threads.
    prepareFor(lines.size());
    const AsciiOrder *const ascii = lines.size() > 1 ? asciiOrder(0) : nullptr;
    std::atomic<bool> outOfOrder { false };
    const auto inOrderWithin = [&](std::size_t begin, std::size_t end) {
        std::array<WideLine, 2> wide;
        std::size_t previous = 0; // which of the two holds the line before
        std::size_t converted = 0; // the line held there, plus one
        // Each line is looked at once for whether it is printable ASCII.
        const std::size_t first = std::max<std::size_t>(begin, 1);
        bool printable = ascii && first < end && AsciiOrder::isPrintable(lines[first - 1]);
        for (std::size_t i = first; i < end && !outOfOrder.load(std::memory_order_relaxed); ++i) {
            const bool printableBefore = std::exchange(printable, ascii && AsciiOrder::isPrintable(lines[i]));
            bool inOrder = true;
            if (printableBefore && printable) {
                inOrder = ascii->comparePrintable(lines[i - 1], lines[i]) <= 0;
            } else if (lines[i] != lines[i - 1]) {
                if (converted != i)
                    wide[previous].set(lines[i - 1]);
                const std::size_t current = 1 - previous;
                wide[current].set(lines[i]);
                inOrder = m_collator.compare(wide[previous].view(), wide[current].view()) <= 0;
                previous = current;
                converted = i + 1;
            }
            if (!inOrder)
                outOfOrder.store(true, std::memory_order_relaxed);
        }
        return true;
    };
    inSlices(lines.size(), leastSlice, inOrderWithin);
    return !outOfOrder.load();
}

void QtCollation::sortStably(TextLines &lines, std::vector<std::size_t> &order) const
{
    order.clear();
    if (isOrdered(lines))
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
