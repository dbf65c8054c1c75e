// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace ledora {

// A true moment: milliseconds since 1970-01-01 00:00:00 UTC. Differences of moments are
// real elapsed time, whatever the local clock did in between (daylight saving, zones).
using Moment = std::int64_t;

struct LocalDateTime
{
    int year = 1970;
    int month = 1; // 1..12
    int day = 1; // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    friend bool operator==(const LocalDateTime &, const LocalDateTime &) = default;
};

// The ledger never reads the system clock itself: whoever creates it hands it a Clock.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual Moment now() const = 0;
    virtual LocalDateTime toLocal(Moment moment) const = 0;
    // A local time that occurs twice (the repeated hour of an autumn change) gives its first
    // moment; one that does not occur (the skipped hour of a spring change) the moment after the gap.
    virtual Moment fromLocal(const LocalDateTime &local) const = 0;
};

} // namespace ledora
