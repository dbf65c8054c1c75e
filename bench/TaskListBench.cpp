// SPDX-License-Identifier: GPL-3.0-or-later
// The costs that grow with the list, for 1,000, 10,000 and 100,000 tasks (the load also for 1,000,000), with the
// system's real collation and files, each beside the floor it is judged against (rows named ...Floor, measured in the
// same run):
//   Load, and its parts ReadLines and OrderCheck        against reading the file's bytes (ReadFileFloor)
//   MinuteTick (accrual and totals)                      against a bare loop that reads every line's minutes
//                                                        and hours with strtol and strtod (MinutesLoopFloor)
//   Save (the save at the end of a run)                  against copying the file and syncing it (CopyFloor)
//   HugeLine: a file of one 50 MiB line, loaded          against reading its bytes (HugeLineReadFloor)
// LoadUnsorted shows the full sort of a file whose lines are out of order.

#include "BenchFiles.h"

#include "ledger/TaskClock.h"
#include "ledger/TaskLine.h"
#include "storage/DataFile.h"
#include "storage/DiskVersion.h"
#include "storage/TextFile.h"
#include "ui/QtCollation.h"
#include "ui/QtRegionalSettings.h"
#include "ui/SystemClock.h"

#include <QCoreApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace ledora;

// Tasks in random order, as a file edited by hand might hold them.
std::vector<std::string> taskLines(std::int64_t count)
{
    std::mt19937 random(42);
    std::vector<std::string> lines;
    for (std::int64_t i = 0; i < count; ++i) {
        const auto number = std::to_string(random() % 1000000);
        const auto minutes = std::to_string(random() % 6000);
        lines.push_back(MakeListItem(number, "Task number " + number + " of the benchmark", minutes, "0.00"));
    }
    return lines;
}

