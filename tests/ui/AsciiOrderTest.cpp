// SPDX-License-Identifier: GPL-3.0-or-later
// The table of a collator's order of printable ASCII gives exactly the collator's answer, for every pair of
// characters, for texts that run alike far into them and for task lines; where the collator orders otherwise
// (contractions), no table is made.
#include "ui/AsciiOrder.h"
#include "support/NamedRow.h"
#include "ui/QtCollation.h"

#include "ledger/TaskLine.h"

#include <QCollator>
#include <QLocale>

#include <gtest/gtest.h>

#include <random>

namespace ledora::ui {
namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

struct LocaleCase : test::NamedRow
{
    const char *locale;
    bool table; // whether the collation orders printable ASCII character by character
};

class AsciiOrderOfLocale : public testing::TestWithParam<LocaleCase>
{
protected:
    AsciiOrderOfLocale()
        : collator(
            GetParam().locale == std::string("C") ? QLocale::c() : QLocale(QString::fromLatin1(GetParam().locale)))
    {
        collator.setCaseSensitivity(Qt::CaseInsensitive);
    }

    // The collator's answer for the texts, as the list compares lines.
    int collated(const std::string &a, const std::string &b) const
    {
        return sign(collator.compare(QString::fromLatin1(a.data(), static_cast<qsizetype>(a.size())),
            QString::fromLatin1(b.data(), static_cast<qsizetype>(b.size()))));
    }

    void expectSameOrder(const AsciiOrder &order, const std::string &a, const std::string &b) const
    {
        const std::optional<int> told = order.compare(a, b);
        ASSERT_TRUE(told.has_value()) << "'" << a << "' against '" << b << "'";
        EXPECT_EQ(*told, collated(a, b)) << "'" << a << "' against '" << b << "'";
    }

    QCollator collator;
};

TEST_P(AsciiOrderOfLocale, GivesTheCollatorsOrderOrIsNotMade)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the collation of Windows is left to the collator";
#endif
    const std::optional<AsciiOrder> order = AsciiOrder::of(collator);
    ASSERT_EQ(order.has_value(), GetParam().table);
    if (!order)
        return;

    // Every pair of characters, alone and after a common beginning.
    std::string printable;
    for (char c = 32; c <= 126; ++c)
        printable += c;
    for (const char a : printable) {
        for (const char b : printable) {
            expectSameOrder(*order, std::string(1, a), std::string(1, b));
            expectSameOrder(*order, std::string(" 42   x") + a + "yz", std::string(" 42   X") + b);
        }
    }

    // Texts that run alike far into them: a text and the same with one change, a case turned, a character
    // put in, taken out or replaced, or the text cut short.
    std::mt19937 random(7);
    const auto pick
        = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
    const std::string often = "  aAbBzZ09-_.'&~";
    const auto character = [&] { return pick(3) == 0 ? printable[pick(printable.size())] : often[pick(often.size())]; };
    for (int round = 0; round < 20000; ++round) {
        std::string a;
        for (std::size_t length = pick(72); a.size() < length;)
            a += character();
        std::string b = a;
        const std::size_t at = pick(b.size() + 1);
        switch (pick(5)) {
        case 0:
            if (at < b.size())
                b[at] = static_cast<char>(
                    std::isupper(static_cast<unsigned char>(b[at])) ? std::tolower(b[at]) : std::toupper(b[at]));
            break;
        case 1:
            b.insert(at, 1, character());
            break;
        case 2:
            if (at < b.size())
                b.erase(at, 1);
            break;
        case 3:
            if (at < b.size())
                b[at] = character();
            break;
        default:
            b.resize(at);
        }
        expectSameOrder(*order, a, b);
        if (testing::Test::HasFailure())
            return;
    }

