// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/QtRegionalSettings.h"

#include "ledger/StampText.h"
#include "support/NamedRow.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace ledora {

// Checks that the settings taken from a QLocale make formatStamp() write the date as Qt's short
// format does, followed by the time, and that parseStamp() turns the text back into the same
// moment. expectStampsMatchQt() does this comparison, for a few locales with known texts and then
// for all that Qt offers. The helpers before it bring Qt's text into the stamp's encoding and
// digits. This printer lets GoogleTest show a readable moment on failure; it is found through its
// argument's namespace, so it has to stay outside the unnamed one.
void PrintTo(const LocalDateTime &t, std::ostream *os)
{
    *os << t.year << '-' << t.month << '-' << t.day << ' ' << t.hour << ':' << t.minute << ':' << t.second << '.'
        << t.millisecond;
}

namespace ui {
namespace {

// Serves the trace messages only; texts that are compared go through local8Bit().
std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// The ledger's texts are in the system's 8-bit encoding.
std::string local8Bit(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

// Whether the system's 8-bit encoding has every character of the text (UTF-8 has; a Windows code page
// has those of its own languages only).
bool survivesLocal8Bit(const QString &text)
{
    return QString::fromLocal8Bit(text.toLocal8Bit()) == text;
}

// Qt writes numbers in the locale's own digits; the stamp text always has ASCII digits.
std::string withAsciiDigits(const QString &text, const QLocale &locale)
{
    // Taken as code points because some scripts have digits beyond 16 bits, which would be two
    // units each in a QString.
    const QList<uint> zero = locale.zeroDigit().toUcs4();
    QList<uint> codePoints = text.toUcs4();
    if (zero.size() == 1) {
        for (uint &c : codePoints) {
            // Shifts a digit by its distance from the locale's zero: with a zero of U+0660, U+0662
            // becomes '2'. For ASCII digits this changes nothing.
            if (c >= zero[0] && c <= zero[0] + 9)
                c = c - zero[0] + u'0';
        }
    }
    return local8Bit(QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()), codePoints.size()));
}

LocalDateTime toLocal(QDate date, QTime time)
{
    // The milliseconds are 0 because the stamp ends at the seconds and could not bring others
    // back.
    return { date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), 0 };
}

struct Sample
{
    QDate date;
    QTime time;
};

// Covers midnight, the seconds next to it, a leap day, a year of the last century, and
// single-digit days, months and hours.
const Sample samples[] = {
    { QDate(2026, 12, 20), QTime(0, 0, 0) },
    { QDate(2026, 12, 20), QTime(23, 59, 59) },
    { QDate(2026, 1, 5), QTime(0, 0, 1) },
    { QDate(2024, 2, 29), QTime(14, 25, 9) },
    { QDate(1999, 12, 31), QTime(23, 59, 59) },
    { QDate(2026, 5, 9), QTime(7, 8, 0) },
};

// Every sample written under the locale's settings is the date as Qt writes it in the short
// format, then the time, and reads back to the same date and time.
void expectStampsMatchQt(const QLocale &locale)
{
    const RegionalSettings settings = regionalSettingsFrom(locale);
    for (const Sample &sample : samples) {
        const QString qtDate = locale.toString(sample.date, QLocale::ShortFormat);
        // A date the encoding cannot hold has no faithful stamp to compare; the separator check
        // after the loop still runs.
        if (!survivesLocal8Bit(qtDate))
            continue;
        const LocalDateTime local = toLocal(sample.date, sample.time);
        std::string expected = withAsciiDigits(qtDate, locale);
        // At midnight the stamp is the date alone, and reading it back must give 0:00:00.
        if (sample.time != QTime(0, 0, 0)) {
            const QString hhmmss = QLocale::c().toString(sample.time, QStringLiteral("HH:mm:ss"));
            // The later colon is replaced first, since a longer separator would move it. With " h
            // ", 14:25:09 becomes "14:25 h 09" and then "14 h 25 h 09".
            expected
                += ' ' + local8Bit(hhmmss).replace(5, 1, settings.timeSeparator).replace(2, 1, settings.timeSeparator);
        }
        const std::string text = formatStamp(local, settings);
        SCOPED_TRACE(text);
        EXPECT_EQ(text, expected);
        // Two-digit years must come back right as well: en_US writes the 1999 sample with 99 and
        // the others with 24 or 26.
        EXPECT_EQ(parseStamp(text, settings, 2026), local);
    }
    // The separator is the one Qt puts between the hour and the minutes of the short time.
    const std::string shortTime
        = withAsciiDigits(locale.toString(QTime(14, 25, 0), locale.timeFormat(QLocale::ShortFormat)), locale);
    const std::string minutes = settings.timeSeparator + "25";
    // The hour may be written on either clock, as 14:25 or 2:25 PM, so both are accepted before
    // the separator.
    EXPECT_TRUE(
        shortTime.find("14" + minutes) != std::string::npos || shortTime.find("2" + minutes) != std::string::npos)
        << shortTime << " with separator \"" << settings.timeSeparator << '"';
}

