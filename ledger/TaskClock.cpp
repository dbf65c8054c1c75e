// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskClock.h"

#include "CheckedArithmetic.h"
#include "Durations.h"
#include "Failure.h"
#include "StampText.h"
#include "TaskLine.h"

#include <tuple>

namespace ledora {

// Time is credited by comparing two whole-second instants, the stamp's and now's, and writing the
// result into the selected line of m_list. The stamp is kept as a text and, beside it, the exact
// second that stampNow stores and setStamp clears, so a text from outside is parsed when it is
// used. Failed conversions and overflows leave as exceptions, and UpdateTaskTime therefore
// computes its results before it changes the line or the stamp.
TaskClock::TaskClock(const Clock &clock, const RegionalSettings &settings, const Collation &collation)
    : m_clock(clock)
    , m_settings(settings)
    , m_list(collation)
{ }

TaskClock::State TaskClock::state() const
{
    if (m_list.hasSelection())
        return State::Running;
    return m_stamp.empty() ? State::Stopped : State::Held;
}

void TaskClock::setStamp(std::string text)
{
    m_stamp = std::move(text);
    m_stampSeconds.reset();
    if (m_stampObserver)
        m_stampObserver->stampChanged();
}

void TaskClock::stampNow()
{
    // The stamp text cuts the fraction of a second, and so does the second it stands for.
    Moment moment = m_clock.now();
    // The double remainder stays within 0..999 for negative moments too: -1 gives 999 and moves
    // back to -1000, where a plain % would move it forward to 0.
    moment -= ((moment % 1000) + 1000) % 1000;
    m_stamp = formatStamp(m_clock.toLocal(moment), m_settings);
    m_stampSeconds = moment / 1000;
    if (m_stampObserver)
        m_stampObserver->stampChanged();
}

LocalDateTime TaskClock::parsedStamp() const
{
    const int thisYear = m_clock.toLocal(m_clock.now()).year;
    const auto local = parseStamp(m_stamp, m_settings, thisYear);
    if (!local)
        throw invalidDateTime(m_stamp);
    return *local;
}

std::int64_t TaskClock::stampSeconds() const
{
    if (m_stampSeconds)
        return *m_stampSeconds;
    return secondsOf(m_clock.fromLocal(parsedStamp()));
}

void TaskClock::startSelectedTask()
{
    const int selected = m_list.selection();
    const std::string line = m_list.GetListItem(selected);
    // A stamp that is already held is kept, so the time since it goes to this line at the next
    // accrual.
    if (m_stamp.empty())
        stampNow();
    m_list.replace(selected, withTimes(line, GetMinutes(line), GetHours(line)));
}

void TaskClock::UpdateTaskTime()
{
    const int active = m_list.selection();
    const std::int64_t now = secondsOf(m_clock.now());
    const std::int64_t since = stampSeconds();
    // A clock set back credits nothing; the stamp still moves to now.
    const std::int64_t elapsed = now > since ? now - since : 0;
    const std::int64_t accrued = m_list.GetAccrued(active);

    const std::string line = m_list.GetListItem(active);
    std::int64_t total = 0;
    // With 10 minutes accrued and 90 seconds elapsed the total is 690 seconds. The hours below
    // come from these seconds, not from the rounded minutes.
    if (multiplyOverflows(accrued, 60, &total) || addOverflows(total, elapsed, &total))
        throw invalidInteger(GetMinutes(line));
    const auto hundredths = hundredthsOfHourFromSeconds(total);
    if (!hundredths)
        throw invalidInteger(GetMinutes(line));

    stampNow();
    m_list.replace(
        active, withTimes(line, decimalText(minutesOf(total)), hoursText(*hundredths, m_settings.decimalSeparator)));
}

TaskClock::Totals TaskClock::UpdateTotals() const
{
    const std::int64_t sum = m_list.totalMinutes();
    const auto hundredths = hundredthsOfHourFromMinutes(sum);
    if (!hundredths)
        throw invalidInteger(decimalText(sum));
    return { decimalText(sum), hoursText(*hundredths, m_settings.decimalSeparator) };
}

void TaskClock::stop()
{
    setStamp({});
    m_list.select(-1);
}

void TaskClock::applyDayRule()
{
    if (m_stamp.empty() && m_list.hasSelection())
        stampNow();
    if (m_stamp.empty())
        return;
    const LocalDateTime stamped = parsedStamp();
    const LocalDateTime today = m_clock.toLocal(m_clock.now());
    // The tuples compare year, then month, then day, and a stamp dated today or later stays.
    if (std::tie(stamped.year, stamped.month, stamped.day) < std::tie(today.year, today.month, today.day))
        stampNow();
}

} // namespace ledora
