// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's records against the running state: random sessions of commands, ticks, loads (some of which fail
// part way) and saves are recorded as the window records them, and every journal they leave is cut at each record
// and at torn bytes and replayed onto a clock that took the data file its base names. The replay must give the
// state the run had at the last whole record.
#include "storage/JournalReplay.h"

#include "storage/DataFile.h"
#include "storage/JournalRecorder.h"
#include "storage/TextFile.h"

#include "ledger/Failure.h"
#include "ledger/TaskCommands.h"
#include "ledger/TaskLine.h"
#include "support/FakeClock.h"
#include "support/RandomChoices.h"
#include "support/TestCollations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

namespace ledora::storage {
namespace {

using test::CaselessCollation;
using test::FakeClock;

struct State
{
    std::vector<std::string> lines;
    int selection = -1;
    std::string stamp;
    friend bool operator==(const State &, const State &) = default;
};

State stateOf(const TaskClock &clock)
{
    return { clock.list().lines().toStrings(), clock.list().selection(), clock.stamp() };
}

std::string describe(const State &state)
{
    std::string text;
    for (const auto &line : state.lines)
        text += "[" + line + "]\n";
    return text + "selection " + std::to_string(state.selection) + ", stamp [" + state.stamp + "]";
}

// The data file on disk: its text, or none (no file, or one that cannot be read).
using FileText = std::optional<std::string>;

DiskVersion versionOf(const FileText &fileText)
{
    DiskVersion version;
    version.note(fileText ? std::optional<std::string_view>(*fileText) : std::nullopt);
    return version;
}

// Takes a data file's text as the load does, keeping the failure as the window's error box would; true when
// the whole file was taken. Without a file nothing changes.
bool load(const FileText &fileText, TaskClock &clock)
{
    if (!fileText)
        return false;
    try {
        takeDataFileLines(splitLines(*fileText), clock);
        return true;
    } catch (const Failure &) {
        // The load ends here; what it took stays.
        return false;
    }
}

// One journal as a run left it: the data file its base names, its bytes, and the state after each record.
struct RecordedJournal
{
    FileText fileText;
    std::string bytes;
    std::vector<State> states;
};

// Keeps the journal's bytes as the disk would get them, with the state of the run right after each record.
class RecordingSink final : public JournalSink
{
public:
    explicit RecordingSink(const TaskClock &ledger)
        : m_ledger(ledger)
    { }

    void begin(const JournalRecord &base) override { beginWith(journalRecordText(base)); }
    void begin(const JournalBaseWithState &base) override
    {
        std::string text;
        appendJournalRecord(text, base);
        beginWith(text);
    }
    void append(const JournalRecord &record) override
    {
        appendJournalRecord(current.bytes, record);
        current.states.push_back(stateOf(m_ledger));
    }

    FileText fileText; // the data file on disk
    RecordedJournal current;
    std::vector<RecordedJournal> finished;

private:
    void beginWith(const std::string &baseText)
    {
        if (!current.bytes.empty())
            finished.push_back(std::move(current));
        current = { fileText, std::string(journalHeading) + baseText, { stateOf(m_ledger) } };
    }

    const TaskClock &m_ledger;
};

class RandomSession : public test::RandomChoices
{
public:
    using RandomChoices::RandomChoices;

    // A data file as a save writes it, as a hand may have edited it, or one that fails to load: none, empty, a
    // single line, an index line that is not a number.
    FileText fileText()
    {
        if (chance(5))
            return std::nullopt;
        if (chance(4))
            return chance(50) ? std::string() : joinLines({ "12/20/26 13:00:00" });
        std::vector<std::string> lines;
        const std::size_t count = pick(10);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string minutes = std::to_string(pick(300));
            lines.push_back(chance(20) ? " " + number() : MakeListItem(number(), "task", minutes, "0.00"));
        }
        lines.push_back(chance(10) ? "x" : std::to_string(static_cast<int>(pick(count + 2)) - 1));
        lines.push_back(chance(20) ? "" : (chance(10) ? "not a stamp" : "12/20/26 13:00:00"));
        return joinLines(lines);
    }
};

// A run of the window over the ledger, recorded through the recorder as the window records it.
class RecordedRun
{
public:
    explicit RecordedRun(unsigned seed)
        : random(seed)
    {
        ledger.list().setObserver(&recorder);
        ledger.setStampObserver(&recorder);
        sink.fileText = random.fileText();
        reload(true);
    }

