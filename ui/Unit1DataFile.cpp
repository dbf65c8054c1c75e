// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's data file: the load (Reload and the first load), the save (Save and the end of the
// run), and what either keeps aside so that nothing is lost: a file that failed to load, a version that
// another program wrote, the state of a run whose save at its end failed.
#include "Unit1.h"

#include "ErrorBox.h"
#include "LocalText.h"

#include "ledger/Failure.h"
#include "ledger/StampText.h"
#include "storage/DataFile.h"
#include "storage/JournalReplay.h"
#include "storage/KeptFiles.h"
#include "storage/TextFile.h"

#include <QScopeGuard>
#include <QTimer>

#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace ledora::ui {
namespace {

std::string shownPath(const std::filesystem::path &path)
{
    return storage::pathText(std::filesystem::absolute(path));
}

// A save's text that, once every piece of it has gone by and before the save puts it in place, tells what it
// wrote: the version's print, for the journal to note that the file holds everything up to here.
class NotedText final : public storage::TextPieces
{
public:
    NotedText(const storage::DiskVersion::FingerprintedText &text, std::function<void(const std::string &print)> whole)
        : m_text(text)
        , m_whole(std::move(whole))
    { }
    bool writeTo(const std::function<bool(std::string_view)> &put) const override
    {
        if (!m_text.writeTo(put))
            return false;
        storage::DiskVersion written;
        written.note(m_text);
        m_whole(written.print());
        return true;
    }

private:
    const storage::DiskVersion::FingerprintedText &m_text;
    std::function<void(const std::string &print)> m_whole;
};

} // namespace

void TMainForm::FormDestroy()
{
    m_ending = true;
    try {
        Action11Execute();
        m_savedAtEnd = true;
    } catch (const std::exception &failure) {
        // A failed save at the end of a run must not lose the run, whatever failed (the program's own failure,
        // or memory that ran out).
        std::string message = ErrorBox::withFullStop(failure.what());
        std::optional<std::filesystem::path> rescued;
        try {
            rescued = storage::saveRescueFile(m_ledger, m_services.rescueFolders, m_services.fileSystem);
        } catch (const std::exception &) {
            // Then no other file keeps them either.
        }
        // The rescue file holds the run, and the next start reads lddata.txt as it stands; where no file holds
        // it, the journal keeps the run's changes for the next start, beside the file this save did not replace.
        keepJournalUnless(rescued.has_value());
        if (rescued) {
            message += "\n\nThe tasks of this run are kept in " + shownPath(*rescued)
                + ". To use them, put that file in place of lddata.txt while Quendral Ledora is not running: it "
                  "holds every task of this run, and what lddata.txt holds now (the last save, or a version that "
                  "another program wrote) is then replaced";
        } else {
            message += "\n\nThe tasks of this run could not be kept in any other file either";
        }
        ErrorBox::show(message);
    }
}

void TMainForm::saveWithoutDisplay() noexcept
{
    try {
        writeDataFile();
        if (m_journalWriter)
            m_journalWriter->remove(m_services.fileSystem);
    } catch (const std::exception &) {
        bool rescued = false;
        try {
            rescued = storage::saveRescueFile(m_ledger, m_services.rescueFolders, m_services.fileSystem).has_value();
        } catch (const std::exception &) {
            // Nothing is left to try and no one to tell.
        }
        keepJournalUnless(rescued);
    }
}