    // Task lines as the list holds them, numbers and descriptions of every kind.
    std::vector<std::string> lines;
    const std::vector<std::string> numbers = { "1", "10", "9", "A100", "a100", "B-7", "b_7", "X.1", "", "42 " };
    const std::vector<std::string> names = { "Design review", "design Review", "Filing", "R&D", "O'Brien", "co-op",
        "coop", "Co op", "", "Sprint 12  34" };
    for (const std::string &number : numbers)
        for (const std::string &name : names)
            for (const char *minutes : { "0", "75", "-5", "9999" })
                lines.push_back(MakeListItem(number, name, minutes, "0.00"));
    for (const std::string &a : lines)
        for (const std::string &b : lines)
            expectSameOrder(*order, a, b);
}

INSTANTIATE_TEST_SUITE_P(Locales, AsciiOrderOfLocale,
    testing::Values(LocaleCase { "EnglishUS", "en_US", true }, LocaleCase { "German", "de_DE", true },
        LocaleCase { "French", "fr_FR", true }, LocaleCase { "Turkish", "tr_TR", true },
        LocaleCase { "Japanese", "ja_JP", true }, LocaleCase { "C", "C", true },
        LocaleCase { "CzechContractsCH", "cs_CZ", false }, LocaleCase { "DanishContractsAA", "da_DK", false },
        LocaleCase { "HungarianContractsCS", "hu_HU", false }, LocaleCase { "SlovakContractsCH", "sk_SK", false }),
    test::rowName);

TEST(AsciiOrder, LeavesLinesOfOtherCharactersToTheCollator)
{
    QCollator collator { QLocale(QStringLiteral("en_US")) };
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const std::optional<AsciiOrder> order = AsciiOrder::of(collator);
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the collation of Windows is left to the collator";
#endif
    ASSERT_TRUE(order.has_value());
    const std::string plain = MakeListItem("1", "Plain", "0", "0.00");
    // A byte outside 32 to 126 anywhere in either line, also past the first difference and in the last
    // bytes that are not a whole word of eight.
    for (const std::string &other : { std::string("\t"), std::string("\x7F"), std::string("\x1F"), std::string("\x80"),
             std::string("\xC3\xA9"), std::string(1, '\0'), std::string("\xFF") }) {
        for (const std::size_t at :
            { std::size_t { 0 }, std::size_t { 3 }, std::size_t { 30 }, std::size_t { 57 }, std::size_t { 59 } }) {
            std::string line = plain;
            line.insert(at, other);
            SCOPED_TRACE(testing::PrintToString(line));
            EXPECT_FALSE(order->compare(line, plain).has_value());
            EXPECT_FALSE(order->compare(plain, line).has_value());
            EXPECT_FALSE(order->compare(line, line).has_value());
        }
    }
    EXPECT_EQ(order->compare("", ""), 0);
    EXPECT_EQ(order->compare(plain, plain), 0);
}

// The list's collation takes the table once it has compared many lines, and then gives the same answers for
// lines of every kind as before it.
TEST(QtCollationTable, IsTakenAfterManyComparisonsAndChangesNoAnswer)
{
    const QtCollation collation { QLocale(QStringLiteral("en_US")) };
    const std::vector<std::string> lines = { "", " a", " A", " b", " Caf\xC3\xA9", " cafe", " Cafes", " co-op", " coop",
        " co op", " \xFF\xFE broken", std::string(" a\0b", 4), " a\x7F",
        MakeListItem("A100", "Design review", "90", "1.50"), MakeListItem("a100", "design review", "0", "0.00"),
        MakeListItem("A100", "Design r\xC3\xA9view", "0", "0.00") };
    std::vector<int> before;
    for (const std::string &a : lines)
        for (const std::string &b : lines)
            before.push_back(sign(collation.compare(a, b)));
#ifdef Q_OS_WIN
    EXPECT_FALSE(collation.comparesAsciiByTable());
#else
    EXPECT_TRUE(collation.comparesAsciiByTable());
#endif
    std::vector<int> after;
    for (const std::string &a : lines)
        for (const std::string &b : lines)
            after.push_back(sign(collation.compare(a, b)));
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace ledora::ui
