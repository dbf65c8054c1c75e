// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ledger/Clock.h"

#include <chrono>

namespace ledora::test {

// A clock that stands still until a test moves it, in a zone of a fixed standard offset with
// an optional summer time one hour ahead between two moments.
class FakeClock final : public Clock
{
public:
    // Counts the days since 1970-01-01 and adds the time of day, in milliseconds with no offset:
    // at(1970, 1, 2, 1) is (86400 + 3600) * 1000 = 90000000. Fields are not range-checked; an hour
    // of 24 runs on into the next day.
    static Moment at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
    {
        using namespace std::chrono;
        const sys_days date = year_month_day { std::chrono::year { year },
            std::chrono::month(static_cast<unsigned>(month)), std::chrono::day(static_cast<unsigned>(day)) };
        return (date.time_since_epoch().count() * 86400LL + hour * 3600LL + minute * 60LL + second) * 1000LL + ms;
    }

    explicit FakeClock(Moment now = at(2026, 12, 20, 14, 5, 9), int standardOffsetMinutes = 0)
        : m_now(now)
        , m_standardOffset(standardOffsetMinutes * 60000LL)
    { }

    // Both bounds are moments, not local times, and the end is exclusive. The equal defaults leave
    // an empty range, so no summer time applies until this is called.
    void setSummerTime(Moment begins, Moment ends)
    {
        m_summerBegins = begins;
        m_summerEnds = ends;
    }
    void set(Moment now) { m_now = now; }
    void advanceSeconds(long long seconds) { m_now += seconds * 1000; }
    void advanceMilliseconds(long long ms) { m_now += ms; }

    Moment now() const override { return m_now; }

    LocalDateTime toLocal(Moment moment) const override
    {
        using namespace std::chrono;
        const Moment local = moment + offsetAt(moment);
        // Floor keeps the time of day from going negative before 1970: a local value of -1 gives
        // day -1 and 86399999 ms, which is 23:59:59.999.
        const auto days = floor<std::chrono::days>(milliseconds(local));
        const year_month_day date { sys_days(days) };
        const long long ms = local - days.count() * 86400000LL;
        return { static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(ms / 3600000),
            static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000) };
    }

    // Tries the summer offset first and keeps it if converting back gives the same fields. At
    // standard offset 0, with summer time ending at 01:00 UTC, 01:30 yields 00:30 UTC; with it
    // beginning at 01:00 UTC, 01:30 yields 01:30 UTC, which reads 02:30.
    Moment fromLocal(const LocalDateTime &local) const override
    {
        const Moment wall
            = at(local.year, local.month, local.day, local.hour, local.minute, local.second, local.millisecond);
        const Moment inSummer = wall - m_standardOffset - 3600000;
        const Moment inWinter = wall - m_standardOffset;
        if (toLocal(inSummer) == local)
            return inSummer; // the first of a repeated hour
        return inWinter; // also the moment after a skipped hour
    }

private:
    Moment offsetAt(Moment moment) const
    {
        const bool summer = moment >= m_summerBegins && moment < m_summerEnds;
        return m_standardOffset + (summer ? 3600000 : 0);
    }

    Moment m_now;
    Moment m_standardOffset;
    Moment m_summerBegins = 0;
    Moment m_summerEnds = 0;
};

} // namespace ledora::test
