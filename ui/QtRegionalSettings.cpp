// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtRegionalSettings.h"

#include "LocalText.h"

#include "ledger/DatePattern.h"

#include <QLocale>
#include <QString>

#include <cstddef>

namespace ledora::ui {

namespace {

// The text between the hour field and the minute field of a Qt time format, its quotes resolved
// as Qt resolves them; ":" when the format has no hour followed by a minute, or nothing between
// them. A later hour field (of a format that names the hour twice) starts afresh.
std::string timeSeparatorFrom(const QString &format)
{
    std::string separator; // UTF-8, as the format is split
    bool afterHour = false;
    for (const PatternPart &part : splitPattern(format.toStdString(), "hHm")) {
        if (part.letter == 'h' || part.letter == 'H') {
            afterHour = true;
            separator.clear();
        } else if (part.letter == 'm') {
            if (afterHour)
                return separator.empty() ? std::string(":") : toLocal8Bit(QString::fromStdString(separator));
        } else if (afterHour) {
            separator += part.text;
        }
    }
    return ":";
}

} // namespace

ledora::RegionalSettings regionalSettingsFrom(const QLocale &locale)
{
    ledora::RegionalSettings settings;
    settings.shortDateFormat = toLocal8Bit(locale.dateFormat(QLocale::ShortFormat));
    settings.timeSeparator = timeSeparatorFrom(locale.timeFormat(QLocale::ShortFormat));
    settings.decimalSeparator = toLocal8Bit(locale.decimalPoint());
    // Qt numbers the days from Monday = 1 to Sunday = 7, the order the settings keep them in.
    for (int day = 1; day <= 7; ++day) {
        const auto index = static_cast<std::size_t>(day - 1);
        settings.dayNames[index] = toLocal8Bit(locale.standaloneDayName(day, QLocale::LongFormat));
        settings.shortDayNames[index] = toLocal8Bit(locale.standaloneDayName(day, QLocale::ShortFormat));
    }
    // The names of a month inside a date, as Qt writes MMM and MMMM.
    for (int month = 1; month <= 12; ++month) {
        const auto index = static_cast<std::size_t>(month - 1);
        settings.monthNames[index] = toLocal8Bit(locale.monthName(month, QLocale::LongFormat));
        settings.shortMonthNames[index] = toLocal8Bit(locale.monthName(month, QLocale::ShortFormat));
    }
    return settings;
}

} // namespace ledora::ui
