// SPDX-License-Identifier: GPL-3.0-or-later
// The list's order from the system's collation: a list in order is told in one pass and left as it is,
// any other is sorted stably, and both agree with the collation's own comparison.
#include "support/NamedRow.h"
#include "ui/QtCollation.h"

#include "ledger/TaskLine.h"

#include <QCollator>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <numeric>

namespace ledora::ui {
namespace {

struct OrderCase : test::NamedRow
{
    std::vector<std::string> lines;
};

class CollationOrder : public testing::TestWithParam<OrderCase>
{
protected:
    QtCollation collation { QLocale(QStringLiteral("en_US")) };
};

TEST_P(CollationOrder, SortsStablyAndLeavesAnOrderedListAsItIs)
{
    const std::vector<std::string> given = GetParam().lines;
    // What a stable sort by the collation's comparison gives.
    std::vector<std::size_t> expectedOrder(given.size());
    std::iota(expectedOrder.begin(), expectedOrder.end(), std::size_t { 0 });
    std::stable_sort(expectedOrder.begin(), expectedOrder.end(),
        [&](std::size_t a, std::size_t b) { return collation.compare(given[a], given[b]) < 0; });
    const bool inOrder = std::is_sorted(expectedOrder.begin(), expectedOrder.end());

    TextLines lines = given;
    std::vector<std::size_t> order { 99 };
    collation.sortStably(lines, order);
    if (inOrder) {
        EXPECT_TRUE(order.empty());
        EXPECT_EQ(lines.toStrings(), given);
        return;
    }
    EXPECT_EQ(order, expectedOrder);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], given[expectedOrder[i]]);
}

INSTANTIATE_TEST_SUITE_P(Lists, CollationOrder,
    testing::Values(OrderCase { "Empty", {} }, OrderCase { "OneLine", { " b" } },
        OrderCase { "InOrder", { " 1", " 10", " 9", " a", " B", " c" } },
        OrderCase { "EqualLinesInOrder", { " a", " a", " a", " b" } },
        OrderCase { "CaseAloneKeepsTheOrder", { " B", " b", " B" } },
        OrderCase { "OutOfOrderAtTheEnd", { " a", " b", " c", " a" } },
        OrderCase { "OutOfOrderAfterEqualLines", { " b", " b", " a" } },
        OrderCase { "AccentsInOrder", { " Cafe", " Caf\xC3\xA9", " Cafes" } },
        OrderCase { "AccentsOutOfOrder", { " Caf\xC3\xA9s", " Caf\xC3\xA9", " cafe" } },
        OrderCase { "AsciiAgainstNonAscii", { " \xC3\xA9t\xC3\xA9", " ete", " f" } }),
    test::rowName);

// Lines are compared without making texts of them; the result is what the collator gives for the texts.
TEST(CollationCompare, AgreesWithTheCollatorOnTheDecodedLines)
{
    QCollator collator { QLocale(QStringLiteral("en_US")) };
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QtCollation collation { QLocale(QStringLiteral("en_US")) };
    const std::vector<std::string> lines = { "", " a", " A", " b", " Caf\xC3\xA9", " cafe", " Cafes", "\xEF\xBB\xBF a",
        " \xFF\xFE broken", " \xC3", std::string(300, 'z') + "\xC3\xA9", std::string(300, 'z'), " \xC3\xA9t\xC3\xA9",
        " ete", std::string(" a\0b", 4), " a" };
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    for (const std::string &a : lines) {
        for (const std::string &b : lines) {
            SCOPED_TRACE("'" + a + "' against '" + b + "'");
            const int expected = collator.compare(QString::fromLocal8Bit(a.data(), static_cast<qsizetype>(a.size())),
                QString::fromLocal8Bit(b.data(), static_cast<qsizetype>(b.size())));
            EXPECT_EQ(sign(collation.compare(a, b)), sign(expected));
        }
    }
}

// A long list, whose lines of printable ASCII are compared by the table of the collator's order: the same
// answer as the collator's, for a list in order and for one with a pair of lines turned anywhere, also
// beside a line of other characters.
TEST(CollationOrderOfALongList, IsTheCollatorsAtEveryLine)
{
    QCollator collator { QLocale(QStringLiteral("en_US")) };
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::string> sorted;
    const char *const names[]
        = { "Design review", "design Review", "co-op", "coop", "Caf\xC3\xA9", "cafe", "R&D", "tab\there", "O'Brien" };
    for (int i = 0; i < 6000; ++i)
        sorted.push_back(
            MakeListItem(std::to_string(i % 700), names[i % std::size(names)], std::to_string(i % 13), "0.00"));
    // Lines are text in the system's 8-bit encoding, as the program reads them.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const std::string &a, const std::string &b) {
        return collator.compare(QString::fromLocal8Bit(a.data(), static_cast<qsizetype>(a.size())),
                   QString::fromLocal8Bit(b.data(), static_cast<qsizetype>(b.size())))
            < 0;
    });

    const QtCollation collation { QLocale(QStringLiteral("en_US")) };
    TextLines lines = sorted;
    std::vector<std::size_t> order;
    collation.sortStably(lines, order);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(lines.toStrings(), sorted);

    for (const std::size_t at :
        { std::size_t { 1 }, std::size_t { 2000 }, std::size_t { 4321 }, std::size_t { 5998 } }) {
        // The nearest pair of lines from here on that the collator does not take as equal.
        std::size_t first = at;
        while (collator.compare(
                   QString::fromLocal8Bit(sorted[first].data()), QString::fromLocal8Bit(sorted[first + 1].data()))
            == 0)
            ++first;
        SCOPED_TRACE(sorted[first] + " turned with " + sorted[first + 1]);
        std::vector<std::string> turned = sorted;
        std::swap(turned[first], turned[first + 1]);
        TextLines given = turned;
        collation.sortStably(given, order);
        EXPECT_FALSE(order.empty());
        EXPECT_EQ(given.toStrings(), sorted);
    }
}

// A list long enough to be looked at in slices on several threads: a pair turned in any slice, or at the
// border of two, is found.
TEST(CollationOrderOfALongList, IsFoundOutOfOrderInEverySlice)
{
    constexpr std::size_t count = 520000; // four slices of 130,000 lines
    std::vector<std::string> sorted;
    sorted.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string number = std::to_string(i);
        number.insert(0, 6 - number.size(), '0');
        sorted.push_back(MakeListItem(number, i % 1000 == 0 ? "Caf\xC3\xA9" : "Task", "0", "0.00"));
    }
    const QtCollation collation { QLocale(QStringLiteral("en_US")) };
    std::vector<std::size_t> order;
    {
        TextLines lines = sorted;
        collation.sortStably(lines, order);
        EXPECT_TRUE(order.empty());
    }
    for (const std::size_t at : { std::size_t { 10 }, std::size_t { 129999 }, std::size_t { 390000 }, count - 2 }) {
        SCOPED_TRACE(at);
        std::vector<std::string> turned = sorted;
        std::swap(turned[at], turned[at + 1]);
        TextLines lines = turned;
        collation.sortStably(lines, order);
        ASSERT_FALSE(order.empty());
        EXPECT_TRUE(lines[at] == sorted[at] && lines[at + 1] == sorted[at + 1]);
    }
}

} // namespace
} // namespace ledora::ui
