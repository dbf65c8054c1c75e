// SPDX-License-Identifier: GPL-3.0-or-later
// The costs of the journal beside the data file, for 1,000, 10,000 and 100,000 tasks, each beside the floor it is
// judged against (measured in the same run):
//   StartWithDayJournal: the start (load, day rule, accrual, totals) that also reads a journal of a day's work (a
//                        command a minute and the minute ticks, 10 hours) and replays it    against StartFloor, the
//                                                                                          same start without one
//   CommandJournaled: an adjustment of the active task with its totals, recorded and handed to the disk
//                     (write and fdatasync)                                                 against CommandFloor,
//                                                                                          the same command alone
//   CommandRecorded: the same, recorded into memory but not handed over: the journal's own share beside the disk's

#include "BenchFiles.h"
#include "DayOfWork.h"

#include "ledger/TaskClock.h"
#include "ledger/TaskCommands.h"
#include "ledger/TaskLine.h"
#include "storage/DataFile.h"
#include "storage/Journal.h"
#include "storage/JournalRecorder.h"
#include "storage/JournalReplay.h"
#include "storage/JournalWriter.h"
#include "ui/QtCollation.h"
#include "ui/QtRegionalSettings.h"

#include <QCoreApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

using namespace ledora;

struct Fixture
{
    explicit Fixture(std::int64_t count)
        : folder(bench::temporaryPath("ledora-journal-bench-" + std::to_string(count)))
    {
        std::filesystem::create_directories(folder);
        std::mt19937 random(42);
        std::vector<std::string> lines;
        for (std::int64_t i = 0; i < count; ++i) {
            const auto number = std::to_string(random() % 1000000);
            lines.push_back(MakeListItem(
                number, "Task number " + number + " of the benchmark", std::to_string(random() % 6000), "0.00"));
        }
        TaskClock written(clock, settings, collation);
        written.list().replaceAll(std::move(lines), count - 1);
        written.stampNow();
        storage::saveDataFile(dataFile(), written, storage::realFileSystem());
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
    std::filesystem::path dataFile() const { return folder / "lddata.txt"; }
    std::filesystem::path journalFile() const { return folder / storage::journalFileName; }
    // The data file loaded into `clock`, as a start loads it.
    void loadInto(TaskClock &clock) const
    {
        storage::takeDataFile(storage::readDataFile(dataFile(), storage::realFileSystem(), collation), clock);
    }

    // The journal a day of work on the file as loaded leaves beside it.
    void writeDayJournal() { journalBytes = bench::writeDayJournal(dataFile(), clock, settings, collation); }

    std::filesystem::path folder;
    bench::SteppedClock clock;
    RegionalSettings settings = ui::regionalSettingsFrom(QLocale(QStringLiteral("en_US")));
    ui::QtCollation collation { QLocale(QStringLiteral("en_US")) };
    std::size_t journalBytes = 0;
};

// The start: the data file read, split, ordered and taken; with a journal, the journal read, checked against the
// file and the state, and replayed; then the day rule, the accrual and the first totals.
void start(Fixture &fixture, bool withJournal)
{
    TaskClock loaded(fixture.clock, fixture.settings, fixture.collation);
    auto content = storage::readDataFile(fixture.dataFile(), storage::realFileSystem(), fixture.collation);
    const storage::DiskVersion onDisk = content.onDisk;
    // The print of the state taken, which the read made, as the window checks the journal's base with it.
    const std::string loadedPrint = content.statePrint;
    storage::takeDataFile(std::move(content), loaded);
    if (withJournal) {
        const auto bytes = storage::readJournal(fixture.journalFile(), storage::realFileSystem());
        const storage::JournalContent journal = storage::parseJournal(*bytes);
        if (storage::journalFit(journal, onDisk, loaded, loadedPrint) != storage::JournalFit::Follows)
            throw std::runtime_error("the day's journal does not follow its data file");
        if (!storage::replayJournal(journal, loaded).complete)
            throw std::runtime_error("the day's journal did not replay whole");
    }
    loaded.applyDayRule();
    if (loaded.list().hasSelection())
        loaded.UpdateTaskTime();
    benchmark::DoNotOptimize(loaded.UpdateTotals());
}

void StartFloor(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    for (auto _ : state)
        start(fixture, false);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StartWithDayJournal(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    fixture.writeDayJournal();
    for (auto _ : state)
        start(fixture, true);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["journal_bytes"] = static_cast<double>(fixture.journalBytes);
}

// The parts of the journal's share of the start: the print of the loaded state that the base is checked against,
// and the replay of the day's records alone.
void StatePrint(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    TaskClock loaded(fixture.clock, fixture.settings, fixture.collation);
    fixture.loadInto(loaded);
    for (auto _ : state)
        benchmark::DoNotOptimize(storage::statePrint(loaded));
}

void ReplayAlone(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    fixture.writeDayJournal();
    const auto content = storage::readDataFile(fixture.dataFile(), storage::realFileSystem(), fixture.collation);
    const storage::JournalContent journal
        = storage::parseJournal(*storage::readJournal(fixture.journalFile(), storage::realFileSystem()));
    for (auto _ : state) {
        state.PauseTiming();
        TaskClock loaded(fixture.clock, fixture.settings, fixture.collation);
        storage::takeDataFile(content, loaded);
        state.ResumeTiming();
        benchmark::DoNotOptimize(storage::replayJournal(journal, loaded).applied);
        state.PauseTiming();
        loaded.list().replaceAll(TextLines {}, -1); // its lines freed outside the measure
        state.ResumeTiming();
    }
    state.counters["records"] = static_cast<double>(journal.records.size());
}

// After a Reload that failed, the journal begins with a base that carries the state: made on the window's thread,
// against the floor of the data file's text made whole, which a save would write.
void SavedTextFloor(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    TaskClock loaded(fixture.clock, fixture.settings, fixture.collation);
    fixture.loadInto(loaded);
    for (auto _ : state)
        benchmark::DoNotOptimize(storage::dataFileText(loaded).size());
}

void BaseWithState(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    TaskClock loaded(fixture.clock, fixture.settings, fixture.collation);
    fixture.loadInto(loaded);
    const storage::DataFileText text(loaded);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string record(storage::journalHeading);
        storage::appendJournalRecord(record, storage::JournalBaseWithState { 1, std::string(16, 'f'), text });
        bytes = record.size();
        benchmark::DoNotOptimize(record.data());
    }
    state.counters["record_bytes"] = static_cast<double>(bytes);
}

// The start that finds such a journal: the file loaded, then the state the base carries put in its place.
void StartWithStateJournal(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    TaskClock run(fixture.clock, fixture.settings, fixture.collation);
    auto content = storage::readDataFile(fixture.dataFile(), storage::realFileSystem(), fixture.collation);
    const storage::DiskVersion onDisk = content.onDisk;
    storage::takeDataFile(std::move(content), run);
    addTask(run, "kept", "A task the Reload kept");
    const storage::DataFileText text(run);
    std::string bytes(storage::journalHeading);
    storage::appendJournalRecord(bytes, storage::JournalBaseWithState { 1, onDisk.print(), text });
    run.list().replaceAll(TextLines {}, -1);
    for (auto _ : state) {
        TaskClock loaded(fixture.clock, fixture.settings, fixture.collation);
        fixture.loadInto(loaded);
        const storage::JournalContent journal = storage::parseJournal(bytes);
        if (storage::journalFit(journal, onDisk, loaded) != storage::JournalFit::Follows
            || !storage::replayJournal(journal, loaded).tookState)
            throw std::runtime_error("the state the journal carries was not taken");
        loaded.applyDayRule();
        benchmark::DoNotOptimize(loaded.UpdateTotals());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The command the window runs most: an adjustment of the active task, its accrual, and the totals.
void adjust(TaskClock &ledger)
{
    adjustTask(ledger, "+1");
    benchmark::DoNotOptimize(ledger.UpdateTotals());
}

struct CommandFixture
{
    explicit CommandFixture(std::int64_t count)
        : files(count)
    {
        files.loadInto(ledger);
        ledger.list().setObserver(&recorder);
        ledger.setStampObserver(&recorder);
        storage::DiskVersion onDisk;
        onDisk.noteOnDisk(files.dataFile(), storage::realFileSystem());
        recorder.startAfresh(onDisk);
    }

    Fixture files;
    TaskClock ledger { files.clock, files.settings, files.collation };
    storage::Journal journal { files.journalFile(), files.dataFile(), storage::realJournalDisk() };
    storage::JournalWriter writer { journal };
    storage::JournalRecorder recorder { writer, ledger };
};

void CommandFloor(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    TaskClock ledger(fixture.clock, fixture.settings, fixture.collation);
    fixture.loadInto(ledger);
    for (auto _ : state)
        adjust(ledger);
}

void CommandRecorded(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    TaskClock ledger(fixture.clock, fixture.settings, fixture.collation);
    fixture.loadInto(ledger);
    bench::BytesSink sink;
    storage::JournalRecorder recorder(sink, ledger);
    ledger.list().setObserver(&recorder);
    ledger.setStampObserver(&recorder);
    for (auto _ : state) {
        adjust(ledger);
        if (sink.bytes.size() > (1u << 20))
            sink.bytes.clear();
    }
}

void CommandJournaled(benchmark::State &state)
{
    CommandFixture fixture(state.range(0));
    for (auto _ : state) {
        adjust(fixture.ledger);
        fixture.writer.handOver();
    }
    fixture.writer.handOverAndWait();
    state.counters["journal_bytes"] = static_cast<double>(std::filesystem::file_size(fixture.files.journalFile()));
}

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(StartFloor) SIZES;
BENCHMARK(StartWithDayJournal) SIZES;
BENCHMARK(StatePrint) SIZES;
BENCHMARK(ReplayAlone) SIZES;
#define LARGE_SIZES ->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(SavedTextFloor) LARGE_SIZES;
BENCHMARK(BaseWithState) LARGE_SIZES;
BENCHMARK(StartWithStateJournal) LARGE_SIZES;
#define COMMAND_SIZES ->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)
BENCHMARK(CommandFloor) COMMAND_SIZES;
BENCHMARK(CommandRecorded) COMMAND_SIZES;
BENCHMARK(CommandJournaled) COMMAND_SIZES;

} // namespace