struct LocaleCase : test::NamedRow
{
    std::string stamp; // of 2026-12-20 14:05:09
    std::string decimalSeparator;
};

class LocaleStampTest : public testing::TestWithParam<LocaleCase>
{
};

TEST_P(LocaleStampTest, WritesQtsShortDateAndReadsItBack)
{
    const LocaleCase &c = GetParam();
    const QLocale locale(QString::fromLatin1(c.name));
    // QLocale quietly falls back to another locale for a name it does not know, and the expected
    // texts would then be checked against the wrong one.
    ASSERT_EQ(locale.name(), QString::fromLatin1(c.name));
    const RegionalSettings settings = regionalSettingsFrom(locale);
    EXPECT_EQ(formatStamp({ 2026, 12, 20, 14, 5, 9, 0 }, settings), c.stamp);
    EXPECT_EQ(settings.decimalSeparator, c.decimalSeparator);
    expectStampsMatchQt(locale);
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleStampTest,
    testing::Values(LocaleCase { "en_US", "12/20/26 14:05:09", "." },
        LocaleCase { "en_GB", "20/12/2026 14:05:09", "." }, LocaleCase { "de_DE", "20.12.26 14:05:09", "," },
        LocaleCase { "fi_FI", "20.12.2026 14.05.09", "," }, LocaleCase { "ja_JP", "2026/12/20 14:05:09", "." },
        LocaleCase { "C", "20 Dec 2026 14:05:09", "." }),
    test::rowName);

TEST(RegionalSettingsTest, TakesNamesFromTheLocale)
{
    const RegionalSettings german = regionalSettingsFrom(QLocale(QLocale::German, QLocale::Germany));
    // Day names start with Monday at 0 and month names with January at 0, so index 2 is March.
    EXPECT_EQ(german.dayNames[0], "Montag");
    EXPECT_EQ(german.dayNames[6], "Sonntag");
    EXPECT_EQ(german.monthNames[2], local8Bit(QStringLiteral(u"M\u00E4rz")));
    EXPECT_EQ(weekdayName({ 2026, 12, 20 }, german), "Sonntag");
    const RegionalSettings c = regionalSettingsFrom(QLocale::c());
    EXPECT_EQ(c.shortDayNames[0], "Mon");
    EXPECT_EQ(c.shortMonthNames[11], "Dec");
    EXPECT_EQ(c.monthNames[11], "December");
}

TEST(RegionalSettingsTest, TimeSeparatorIsTextBetweenHourAndMinutes)
{
    // Text before the hour or after the minutes is no part of the separator, but spaces and quoted
    // letters between them are.
    const struct
    {
        QLocale locale;
        const char *separator;
    } cases[] = {
        { QLocale(QLocale::Finnish, QLocale::Finland), "." }, // H.mm
        { QLocale(QLocale::English, QLocale::UnitedStates), ":" }, // h:mm AP
        { QLocale(QLocale::LowGerman, QLocale::Germany), "." }, // 'Kl'. H.mm
        { QLocale(QLocale::French, QLocale::Canada), " h " }, // HH 'h' mm
        { QLocale(QLocale::UpperSorbian, QLocale::Germany), ":" }, // H:mm 'hodź'.
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(utf8(c.locale.name() + u' ' + c.locale.timeFormat(QLocale::ShortFormat)));
        EXPECT_EQ(regionalSettingsFrom(c.locale).timeSeparator, c.separator);
    }
}

TEST(RegionalSettingsTest, EveryQtLocaleWritesItsShortDateAndReadsItBack)
{
    const QList<QLocale> locales
        = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // Keeps the test from passing without checking anything if the query returned an empty or very
    // short list.
    ASSERT_GT(locales.size(), 100);
    for (const QLocale &locale : locales) {
        // The checks sit in a shared function, so only this trace tells which locale and formats
        // failed.
        SCOPED_TRACE(utf8(locale.name() + u' ' + locale.dateFormat(QLocale::ShortFormat) + u' '
            + locale.timeFormat(QLocale::ShortFormat)));
        expectStampsMatchQt(locale);
    }
}

} // namespace
} // namespace ui
} // namespace ledora
