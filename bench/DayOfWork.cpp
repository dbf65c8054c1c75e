// SPDX-License-Identifier: GPL-3.0-or-later
#include "DayOfWork.h"

#include "ledger/TaskClock.h"
#include "ledger/TaskCommands.h"
#include "storage/DataFile.h"
#include "storage/JournalRecorder.h"

#include <cstdio>
#include <random>
#include <stdexcept>

namespace ledora::bench {
// Drives a TaskClock through the work while a recorder observes its list and its stamps, and
// returns what the recorder put into the sink. The caller's clock stays moved on by the whole day.
std::string dayJournal(const std::filesystem::path &dataFile, SteppedClock &clock, const RegionalSettings &settings,
    const Collation &collation)
{
    TaskClock day(clock, settings, collation);
    const auto content = storage::readDataFile(dataFile, storage::realFileSystem(), collation);
    if (content.failure)
        throw std::runtime_error(content.failure->what());
    const storage::DiskVersion onDisk = content.onDisk;
    storage::takeDataFile(content, day);
    BytesSink sink;
    storage::JournalRecorder recorder(sink, day);
    // Observed only once the file has been taken, so that filling the list is not recorded as
    // work.
    day.list().setObserver(&recorder);
    day.setStampObserver(&recorder);
    recorder.startAfresh(onDisk);
    // As the window's load: the journal follows the state the file left, then the day rule applies.
    day.applyDayRule();
    // A fixed seed, and below a plain remainder instead of a library distribution, whose results
    // may differ between implementations.
    std::mt19937 random(7);
    TaskList &list = day.list();
    // The list must hold a task here, since its count is the divisor.
    const auto selectAny = [&] {
        list.select(static_cast<std::int64_t>(random() % list.count()));
        day.startSelectedTask();
        day.UpdateTaskTime();
    };
    // Each round moves the clock 61 seconds, so 600 rounds take 36,600 seconds: 10 hours and 10
    // minutes, within the eleven hours the clock was set back.
    for (int minute = 0; minute < 600; ++minute) {
        clock.advanceSeconds(60);
        if (list.hasSelection())
            day.UpdateTaskTime();
        clock.advanceSeconds(1);
        switch (minute % 5) {
        case 0:
            selectAny();
            break;
        case 1:
            adjustTask(day, "+5");
            break;
        case 2:
            renameTask(day, std::to_string(minute), "Renamed in the day's work");
            break;
        case 3:
            addTask(day, std::to_string(minute), "Added in the day's work");
            break;
        default:
            deleteTask(day);
            selectAny();
            break;
        }
    }
    // The recorder is destroyed before the day it observes, so the day must not keep pointers to
    // it.
    list.setObserver(nullptr);
    day.setStampObserver(nullptr);
    return std::move(sink.bytes);
}

std::size_t writeDayJournal(const std::filesystem::path &dataFile, SteppedClock &clock,
    const RegionalSettings &settings, const Collation &collation)
{
    const std::string bytes = dayJournal(dataFile, clock, settings, collation);
    const std::filesystem::path path = dataFile.parent_path() / storage::journalFileName;
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot create " + path.string());
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closed first, even after a short write; closing flushes the buffer, so a full disk may show
    // only here.
    if (std::fclose(file) != 0 || !written)
        throw std::runtime_error("cannot write " + path.string());
    return bytes.size();
}

} // namespace ledora::bench