    // The first load, or "&Reload": a Reload that fails part way leaves lines the file does not give, and the
    // journal's base carries them.
    void reload(bool first = false)
    {
        bool loaded = false;
        {
            const auto quiet = recorder.quiet();
            loaded = load(sink.fileText, ledger);
        }
        if (loaded || first)
            recorder.startAfresh(versionOf(sink.fileText));
        else
            recorder.startAfreshWithState(versionOf(sink.fileText));
        try {
            ledger.applyDayRule();
            if (ledger.list().hasSelection())
                ledger.UpdateTaskTime();
        } catch (const Failure &) { }
    }

    void step()
    {
        TaskList &list = ledger.list();
        const auto anyLine = [&] { return static_cast<std::int64_t>(random.pick(list.count())); };
        try {
            switch (random.pick(14)) {
            case 0:
                addTask(ledger, random.number(), "new");
                break;
            case 1: // the user selects a line
                if (list.count() > 0) {
                    list.select(anyLine());
                    ledger.startSelectedTask();
                    ledger.UpdateTaskTime();
                }
                break;
            case 2: // the minute tick
            case 3:
                clock.advanceSeconds(static_cast<long long>(random.pick(120)));
                if (list.hasSelection())
                    ledger.UpdateTaskTime();
                break;
            case 4:
                renameTask(ledger, random.number(), "renamed");
                break;
            case 5: {
                static const std::vector<std::string> adjustments = { "+15", "-25", "45", "$1F", "0" };
                adjustTask(ledger, adjustments[random.pick(adjustments.size())]);
                break;
            }
            case 6:
                deleteTask(ledger);
                break;
            case 7: { // Reset All, and the task active before starts again
                const int active = list.selection();
                {
                    const auto step = recorder.resettingAll();
                    resetAllTimes(ledger);
                }
                list.select(active);
                if (list.hasSelection()) {
                    ledger.startSelectedTask();
                    ledger.UpdateTaskTime();
                }
                break;
            }
            case 8:
                ledger.stop();
                break;
            case 9: // "&Reload", now and then of a file another program wrote
                if (random.chance(50))
                    sink.fileText = random.fileText();
                reload();
                break;
            case 10: { // "&Save", or a save that fails: either sorts the lines a rename left out of place
                const bool saved = random.chance(70);
                if (saved)
                    sink.fileText = dataFileText(ledger);
                {
                    const auto step = recorder.sorting();
                    list.sortAnew();
                }
                if (saved)
                    recorder.startAfresh(versionOf(sink.fileText));
                break;
            }
            case 11:
                clock.advanceSeconds(static_cast<long long>(random.pick(100000)));
                break;
            default:
                if (list.count() > 0 && random.chance(50)) {
                    list.select(anyLine());
                    ledger.startSelectedTask();
                    ledger.UpdateTaskTime();
                    deleteTask(ledger);
                }
                break;
            }
        } catch (const Failure &) {
            // The handler ends here, keeping what it had changed.
        }
    }

    std::vector<RecordedJournal> journals()
    {
        std::vector<RecordedJournal> all = sink.finished;
        all.push_back(sink.current);
        return all;
    }