// A data file as the save writes it: the lines in their sorted order, the last one active.
struct Fixture
{
    explicit Fixture(std::int64_t count)
        : folder(bench::temporaryPath("ledora-bench-" + std::to_string(count)))
    {
        std::filesystem::create_directories(folder);
        ledger.list().replaceAll(taskLines(count), count - 1);
        ledger.stampNow();
        storage::saveDataFile(path(), ledger, storage::realFileSystem());
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
    std::filesystem::path path() const { return folder / "lddata.txt"; }

    std::filesystem::path folder;
    ui::SystemClock clock;
    RegionalSettings settings = ui::regionalSettingsFrom(QLocale(QStringLiteral("en_US")));
    ui::QtCollation collation { QLocale(QStringLiteral("en_US")) };
    TaskClock ledger { clock, settings, collation };
};

// The bytes of a file, read whole as a program reads a file it needs: the floor of every load.
std::size_t readBytes(const std::filesystem::path &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    static std::vector<char> buffer(1 << 20);
    std::size_t total = 0;
    for (std::size_t count; (count = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;)
        total += count;
    std::fclose(file);
    return total;
}

void ReadFileFloor(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(readBytes(fixture.path()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ReadLines(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(storage::readTextLines(fixture.path(), storage::realFileSystem()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The file read through the system's reader and fingerprinted, as every start and every check for an outside
// change reads it: against ReadFileFloor.
void Fingerprint(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    const storage::DiskVersion nothingNoted;
    for (auto _ : state)
        benchmark::DoNotOptimize(nothingNoted.differsOnDisk(fixture.path(), storage::realFileSystem()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// All that the start's read-ahead thread does: reading, splitting, fingerprinting and the order check, the first
// totals and the print of the state.
void ReadAhead(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(storage::readDataFile(fixture.path(), storage::realFileSystem(), fixture.collation));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The check that a file written by the save is in order, which then needs no sort.
void OrderCheck(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    std::vector<std::size_t> order;
    for (auto _ : state) {
        state.PauseTiming();
        TextLines lines = fixture.ledger.list().lines();
        state.ResumeTiming();
        fixture.collation.sortStably(lines, order);
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Reading, splitting and ordering the file with the print of its bytes, as the start's read-ahead does, then
// the day rule, the accrual and the first totals.
void Load(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    for (auto _ : state) {
        TaskClock loaded(fixture.clock, fixture.settings, fixture.collation);
        storage::takeDataFile(
            storage::readDataFile(fixture.path(), storage::realFileSystem(), fixture.collation), loaded);
        loaded.applyDayRule();
        loaded.UpdateTaskTime();
        benchmark::DoNotOptimize(loaded.UpdateTotals());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A file edited by hand, its lines out of order, takes the full sort.
void LoadUnsorted(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    std::vector<std::string> lines = taskLines(state.range(0));
    lines.push_back("0");
    lines.push_back(fixture.ledger.stamp());
    storage::writeTextFile(fixture.path(), storage::joinLines(lines), storage::realFileSystem());
    for (auto _ : state) {
        TaskClock loaded(fixture.clock, fixture.settings, fixture.collation);
        storage::takeDataFileLines(storage::readTextLines(fixture.path(), storage::realFileSystem()), loaded);
        benchmark::DoNotOptimize(loaded.list().count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor of the minute tick: a bare loop that reads the minutes and hours fields of every line.
void MinutesLoopFloor(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    const std::vector<std::string> lines = fixture.ledger.list().lines().toStrings();
    for (auto _ : state) {
        long minutes = 0;
        double hours = 0;
        for (const std::string &line : lines) {
            minutes += std::strtol(line.c_str() + 48, nullptr, 10);
            hours += std::strtod(line.c_str() + 54, nullptr);
        }
        benchmark::DoNotOptimize(minutes);
        benchmark::DoNotOptimize(hours);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The minute tick with a task active: the accrual into its line and the totals of all lines.
void MinuteTick(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    benchmark::DoNotOptimize(fixture.ledger.UpdateTotals());
    for (auto _ : state) {
        fixture.ledger.UpdateTaskTime();
        benchmark::DoNotOptimize(fixture.ledger.UpdateTotals());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor of the save: cp and sync of the data file.
void CopyFloor(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    const std::filesystem::path copy = fixture.folder / "copy.txt";
    for (auto _ : state) {
        const int from = open(fixture.path().c_str(), O_RDONLY);
        const int to = open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        static std::vector<char> buffer(1 << 17);
        for (ssize_t count; (count = read(from, buffer.data(), buffer.size())) > 0;)
            benchmark::DoNotOptimize(write(to, buffer.data(), static_cast<std::size_t>(count)));
        fsync(to);
        close(to);
        close(from);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Save(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    for (auto _ : state) {
        storage::saveDataFile(fixture.path(), fixture.ledger, storage::realFileSystem());
        fixture.ledger.list().sortAnew();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A damaged file: one line of 50 MiB, then an index and a stamp line.
struct HugeLineFile
{
    HugeLineFile()
    {
        std::FILE *file = std::fopen(path.c_str(), "wb");
        const std::string piece(1 << 20, 'x');
        for (int i = 0; i < 50; ++i)
            std::fwrite(piece.data(), 1, piece.size(), file);
        std::fputs("\r\n-1\r\n\r\n", file);
        std::fclose(file);
    }
    ~HugeLineFile() { std::filesystem::remove(path); }
    std::filesystem::path path = bench::temporaryPath("ledora-bench-huge-line.txt");
};

void HugeLineReadFloor(benchmark::State &state)
{
    HugeLineFile huge;
    for (auto _ : state)
        benchmark::DoNotOptimize(readBytes(huge.path));
}

void HugeLine(benchmark::State &state)
{
    HugeLineFile huge;
    Fixture fixture(1);
    for (auto _ : state) {
        TaskClock loaded(fixture.clock, fixture.settings, fixture.collation);
        storage::takeDataFileLines(storage::readTextLines(huge.path, storage::realFileSystem()), loaded);
        benchmark::DoNotOptimize(loaded.list().count());
    }
}

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(ReadFileFloor) SIZES->Arg(1000000);
BENCHMARK(ReadLines) SIZES->Arg(1000000);
BENCHMARK(Fingerprint) SIZES->Arg(1000000);
BENCHMARK(ReadAhead) SIZES->Arg(1000000);
BENCHMARK(OrderCheck) SIZES->Arg(1000000);
BENCHMARK(Load) SIZES->Arg(1000000);
BENCHMARK(LoadUnsorted) SIZES;
BENCHMARK(MinutesLoopFloor) SIZES;
BENCHMARK(MinuteTick) SIZES;
BENCHMARK(CopyFloor) SIZES;
BENCHMARK(Save) SIZES;
BENCHMARK(HugeLineReadFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(HugeLine)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    int qtArgc = 1;
    QCoreApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
