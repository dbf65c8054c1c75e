// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemClock.h"

#include <QDateTime>
#include <QTimeZone>

namespace ledora::ui {

// Moments are milliseconds since the epoch in UTC; Qt's local time zone turns them into calendar
// fields and back, and fromLocal tests its result through toLocal.
Moment SystemClock::now() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

LocalDateTime SystemClock::toLocal(Moment moment) const
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(moment, Qt::LocalTime);
    const QDate date = local.date();
    const QTime time = local.time();
    return { date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec() };
}

Moment SystemClock::fromLocal(const LocalDateTime &local) const
{
    const QDateTime wall(QDate(local.year, local.month, local.day),
        QTime(local.hour, local.minute, local.second, local.millisecond), Qt::LocalTime);
    const Moment moment = wall.toMSecsSinceEpoch();
    // Of a local time that occurs twice, take the first moment.
    constexpr Moment hour = 3600 * 1000;
    // When clocks go back from 03:00 to 02:00 and Qt gives the later 02:30, the moment an hour
    // earlier reads 02:30 too and is returned; on an ordinary day it reads 01:30 and is not.
    if (toLocal(moment - hour) == local)
        return moment - hour;
    return moment;
}

} // namespace ledora::ui