    FakeClock clock { FakeClock::at(2026, 12, 20, 9, 0, 0) };
    RegionalSettings settings;
    CaselessCollation collation;
    TaskClock ledger { clock, settings, collation };
    RecordingSink sink { ledger };
    JournalRecorder recorder { sink, ledger };
    RandomSession random;
};

// The replay of the journal's bytes onto a clock that took the data file named by its base.
struct Replayed
{
    JournalFit fit;
    JournalReplay replay;
    State state;
};

Replayed replayed(const RecordedJournal &journal, std::string_view bytes, RecordedRun &run)
{
    TaskClock fresh { run.clock, run.settings, run.collation };
    load(journal.fileText, fresh);
    const JournalContent content = parseJournal(bytes);
    const JournalFit fit = journalFit(content, versionOf(journal.fileText), fresh);
    JournalReplay replay;
    if (fit == JournalFit::Follows)
        replay = replayJournal(content, fresh);
    return { fit, replay, stateOf(fresh) };
}

TEST(JournalReplayTest, RandomSessionsCutAtEveryRecordAndAtTornBytesReplayToTheStateAtTheLastWholeRecord)
{
    std::size_t journalsChecked = 0;
    std::size_t statesTaken = 0; // journals whose base carried a state other than the one the file gives
    for (unsigned seed = 1; seed <= 120; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RecordedRun run(seed);
        for (int i = 0; i < 120; ++i)
            run.step();
        ASSERT_TRUE(run.recorder.isFollowing());

        std::mt19937 tears(seed);
        for (const RecordedJournal &journal : run.journals()) {
            const JournalContent whole = parseJournal(journal.bytes);
            ASSERT_EQ(whole.records.size(), journal.states.size());
            ASSERT_EQ(whole.wholeBytes(), journal.bytes.size());
            // A Reload that fails keeps the lines the run had, which the file alone does not give: the base carries
            // them, and the journal follows the file all the same.
            TaskClock loaded { run.clock, run.settings, run.collation };
            load(journal.fileText, loaded);
            const Replayed replayedWhole = replayed(journal, journal.bytes, run);
            ASSERT_EQ(replayedWhole.fit, JournalFit::Follows);
            EXPECT_EQ(replayedWhole.replay.tookState, stateOf(loaded) != journal.states.front());
            statesTaken += replayedWhole.replay.tookState ? 1 : 0;
            ++journalsChecked;
            // Cut inside the base (in the state it carries, where it carries one): nothing whole, and the state
            // stays as the load left it.
            const std::size_t heading = journalHeading.size();
            for (const std::size_t cut :
                { heading, heading + 1, whole.ends[0] - 1, heading + 1 + tears() % (whole.ends[0] - heading - 1) }) {
                SCOPED_TRACE("cut in the base at byte " + std::to_string(cut));
                const Replayed result = replayed(journal, std::string_view(journal.bytes).substr(0, cut), run);
                EXPECT_EQ(result.fit, JournalFit::NoBase);
                EXPECT_EQ(result.state, stateOf(loaded));
            }
            for (std::size_t k = 0; k < whole.records.size(); ++k) {
                SCOPED_TRACE("cut after record " + std::to_string(k));
                const std::size_t end = whole.ends[k];
                std::vector<std::size_t> cuts { end };
                // Torn in the next record: its first byte, its last, and one between.
                if (k + 1 < whole.records.size()) {
                    const std::size_t next = whole.ends[k + 1];
                    cuts.push_back(end + 1);
                    cuts.push_back(next - 1);
                    cuts.push_back(end + 1 + tears() % (next - end - 1));
                }
                for (const std::size_t cut : cuts) {
                    SCOPED_TRACE("cut at byte " + std::to_string(cut));
                    const Replayed result = replayed(journal, std::string_view(journal.bytes).substr(0, cut), run);
                    ASSERT_EQ(result.fit, JournalFit::Follows);
                    EXPECT_TRUE(result.replay.complete);
                    EXPECT_EQ(result.replay.applied, k);
                    EXPECT_EQ(result.replay.wholeBytes, end);
                    EXPECT_EQ(result.replay.lastWritten, whole.records[k].written);
                    ASSERT_EQ(result.state, journal.states[k]) << describe(result.state) << "\n----\n"
                                                               << describe(journal.states[k]);
                }
            }
        }
    }
    EXPECT_GT(journalsChecked, 120u);
    EXPECT_GT(statesTaken, journalsChecked / 20);
}

TEST(JournalReplayTest, LinesASaveThatFailedMovedIntoPlaceAreMovedThereByTheReplayToo)
{
    RecordedRun run(3);
    run.sink.fileText = joinLines({ MakeListItem("1", "one", "5", "0.08"), MakeListItem("2", "two", "7", "0.12"),
        MakeListItem("3", "three", "9", "0.15"), "0", "" });
    run.reload();
    // The rename leaves the first line out of place; the failed save moves it to its place one line at a time,
    // the file stays as it was, and the journal goes on.
    ASSERT_EQ(renameTask(run.ledger, "4", "four"), CommandOutcome::Done);
    ASSERT_FALSE(run.ledger.list().isInOrder());
    {
        const auto step = run.recorder.sorting();
        run.ledger.list().sortAnew();
    }
    addTask(run.ledger, "25", "added");
    const RecordedJournal journal = run.journals().back();
    const Replayed result = replayed(journal, journal.bytes, run);
    ASSERT_EQ(result.fit, JournalFit::Follows);
    EXPECT_TRUE(result.replay.complete);
    EXPECT_EQ(result.state, stateOf(run.ledger)) << describe(result.state);
    EXPECT_EQ(result.state.selection, 3);
}

TEST(JournalReplayTest, AReloadThatFailedPartWayLeavesAJournalThatCarriesTheLinesTheRunKept)
{
    struct Row
    {
        const char *name;
        FileText failing;
    };
    const std::vector<Row> rows {
        { "no file", std::nullopt },
        { "an empty file", std::string() },
        { "a single line", joinLines({ "12/20/26 13:00:00" }) },
        { "an index line that is not a number", joinLines({ MakeListItem("5", "five", "0", "0.00"), "x", "" }) },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RecordedRun run(5);
        run.sink.fileText = joinLines(
            { MakeListItem("1", "one", "5", "0.08"), MakeListItem("2", "two", "7", "0.12"), "1", "12/20/26 13:00:00" });
        run.reload();
        // A rename leaves a line out of place, and the clock is stopped, when the Reload fails; after it a line is
        // added, the line out of place sorted into place (a save that failed) and another line selected.
        run.ledger.list().select(0);
        ASSERT_EQ(renameTask(run.ledger, "3", "three"), CommandOutcome::Done);
        ASSERT_FALSE(run.ledger.list().isInOrder());
        run.ledger.stop();
        run.sink.fileText = row.failing;
        run.reload();
        const std::vector<std::string> kept = run.ledger.list().lines().toStrings();
        ASSERT_EQ(kept.size(), 2u);
        addTask(run.ledger, "25", "added");
        {
            const auto step = run.recorder.sorting();
            run.ledger.list().sortAnew();
        }
        run.ledger.list().select(1);
        run.ledger.startSelectedTask();
        const RecordedJournal journal = run.journals().back();
        const JournalContent content = parseJournal(journal.bytes);
        const auto &base = std::get<JournalBase>(content.records.front().change);
        ASSERT_TRUE(base.stateText);
        EXPECT_NE(base.stateText->find(kept[0]), std::string_view::npos);

        const Replayed result = replayed(journal, journal.bytes, run);
        ASSERT_EQ(result.fit, JournalFit::Follows);
        EXPECT_TRUE(result.replay.tookState);
        EXPECT_TRUE(result.replay.complete);
        EXPECT_EQ(result.state, stateOf(run.ledger)) << describe(result.state);

        // The file changed since: the journal is not replayed.
        RecordedJournal changed = journal;
        changed.fileText = joinLines({ "-1", "" });
        EXPECT_EQ(replayed(changed, journal.bytes, run).fit, JournalFit::OtherFile);
    }
}

TEST(JournalReplayTest, AByteChangedInARecordEndsTheJournalBeforeThatRecord)
{
    RecordedRun run(7);
    for (int i = 0; i < 60; ++i)
        run.step();
    // The journal of the session with the most records.
    const auto journals = run.journals();
    const RecordedJournal journal = *std::max_element(journals.begin(), journals.end(),
        [](const RecordedJournal &a, const RecordedJournal &b) { return a.states.size() < b.states.size(); });
    const JournalContent whole = parseJournal(journal.bytes);
    ASSERT_GE(whole.records.size(), 3u);
    std::mt19937 random(7);
    for (std::size_t k = 1; k < whole.records.size(); ++k) {
        SCOPED_TRACE("record " + std::to_string(k));
        const std::size_t begin = whole.ends[k - 1];
        std::string damaged = journal.bytes;
        damaged[begin + random() % (whole.ends[k] - begin)] ^= static_cast<char>(1 + random() % 255);
        const Replayed result = replayed(journal, damaged, run);
        ASSERT_EQ(result.fit, JournalFit::Follows);
        EXPECT_EQ(result.replay.applied, k - 1);
        EXPECT_EQ(result.state, journal.states[k - 1]);
    }
}

TEST(JournalReplayTest, AJournalIsReplayedOnlyOntoTheFileAndTheOrderItFollows)
{
    RecordedRun run(11);
    // Without regard to case "a" sorts first, by bytes "B" does.
    run.sink.fileText = joinLines({ MakeListItem("B", "second", "5", "0.08"), MakeListItem("a", "first", "7", "0.12"),
        "0", "12/20/26 13:00:00" });
    run.reload();
    addTask(run.ledger, "c", "added");
    const RecordedJournal journal = run.journals().back();

    // The same file: replayed.
    EXPECT_EQ(replayed(journal, journal.bytes, run).fit, JournalFit::Follows);

    // The file changed since: not replayed.
    RecordedJournal changed = journal;
    *changed.fileText += "\r\n";
    EXPECT_EQ(replayed(changed, journal.bytes, run).fit, JournalFit::OtherFile);

    // The same file under another order (a collation changed since): the indices would name other lines.
    test::ByteCollation bytes;
    TaskClock otherOrder { run.clock, run.settings, bytes };
    load(journal.fileText, otherOrder);
    EXPECT_EQ(journalFit(parseJournal(journal.bytes), versionOf(journal.fileText), otherOrder), JournalFit::OtherState);

    // Nothing whole: no heading, or a base cut short.
    EXPECT_EQ(replayed(journal, "", run).fit, JournalFit::NoBase);
    EXPECT_EQ(replayed(journal, journal.bytes.substr(0, parseJournal(journal.bytes).ends[0] - 1), run).fit,
        JournalFit::NoBase);
}

TEST(JournalReplayTest, ARecordThatDoesNotApplyEndsTheReplayWithTheStateBeforeIt)
{
    FakeClock clock;
    RegionalSettings settings;
    CaselessCollation collation;
    TaskClock ledger { clock, settings, collation };
    const std::string fileText = joinLines({ MakeListItem("1", "one", "5", "0.08"), "0", "" });
    load(fileText, ledger);
    DiskVersion onDisk;
    onDisk.note(fileText);
    const State before = stateOf(ledger);

    struct Row
    {
        const char *name;
        JournalChange change;
    };
    const std::vector<Row> rows {
        { "removed beyond the list", JournalRemoved { 1 } },
        { "replaced before the list", JournalReplaced { -1, "x" } },
        { "selected beyond the list", JournalSelected { 5 } },
        // A line whose sorted place is not where the record says: the list is not the run's.
        { "added elsewhere than its place", JournalAdded { 0, MakeListItem("9", "nine", "0", "0.00") } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TaskClock fresh { clock, settings, collation };
        load(fileText, fresh);
        std::string bytes(journalHeading);
        appendJournalRecord(bytes, { 1, journalBase(onDisk, fresh) });
        appendJournalRecord(bytes, { 2, JournalStamped { "12/20/26 14:05:09" } });
        appendJournalRecord(bytes, { 3, row.change });
        appendJournalRecord(bytes, { 4, JournalSelected { -1 } });
        const JournalContent content = parseJournal(bytes);
        ASSERT_EQ(journalFit(content, onDisk, fresh), JournalFit::Follows);
        const JournalReplay replay = replayJournal(content, fresh);
        EXPECT_FALSE(replay.complete);
        EXPECT_EQ(replay.applied, 1u);
        EXPECT_EQ(replay.lastWritten, 2);
        EXPECT_EQ(replay.wholeBytes, content.ends[1]);
        State expected = before;
        expected.stamp = "12/20/26 14:05:09";
        EXPECT_EQ(stateOf(fresh), expected);
    }
}

} // namespace
} // namespace ledora::storage