void TMainForm::freeTasksAlongside()
{
    // Fewer lines cost less to free than the thread costs to start: the end of the process frees them.
    constexpr std::size_t freedAlongsideFrom = 256 * 1024;
    if (!m_savedAtEnd || m_ledger.list().count() < freedAlongsideFrom)
        return;
    const auto quiet = m_recorder.quiet();
    m_tasksGivenUp = true;
    auto lines = std::make_unique<TextLines>(m_ledger.list().giveUpLines());
    try {
        std::thread([lines = std::move(lines)]() mutable { lines.reset(); }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the lines go here, when the attempt lets go of them.
    }
}

void TMainForm::Action10Execute()
{
    Timer1->stop();
    const auto restart = qScopeGuard([this] { Timer1->start(); });
    // What killed saves of earlier runs left beside the data file goes before the first load; this run holds the
    // data file's lock from before it, so no other copy's save is under way.
    const bool firstLoad = !std::exchange(m_leftoversRemoved, true);
    if (firstLoad)
        storage::removeLeftoverNewFiles(storage::dataFileName, m_services.fileSystem);
    // The file is read once, for its lines and for what it held: a save finds out by the latter whether
    // another program has changed the file since. The first load takes what the start read ahead, if it did.
    // Whatever way the read or the taking of the lines fails (memory that runs out among them), the load has
    // failed: the file was not loaded whole, and is kept before anything replaces it.
    storage::DiskVersion onDisk;
    bool loaded = false;
    bool restored = false;
    std::optional<Failure> failure;
    std::string loadedPrint;
    {
        // Whatever the load's outcome, the journal then follows the state it left, before the day rule.
        const auto followed = qScopeGuard([&] { restored = followLoad(firstLoad, onDisk, loaded, loadedPrint); });
        const auto quiet = m_recorder.quiet();
        try {
            storage::DataFileContent content;
            if (const auto readAhead = std::exchange(m_services.readAhead, nullptr))
                content = readAhead();
            else
                content = storage::readDataFile(storage::dataFileName, m_services.fileSystem, m_services.collation);
            onDisk = content.onDisk;
            m_diskVersion = onDisk;
            // The print the read made of the state is that of the state taken, where the clock took the stamp and
            // the selection it was made with (the lines are those the list takes).
            std::string printRead = std::move(content.statePrint);
            const std::string stampRead = content.stamp.value_or(std::string());
            const std::int64_t selectionRead = content.lines.selection();
            storage::takeDataFile(std::move(content), m_ledger);
            m_dataFileUnloaded = false;
            loaded = true;
            if (m_ledger.stamp() == stampRead && m_ledger.list().selection() == selectionRead)
                loadedPrint = std::move(printRead);
        } catch (const std::bad_alloc &) {
            failure = failedLoad(storage::tooLargeToLoad(storage::dataFileName), onDisk);
        } catch (const Failure &failed) {
            failure = failedLoad(failed, onDisk);
        } catch (const std::exception &failed) {
            failure = failedLoad(Failure(failed.what()), onDisk);
        }
    }
    const auto dayRule = [this] {
        UpdateStatusbar();
        m_ledger.applyDayRule();
        UpdateAll();
    };
    if (!failure) {
        dayRule();
        return;
    }
    // A load that failed ends where it failed, unless the journal of a run that did not end put that run's state
    // in place: the day rule then applies to it as after a load, and the load's failure is passed on after it.
    if (restored) {
        try {
            dayRule();
        } catch (const std::exception &) {
            // The load's failure is the one told; a stamp that does not read fails again at the next minute tick.
        }
    }
    throw *failure;
}

bool TMainForm::followLoad(
    bool firstLoad, const storage::DiskVersion &onDisk, bool loaded, const std::string &loadedPrint) noexcept
{
    try {
        if (firstLoad && m_journal)
            return takeEarlierJournal(onDisk, loaded, loadedPrint);
        if (loaded || firstLoad)
            m_recorder.startAfresh(onDisk, loadedPrint);
        else
            // A Reload that failed part way kept lines of the run that no file holds: the journal carries them.
            m_recorder.startAfreshWithState(onDisk);
    } catch (const std::exception &) {
        // A journal that could not be read or kept aside stays where it is, for the next start; this run goes on
        // without one.
        if (m_journalWriter)
            m_journalWriter->close();
    }
    return false;
}

bool TMainForm::takeEarlierJournal(const storage::DiskVersion &onDisk, bool loaded, const std::string &loadedPrint)
{
    const std::filesystem::path &path = m_journal->path();
    const std::string bytes = storage::readJournal(path, m_services.fileSystem).value_or(std::string());
    // The content views the state a base carries in the bytes.
    const storage::JournalContent content = storage::parseJournal(bytes);
    switch (storage::journalFit(content, onDisk, m_ledger, loadedPrint)) {
    case storage::JournalFit::Follows: {
        storage::JournalReplay replay;
        {
            const auto quiet = m_recorder.quiet();
            replay = storage::replayJournal(content, m_ledger);
        }
        // A base whose state does not read is kept aside with the journal, as one of another version is.
        if (replay.wholeBytes == 0) {
            m_keptAtStart.push_back({ storage::keepUnmatchedJournal(path, bytes, m_services.fileSystem),
                storage::KeptKind::UnmatchedJournal });
            break;
        }
        if (replay.tookState)
            keepFileNotShown(onDisk, loaded);
        // The records after one that did not apply are kept aside; the journal goes on from those that did.
        if (!replay.complete)
            m_keptAtStart.push_back(
                { storage::keepJournalCopy(path, bytes, m_services.fileSystem), storage::KeptKind::UnmatchedJournal });
        m_journalWriter->resume(replay.wholeBytes);
        if (replay.applied > 0 || replay.tookState) {
            const std::string moment = formatStamp(m_services.clock.toLocal(replay.lastWritten), m_services.settings);
            m_journalNotice = fromLocal8Bit("The last run of Quendral Ledora did not end as it should. The changes "
                                            "it made to the tasks until "
                + moment + " are restored.");
            return true;
        }
        return false;
    }
    case storage::JournalFit::OtherFile:
    case storage::JournalFit::OtherState:
        // A journal of another version of the file is kept aside where it holds any change, or a state of its own.
        if (content.records.size() > 1 || std::get<storage::JournalBase>(content.records.front().change).stateText)
            m_keptAtStart.push_back({ storage::keepUnmatchedJournal(path, bytes, m_services.fileSystem),
                storage::KeptKind::UnmatchedJournal });
        break;
    case storage::JournalFit::Saved:
    case storage::JournalFit::NoBase:
        break;
    }
    m_recorder.startAfresh(onDisk, loadedPrint);
    return false;
}

void TMainForm::keepFileNotShown(const storage::DiskVersion &onDisk, bool loaded)
{
    // A file that failed to load is kept already, or is kept by the next save before it replaces the file. One
    // that loaded now (memory that ran out in the last run, say) is not what the window shows either: it is kept
    // before anything replaces it, as one that failed to load, and named with the files kept at the start.
    if (!loaded)
        return;
    m_dataFileUnloaded = m_services.fileSystem.exists(storage::dataFileName);
    if (const auto kept = keepUnloadedDataFile(onDisk))
        m_keptAtStart.push_back({ *kept, storage::KeptKind::Unread });
}

void TMainForm::keepJournalUnless(bool rescued) noexcept
{
    if (!m_journalWriter)
        return;
    try {
        if (rescued)
            m_journalWriter->remove(m_services.fileSystem);
        else
            handOverJournal();
    } catch (const std::exception &) {
        // A journal that could not be removed holds what the rescue file holds; the next start names it.
    }
}

bool TMainForm::handOverJournal()
{
    return m_journalWriter && m_journalWriter->handOverAndWait();
}

Failure TMainForm::failedLoad(const Failure &failure, const storage::DiskVersion &onDisk)
{
    // What this run knows of the file on disk is what the load read of it, or nothing where the read itself failed.
    m_diskVersion = onDisk;
    m_dataFileUnloaded = m_services.fileSystem.exists(storage::dataFileName);
    const auto kept = keepUnloadedDataFile(onDisk);
    if (!kept)
        return failure;
    return Failure(ErrorBox::withFullStop(failure.what()) + "\n\nWhat lddata.txt held is kept in " + shownPath(*kept)
        + ", since the next save replaces lddata.txt");
}

void TMainForm::Action11Execute()
{
    {
        Timer1->stop();
        // Also after a failed write: a line that a rename left out of place goes back to its
        // sorted place, and the selection follows it; at the end of a run no one sees the list again.
        const auto restore = qScopeGuard([this] {
            if (!m_ending) {
                const auto sorting = m_recorder.sorting();
                m_ledger.list().sortAnew();
            }
            Timer1->start();
        });
        writeDataFile();
    }
    // The journal begins anew for the version just written; the end of the run leaves it nothing to keep.
    if (m_journalWriter && m_ending)
        m_journalWriter->remove(m_services.fileSystem);
    else
        m_recorder.startAfresh(m_diskVersion);
    // The version another program had written is named once, after the save that replaced it and with the
    // clock running again; at the end of a run, with no window left, the file is kept without a word (the
    // next start names it).
    if (m_keptUntold && !m_ending) {
        const std::filesystem::path kept = *std::exchange(m_keptUntold, std::nullopt);
        MessageBox(fromLocal8Bit("lddata.txt had been changed by another program since Quendral Ledora last read or "
                                 "saved it. That version is kept in "
            + shownPath(kept) + "; lddata.txt now holds the tasks shown here."));
    }
}

std::optional<std::filesystem::path> TMainForm::keepUnloadedDataFile(const storage::DiskVersion &onDisk)
{
    if (!m_dataFileUnloaded)
        return std::nullopt;
    // The same file failing to load again is already kept.
    if (m_unreadKept && !m_unreadVersion.differs(onDisk) && m_services.fileSystem.exists(*m_unreadKept)) {
        m_dataFileUnloaded = false;
        return m_unreadKept;
    }
    try {
        const auto kept = storage::keepUnloadedFile(storage::dataFileName, m_services.fileSystem);
        m_dataFileUnloaded = false;
        if (kept) {
            m_unreadKept = kept;
            m_unreadVersion = onDisk;
        }
        return kept;
    } catch (const Failure &) {
        // Not kept: the save then will not replace the file either.
        return std::nullopt;
    }
}

void TMainForm::writeDataFile()
{
    // The lines given up after the save at the end are all in the data file: a save after that (the display lost
    // at the last moment) has nothing to add, and the empty list left must never take their place.
    if (m_tasksGivenUp)
        return;
    if (m_dataFileUnloaded) {
        storage::keepUnloadedFile(storage::dataFileName, m_services.fileSystem);
        m_dataFileUnloaded = false;
    }
    const storage::DataFileText text(m_ledger);
    // The save at the end of a run without a journal is compared with nothing afterwards: it takes no print of
    // what it writes. Either way the version on disk is compared with the one this run knows while the new file
    // is written, and a version another program wrote is kept before the new file takes its place.
    const bool journaled = m_journalWriter && m_journalWriter->isTaking();
    if (m_ending && !journaled) {
        storage::writeDataFileKeepingChanged(
            storage::dataFileName, text, m_diskVersion, m_services.fileSystem, m_keptUntold);
        return;
    }
    const storage::DiskVersion::FingerprintedText printed(text);
    if (journaled) {
        // Before the new version is put in place, the journal notes it on the disk: a start after a run that
        // ended right after the save then finds the file holding everything the journal says. The note goes to
        // the disk while the new file does, and is waited for before the new file takes the old one's place;
        // where the file is written over in place, which comes after that step, it is waited for before that.
        bool replacing = false;
        const NotedText noted(printed, [this, &replacing](const std::string &print) {
            m_journalWriter->append({ m_services.clock.now(), storage::JournalSaving { print } });
            if (replacing)
                m_journalWriter->handOverAndWait();
            else
                m_journalWriter->handOver();
        });
        storage::writeDataFileKeepingChanged(
            storage::dataFileName, noted, m_diskVersion, m_services.fileSystem, m_keptUntold, [this, &replacing] {
                replacing = true;
                m_journalWriter->handOverAndWait();
            });
    } else {
        storage::writeDataFileKeepingChanged(
            storage::dataFileName, printed, m_diskVersion, m_services.fileSystem, m_keptUntold);
    }
    m_diskVersion.note(printed);
}

} // namespace ledora::ui
