// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Clock.h"
#include "RegionalSettings.h"
#include "TaskList.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ledora {

// The task clock keeps no counter, only the last-update stamp: the moment up to which the
// active task's time has been added. Each accrual adds the seconds from the stamp to now to
// the active line's minutes, rounded to whole minutes, rebuilds the line and moves the stamp.
//
//   state    active task   stamp
//   stopped  none          empty
//   running  a line        the moment of the last accrual
//   held     none          a stamp text (the active line was deleted, or a file named none)
class TaskClock final
{
public:
    // Told of every change of the stamp, as the list's observer is told of every change of the list.
    class StampObserver
    {
    public:
        virtual ~StampObserver() = default;
        virtual void stampChanged() = 0;
    };

    enum class State { Stopped, Running, Held };

    struct Totals
    {
        std::string minutes;
        std::string hours;
    };

    TaskClock(const Clock &clock, const RegionalSettings &settings, const Collation &collation);

    TaskList &list() { return m_list; }
    const TaskList &list() const { return m_list; }
    const RegionalSettings &settings() const { return m_settings; }
    const Clock &clock() const { return m_clock; }

    State state() const;

    const std::string &stamp() const { return m_stamp; }
    // A stamp from outside (the data file); it is read again at the next accrual.
    void setStamp(std::string text);
    // The stamp becomes the current local date and time.
    void stampNow();

    // What selecting a line does before its accrual: the stamp is set when none is held, and
    // the selected line is rebuilt from its fields (a hand-edited line takes its standard form).
    void startSelectedTask();

    // The accrual into the active line. Requires an active task. On failure ("'%s' is not a
    // valid date and time", "'%s' is not a valid integer value") the line and the stamp stay.
    void UpdateTaskTime();

    // The totals of all lines' minutes, as the status bar shows them. They follow from the previous
    // totals and the lines changed since, with the result and failures of summing every line afresh.
    Totals UpdateTotals() const;

    // Stops the clock: no active task and no stamp. Nothing is credited.
    void stop();

    // After loading: a task selected without a stamp starts now, and a stamp of an earlier
    // day than today moves to now, so time is carried across a restart within one day only.
    void applyDayRule();

    void setStampObserver(StampObserver *observer) { m_stampObserver = observer; }

private:
    std::int64_t stampSeconds() const;
    LocalDateTime parsedStamp() const;

    const Clock &m_clock;
    const RegionalSettings &m_settings;
    TaskList m_list;
    std::string m_stamp;
    // The exact second of a stamp taken in this run, which its text alone may not tell
    // (the repeated hour of an autumn change).
    std::optional<std::int64_t> m_stampSeconds;
    StampObserver *m_stampObserver = nullptr;
};

} // namespace ledora
