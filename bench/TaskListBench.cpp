// SPDX-License-Identifier: GPL-3.0-or-later
// The costs that grow with the list: loading the data file, saving it and one minute tick,
// for 1,000, 10,000 and 100,000 tasks, with the system's real collation and files.

#include "ledger/TaskClock.h"
#include "ledger/TaskLine.h"
#include "storage/DataFile.h"
#include "storage/TextFile.h"
#include "ui/QtCollation.h"
#include "ui/QtRegionalSettings.h"
#include "ui/SystemClock.h"

#include <QCoreApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

using namespace ledora;

// Tasks in random order, as a file edited by hand might hold them, the last one active.
std::vector<std::string> taskLines(std::int64_t count)
{
    std::mt19937 random(42);
    std::vector<std::string> lines;
    for (std::int64_t i = 0; i < count; ++i) {
        const auto number = std::to_string(random() % 1000000);
        const auto minutes = std::to_string(random() % 10000);
        lines.push_back(MakeListItem(number, "Task number " + number + " of the benchmark", minutes, "0.00"));
    }
    return lines;
}

struct Fixture
{
    explicit Fixture(std::int64_t count)
        : folder(std::filesystem::temp_directory_path() / ("ledora-bench-" + std::to_string(count)))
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

void Load(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    for (auto _ : state) {
        TaskClock loaded(fixture.clock, fixture.settings, fixture.collation);
        storage::takeDataFileLines(storage::readTextLines(fixture.path(), storage::realFileSystem()), loaded);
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

void Save(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    for (auto _ : state) {
        storage::saveDataFile(fixture.path(), fixture.ledger, storage::realFileSystem());
        fixture.ledger.list().sortAnew();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void MinuteTick(benchmark::State &state)
{
    Fixture fixture(state.range(0));
    for (auto _ : state) {
        fixture.ledger.UpdateTaskTime();
        benchmark::DoNotOptimize(fixture.ledger.UpdateTotals());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(Load)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadUnsorted)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(MinuteTick)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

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
