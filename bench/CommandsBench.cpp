// SPDX-License-Identifier: GPL-3.0-or-later
// What each command costs at 1,000, 100,000 and 1,000,000 tasks, with the system's real collation: a command
// that changes one line or the selection should cost the same at every size, and one that touches every
// line should cost one pass over the text. Rows:
//   Add, Rename, Adjust, Delete, ArrowKey (a new selection and its accrual), MinuteTick (accrual and
//   totals): the ledger's work, as the window runs it
//   ResetAll: every line set to zero, the lines whose order that changes found
//   SaveOutOfPlace: the save after a rename that left the active line out of place, and its placing
//   View...: the same commands with the list's model and view attached, up to the repainted window
//   (offscreen); a command's cost against the same at 1,000 tasks tells whether it grows with the list
//   CopyFloor: cp and sync of the data file, the floor of everything that touches every line
//   Paced...: the View rows with a pause between commands (untimed, 25 ms in the event loop), as a user's commands
//   come: each command then starts on a thread that had been waiting for events, as the window's does
//   Journaled...: the Paced rows with the journal beside the data file: every change recorded, and the first
//   record of a command arming the timer that hands the records to the writing thread once the command is done
//   and the list repainted, as the window arms it; the timer fires in the pause and the writing thread syncs
//   meanwhile, as they do before the user's next command comes; against the Paced row of the same command in the
//   same run: the journal's share as the user feels it

#include "BenchFiles.h"

#include "ledger/Characters.h"
#include "ledger/TaskClock.h"
#include "ledger/TaskCommands.h"
#include "ledger/TaskLine.h"
#include "storage/DataFile.h"
#include "storage/Journal.h"
#include "storage/JournalRecorder.h"
#include "storage/JournalWriter.h"
#include "storage/TextFile.h"
#include "ui/QtCollation.h"
#include "ui/QtRegionalSettings.h"
#include "ui/SystemClock.h"
#include "ui/TaskListModel.h"
#include "ui/TaskListView.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace ledora;

