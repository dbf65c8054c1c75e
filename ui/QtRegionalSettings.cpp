// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtRegionalSettings.h"

#include <QLocale>
#include <QString>
#include <QStringView>

#include <cstddef>

namespace ledora::ui {

namespace {

std::string to8Bit(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

bool isHourLetter(QChar c)
{
    return c == u'h' || c == u'H';
}

// The text between the hour field and the minute field of a Qt time format, with quotes
// resolved as Qt resolves them ('' is one quote, inside or outside quoted text); ":" when the
// format has no hour followed by a minute, or nothing between them.
std::string timeSeparatorFrom(QStringView format)
{
    QString separator;
    bool afterHour = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'\'') {
            QString quoted;
            ++i;
            if (i < format.size() && format[i] == u'\'') {
                quoted = QStringLiteral("'");
                ++i;
            } else {
                while (i < format.size()) {
                    if (format[i] == u'\'') {
                        if (i + 1 < format.size() && format[i + 1] == u'\'') {
                            quoted += u'\'';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    quoted += format[i++];
                }
            }
            if (afterHour)
                separator += quoted;
            continue;
        }
        if (isHourLetter(c)) {
            // A later hour field (of a format that names the hour twice) starts afresh.
            while (i < format.size() && isHourLetter(format[i]))
                ++i;
            afterHour = true;
            separator.clear();
            continue;
        }
        if (c == u'm' && afterHour)
            return separator.isEmpty() ? std::string(":") : to8Bit(separator);
        if (afterHour)
            separator += c;
        ++i;
    }
    return ":";
}

} // namespace

ledora::RegionalSettings regionalSettingsFrom(const QLocale &locale)
{
    ledora::RegionalSettings settings;
    settings.shortDateFormat = to8Bit(locale.dateFormat(QLocale::ShortFormat));
    settings.timeSeparator = timeSeparatorFrom(locale.timeFormat(QLocale::ShortFormat));
    settings.decimalSeparator = to8Bit(locale.decimalPoint());
    // Qt numbers the days from Monday = 1 to Sunday = 7, the order the settings keep them in.
    for (int day = 1; day <= 7; ++day) {
        const auto index = static_cast<std::size_t>(day - 1);
        settings.dayNames[index] = to8Bit(locale.standaloneDayName(day, QLocale::LongFormat));
        settings.shortDayNames[index] = to8Bit(locale.standaloneDayName(day, QLocale::ShortFormat));
    }
    // The names of a month inside a date, as Qt writes MMM and MMMM.
    for (int month = 1; month <= 12; ++month) {
        const auto index = static_cast<std::size_t>(month - 1);
        settings.monthNames[index] = to8Bit(locale.monthName(month, QLocale::LongFormat));
        settings.shortMonthNames[index] = to8Bit(locale.monthName(month, QLocale::ShortFormat));
    }
    return settings;
}

} // namespace ledora::ui
