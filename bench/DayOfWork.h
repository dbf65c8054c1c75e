// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ledger/Clock.h"
#include "ledger/Collation.h"
#include "ledger/RegionalSettings.h"
#include "storage/Journal.h"
#include "ui/SystemClock.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace ledora::bench {

// The system's clock for local times, but a moment of its own that the day's work moves on: it begins eleven
// hours ago, so that the day of ten hours ends before now.
class SteppedClock final : public Clock
{
public:
    Moment now() const override { return m_now; }
    LocalDateTime toLocal(Moment moment) const override { return m_system.toLocal(moment); }
    Moment fromLocal(const LocalDateTime &local) const override { return m_system.fromLocal(local); }
    void advanceSeconds(std::int64_t seconds) { m_now += seconds * 1000; }

private:
    ui::SystemClock m_system;
    Moment m_now = m_system.now() - std::int64_t { 11 } * 3600 * 1000;
};

// Keeps the journal's bytes in memory, as a run would have left them on disk.
class BytesSink final : public storage::JournalSink
{
public:
    void begin(const storage::JournalRecord &base) override
    {
        bytes.assign(storage::journalHeading);
        storage::appendJournalRecord(bytes, base);
    }
    void begin(const storage::JournalBaseWithState &base) override
    {
        bytes.assign(storage::journalHeading);
        storage::appendJournalRecord(bytes, base);
    }
    void append(const storage::JournalRecord &record) override { storage::appendJournalRecord(bytes, record); }

    std::string bytes;
};

// The journal that a day of work on the data file leaves, as a run killed at its end leaves it: the file loaded
// and the day rule applied, then every minute a tick and a command (select another task, adjust, rename, add, delete
// the active task and select another) for ten hours, recorded as the window records them. The same day for the same
// file.
std::string dayJournal(const std::filesystem::path &dataFile, SteppedClock &clock, const RegionalSettings &settings,
    const Collation &collation);

// The same journal written beside the data file, under the journal's name; returns its size in bytes.
std::size_t writeDayJournal(const std::filesystem::path &dataFile, SteppedClock &clock,
    const RegionalSettings &settings, const Collation &collation);

} // namespace ledora::bench