// A list as the save leaves it: in order (numbers of one width sort alike in every collation), one task
// active in its middle.
struct Fixture
{
    explicit Fixture(std::int64_t count)
        : folder(bench::temporaryPath("ledora-commands-bench-" + std::to_string(count)))
    {
        std::filesystem::create_directories(folder);
        TextLines lines;
        for (std::int64_t i = 0; i < count; ++i) {
            // Six digits, which sort as the numbers do.
            std::string number = std::to_string(i);
            number.insert(0, 6 - number.size(), '0');
            lines.push_back(
                MakeListItem(number, "Task " + number + " of the benchmark", std::to_string(i % 6000), "0.00"));
        }
        ledger.list().replaceAll(TaskList::OrderedLines { std::move(lines), count / 2, {} });
        ledger.stampNow();
        storage::saveDataFile(path(), ledger, storage::realFileSystem());
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
    std::filesystem::path path() const { return folder / "lddata.txt"; }
    int active() const { return ledger.list().selection(); }

    std::filesystem::path folder;
    ui::SystemClock clock;
    RegionalSettings settings = ui::regionalSettingsFrom(QLocale(QStringLiteral("en_US")));
    ui::QtCollation collation { QLocale(QStringLiteral("en_US")) };
    TaskClock ledger { clock, settings, collation };
};

// One fixture for each size, made once: a million lines take a while to make.
Fixture &fixture(std::int64_t count)
{
    static std::map<std::int64_t, std::unique_ptr<Fixture>> made;
    auto &one = made[count];
    if (!one)
        one = std::make_unique<Fixture>(count);
    return *one;
}

// The list as the window shows it, offscreen; the repaint of each command is waited for.
struct Shown
{
    explicit Shown(TaskList &list)
        : model(list, nullptr)
        , view(&model, nullptr)
    {
        view.resize(640, 480);
        view.show();
        view.setFocus();
        // The active line in view, as the window shows it.
        view.scrollTo(model.index(list.selection()));
        settle();
    }
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    ui::TaskListModel model;
    ui::TaskListView view;
};

void CopyFloor(benchmark::State &state)
{
    Fixture &f = fixture(state.range(0));
    const std::filesystem::path copy = f.folder / "copy.txt";
    for (auto _ : state) {
        const int from = open(f.path().c_str(), O_RDONLY);
        const int to = open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        static std::vector<char> buffer(1 << 17);
        for (ssize_t count; (count = read(from, buffer.data(), buffer.size())) > 0;)
            benchmark::DoNotOptimize(write(to, buffer.data(), static_cast<std::size_t>(count)));
        fsync(to);
        close(to);
        close(from);
    }
}

// The journal beside the fixture's data file, its recorder between the list and the view, as the window has them.
struct Journaled
{
    Journaled(Fixture &f, Shown &window)
        : fixture(f)
        , shown(window)
        , journal(f.folder / storage::journalFileName, f.path(), storage::realJournalDisk())
        , writer(journal)
        , recorder(writer, f.ledger)
    {
        f.ledger.list().setObserver(&recorder);
        recorder.setNext(window.model.listObserver());
        f.ledger.setStampObserver(&recorder);
        // As the window does: the records go over a while after the command, when the repaint is done.
        writer.setWhenTaken([this] {
            QTimer::singleShot(
                std::chrono::milliseconds(20), Qt::PreciseTimer, &shown.view, [this] { writer.handOver(); });
        });
        storage::DiskVersion onDisk;
        onDisk.noteOnDisk(f.path(), storage::realFileSystem());
        recorder.startAfresh(onDisk);
    }
    ~Journaled()
    {
        writer.remove(storage::realFileSystem());
        fixture.ledger.setStampObserver(nullptr);
        fixture.ledger.list().setObserver(shown.model.listObserver());
    }
    Fixture &fixture;
    Shown &shown;
    storage::Journal journal;
    storage::JournalWriter writer;
    storage::JournalRecorder recorder;
};

// Each command, run by the ledger alone or with the view attached (`shown`), with the journal or not, then
// undone untimed where it would change the list for the next round.
enum class Pace {
    BackToBack,
    // The user's next command comes a while later, when the disk has long taken the last one's records: the
    // thread waits between commands, untimed, as the window's thread waits for the next message.
    Paced,
    // The same, with the journal.
    Journaled,
};

// The time between two of the user's commands, spent in the event loop as the window spends it: the journal's
// timer hands the last command's records over in it, and the writing thread syncs them meanwhile.
void idle()
{
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(25), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

template<typename Command> void run(benchmark::State &state, bool shown, Command command, Pace pace = Pace::BackToBack)
{
    Fixture &f = fixture(state.range(0));
    std::unique_ptr<Shown> window = shown ? std::make_unique<Shown>(f.ledger.list()) : nullptr;
    std::unique_ptr<Journaled> journal = pace == Pace::Journaled ? std::make_unique<Journaled>(f, *window) : nullptr;
    for (auto _ : state) {
        command(f, state);
        if (window)
            Shown::settle();
        if (pace != Pace::BackToBack) {
            state.PauseTiming();
            idle();
            state.ResumeTiming();
        }
    }
    if (journal) {
        journal->writer.handOverAndWait();
        state.counters["journal_bytes"] = static_cast<double>(
            journal->journal.pendingBytes() + std::filesystem::file_size(f.folder / storage::journalFileName));
    }
}

void add(Fixture &f, benchmark::State &state)
{
    // What addTask does, with the place it finds for the line kept to take the line out again.
    const std::size_t at = f.ledger.list().add(MakeListItem("000500", "Added by the benchmark", "0", "0.00"));
    state.PauseTiming();
    f.ledger.list().remove(static_cast<std::int64_t>(at));
    state.ResumeTiming();
}

void rename(Fixture &f, benchmark::State &)
{
    // The same number with another name: the line stays in its place.
    static bool other = false;
    other = !other;
    const std::string number(trimmed(GetTaskNum(f.ledger.list().GetListItem(f.active()))));
    renameTask(f.ledger, number, other ? "Renamed by the benchmark" : "Task of the benchmark");
}

void adjust(Fixture &f, benchmark::State &)
{
    static bool up = false;
    up = !up;
    adjustTask(f.ledger, up ? "+5" : "-5");
}

void remove(Fixture &f, benchmark::State &state)
{
    state.PauseTiming();
    const int active = f.active();
    const std::string line(f.ledger.list().item(active));
    state.ResumeTiming();
    deleteTask(f.ledger);
    state.PauseTiming();
    f.ledger.list().select(static_cast<std::int64_t>(f.ledger.list().add(line)));
    state.ResumeTiming();
}

void arrowKey(Fixture &f, benchmark::State &)
{
    static bool down = false;
    down = !down;
    f.ledger.list().select(f.active() + (down ? 1 : -1));
    f.ledger.startSelectedTask();
    f.ledger.UpdateTaskTime();
}

void minuteTick(Fixture &f, benchmark::State &)
{
    f.ledger.UpdateTaskTime();
    benchmark::DoNotOptimize(f.ledger.UpdateTotals());
}

void resetAll(Fixture &f, benchmark::State &state)
{
    resetAllTimes(f.ledger);
    state.PauseTiming();
    f.ledger.list().select(static_cast<std::int64_t>(f.ledger.list().count() / 2));
    f.ledger.startSelectedTask();
    state.ResumeTiming();
}

void saveOutOfPlace(Fixture &f, benchmark::State &state)
{
    state.PauseTiming();
    // The active line renamed to sort first; the save writes it where it stands, then puts it in its place.
    const int active = f.active();
    const std::string before(f.ledger.list().item(active));
    f.ledger.list().replace(active, MakeListItem("000000", "Renamed by the benchmark", "0", "0.00"));
    state.ResumeTiming();
    storage::saveDataFile(f.path(), f.ledger, storage::realFileSystem());
    f.ledger.list().sortAnew();
    state.PauseTiming();
    f.ledger.list().replace(f.ledger.list().selection(), before);
    f.ledger.list().sortAnew();
    state.ResumeTiming();
}

// The view repaints the row with the key itself, as the window does.
void viewArrowKey(benchmark::State &state)
{
    Fixture &f = fixture(state.range(0));
    Shown window(f.ledger.list());
    QObject::connect(&window.view, &ui::TaskListView::userSelected, &window.view, [&f](int row) {
        f.ledger.list().select(row);
        f.ledger.startSelectedTask();
        f.ledger.UpdateTaskTime();
    });
    bool down = false;
    for (auto _ : state) {
        down = !down;
        QKeyEvent key(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(&window.view, &key);
        Shown::settle();
    }
}

#define SIZES ->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)
#define COMMAND(name, function)                                                                                        \
    void name(benchmark::State &state)                                                                                 \
    {                                                                                                                  \
        run(state, false, function);                                                                                   \
    }                                                                                                                  \
    void View##name(benchmark::State &state)                                                                           \
    {                                                                                                                  \
        run(state, true, function);                                                                                    \
    }                                                                                                                  \
    BENCHMARK(name) SIZES;                                                                                             \
    BENCHMARK(View##name) SIZES;

BENCHMARK(CopyFloor) SIZES;
COMMAND(Add, add)
COMMAND(Rename, rename)
COMMAND(Adjust, adjust)
COMMAND(Delete, remove)
COMMAND(ArrowKey, arrowKey)
COMMAND(MinuteTick, minuteTick)
COMMAND(ResetAll, resetAll)
COMMAND(SaveOutOfPlace, saveOutOfPlace)
BENCHMARK(viewArrowKey)->Name("ViewKeyDown") SIZES;

#define JOURNALED(name, function)                                                                                      \
    void Paced##name(benchmark::State &state)                                                                          \
    {                                                                                                                  \
        run(state, true, function, Pace::Paced);                                                                       \
    }                                                                                                                  \
    void Journaled##name(benchmark::State &state)                                                                      \
    {                                                                                                                  \
        run(state, true, function, Pace::Journaled);                                                                   \
    }                                                                                                                  \
    BENCHMARK(Paced##name) SIZES->Iterations(200);                                                                     \
    BENCHMARK(Journaled##name) SIZES->Iterations(200);
JOURNALED(Add, add)
JOURNALED(Rename, rename)
JOURNALED(Adjust, adjust)
JOURNALED(Delete, remove)
JOURNALED(ArrowKey, arrowKey)
JOURNALED(MinuteTick, minuteTick)

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
