// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's journal: what a run records beside the data file, what the next start does with the
// journal of a run that did not end, and that the data file itself is written exactly when it was before.
#include "MainFormFixture.h"

#include "ledger/Failure.h"
#include "ledger/TaskLine.h"
#include "storage/DiskVersion.h"
#include "storage/Journal.h"
#include "storage/JournalRecord.h"
#include "support/NamedRow.h"

#include <QLineEdit>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <variant>

namespace ledora::test {
namespace {

namespace fs = std::filesystem;

std::string line(const char *number, const char *description, const char *minutes, const char *hours)
{
    return MakeListItem(number, description, minutes, hours);
}

const std::string savedFile
    = line("1", "first", "10", "0.17") + "\r\n" + line("2", "second", "20", "0.33") + "\r\n0\r\n12/20/26 14:00:00\r\n";

// A disk that refuses every journal: the folder takes no new file.
class RefusingJournalDisk final : public storage::JournalDisk
{
public:
    std::unique_ptr<File> open(const fs::path &, std::uintmax_t, const fs::path &) override { return nullptr; }
};

// The real disk, keeping the journal's bytes as they stood after each sync: what a power cut at that moment
// leaves.
class SyncedJournals final : public storage::JournalDisk
{
public:
    std::unique_ptr<File> open(const fs::path &path, std::uintmax_t keep, const fs::path &permissionsOf) override
    {
        auto file = storage::realJournalDisk().open(path, keep, permissionsOf);
        if (!file)
            return nullptr;
        return std::make_unique<Synced>(std::move(file), path, *this);
    }
    std::vector<std::string> taken() const
    {
        const std::lock_guard lock(m_mutex);
        return m_taken;
    }

private:
    class Synced final : public File
    {
    public:
        Synced(std::unique_ptr<File> file, fs::path path, SyncedJournals &disk)
            : m_file(std::move(file))
            , m_path(std::move(path))
            , m_disk(disk)
        { }
        bool write(std::string_view bytes) override { return m_file->write(bytes); }
        bool sync() override
        {
            if (!m_file->sync())
                return false;
            const std::lock_guard lock(m_disk.m_mutex);
            m_disk.m_taken.push_back(TempDir::read(m_path));
            return true;
        }

    private:
        std::unique_ptr<File> m_file;
        fs::path m_path;
        SyncedJournals &m_disk;
    };

    mutable std::mutex m_mutex;
    std::vector<std::string> m_taken;
};

class JournalWiringTest : public MainFormTest
{
protected:
    JournalWiringTest() { journalDisk = &storage::realJournalDisk(); }
    // The window goes before the disks it writes its journal to.
    ~JournalWiringTest() override { form.reset(); }

    SyncedJournals synced;
    RefusingJournalDisk refusing;

    fs::path journalPath() const { return dir / "lddata.txt.journal"; }
    std::string journal() const { return TempDir::read(journalPath()); }
    std::size_t journalRecords() const { return storage::parseJournal(journal()).records.size(); }

    void add(ui::TMainForm &window, const char *number, const char *description)
    {
        window.editAddTask->setText(QString::fromLatin1(number));
        window.editAddDesc->setText(QString::fromLatin1(description));
        window.Action3Execute();
    }

    // A day's commands: a task added, the second one selected, renamed and ticked for two minutes.
    void work(ui::TMainForm &window)
    {
        add(window, "3", "third");
        window.ledger().list().select(1);
        window.ListBox1Click();
        window.editRenameTask->setText(QStringLiteral("2"));
        window.editRenameDesc->setText(QStringLiteral("renamed"));
        window.btnTBRenameClick();
        clock.advanceSeconds(120);
        window.Timer2Timer();
    }

    struct Files
    {
        std::optional<std::string> data; // none: no data file
        std::string journal;
    };
    // The files as a run that is killed now leaves them, once its records are on the disk.
    Files killedNow(ui::TMainForm &window)
    {
        EXPECT_TRUE(window.handOverJournal());
        return { fs::exists(dir / "lddata.txt") ? std::optional(dataFile()) : std::nullopt, journal() };
    }
    // The window ends (its end saves and removes the journal); the files are then put back as the killed run
    // left them.
    void restore(const Files &files)
    {
        destroy();
        if (files.data)
            writeDataFile(*files.data);
        else
            fs::remove(dir / "lddata.txt");
        TempDir::write(journalPath(), files.journal);
    }

    // The files beside the data file whose names begin with `name`, and their bytes.
    std::vector<std::string> keptAs(const std::string &name) const
    {
        std::vector<std::string> kept;
        for (const auto &entry : fs::directory_iterator(dir.path())) {
            if (entry.path().filename().string().starts_with(name))
                kept.push_back(TempDir::read(entry.path()));
        }
        return kept;
    }
};

TEST_F(JournalWiringTest, TheNextStartRestoresARunThatDidNotEndAndTheEndThenSavesIt)
{
    writeDataFile(savedFile);
    auto &window = create();
    work(window);
    const auto lines = window.ledger().list().lines().toStrings();
    const int selection = window.ledger().list().selection();
    const std::string stamp = window.ledger().stamp();
    const std::int64_t accrued = window.ledger().list().GetAccrued(selection);
    const Files killed = killedNow(window);
    // Nothing but a save writes the data file.
    EXPECT_EQ(killed.data, savedFile);
    restore(killed);

    clock.advanceSeconds(600);
    auto &next = create();
    EXPECT_EQ(next.ledger().list().lines().toStrings().size(), lines.size());
    EXPECT_EQ(next.ledger().list().selection(), selection);
    // The day rule credits the ten minutes since the restored stamp.
    EXPECT_NE(next.ledger().stamp(), stamp);
    EXPECT_EQ(next.ledger().list().GetAccrued(selection), accrued + 10);
    EXPECT_EQ(next.journalNotice(),
        "The last run of Quendral Ledora did not end as it should. The changes it made to the tasks until 12/20/26 "
        "14:07:09 are restored.");
    EXPECT_TRUE(next.keptAtStart().empty());
    EXPECT_EQ(dataFile(), savedFile);

    const auto restored = next.ledger().list().lines().toStrings();
    destroy();
    EXPECT_NE(dataFile().find(restored[1]), std::string::npos);
    EXPECT_NE(dataFile().find(line("3", "third", "0", "0.00")), std::string::npos);
    EXPECT_FALSE(fs::exists(journalPath()));
}

TEST_F(JournalWiringTest, EveryCommandOfTheWindowIsRestoredAsTheRunLeftIt)
{
    writeDataFile(savedFile);
    auto &window = create();
    work(window);
    window.editAdjust->setText(QStringLiteral("+45"));
    window.btnTBAdjustClick();
    window.btnTBResetClick();
    add(window, "0", "zeroth");
    window.ledger().list().select(2);
    window.ListBox1Click();
    window.btnTBDeleteClick();
    add(window, "4", "fourth");
    window.ledger().list().select(0);
    window.ListBox1Click();
    clock.advanceSeconds(61);
    window.Timer2Timer();
    const auto lines = window.ledger().list().lines().toStrings();
    const int selection = window.ledger().list().selection();
    const std::string stamp = window.ledger().stamp();
    restore(killedNow(window));

    auto &next = create();
    EXPECT_EQ(next.ledger().list().lines().toStrings(), lines);
    EXPECT_EQ(next.ledger().list().selection(), selection);
    EXPECT_EQ(next.ledger().stamp(), stamp);
    EXPECT_FALSE(next.journalNotice().isEmpty());
}

TEST_F(JournalWiringTest, AJournalOfAnotherVersionIsKeptAsideAndTheFileIsReadAsItStands)
{
    writeDataFile(savedFile);
    auto &window = create();
    work(window);
    Files killed = killedNow(window);
    restore(killed);
    // A hand changed the file while no copy ran.
    const std::string edited = line("9", "by hand", "5", "0.08") + "\r\n-1\r\n\r\n";
    writeDataFile(edited);

    auto &next = create();
    EXPECT_EQ(next.ledger().list().lines().toStrings(), std::vector<std::string> { line("9", "by hand", "5", "0.08") });
    EXPECT_TRUE(next.journalNotice().isEmpty());
    ASSERT_EQ(next.keptAtStart().size(), 1u);
    EXPECT_EQ(next.keptAtStart()[0].kind, storage::KeptKind::UnmatchedJournal);
    EXPECT_TRUE(fs::equivalent(next.keptAtStart()[0].path, dir / "lddata.txt.journal.unmatched"));
    EXPECT_EQ(TempDir::read(dir / "lddata.txt.journal.unmatched"), killed.journal);
    // The journal begins anew for the file as it stands.
    EXPECT_EQ(journalRecords(), 1u);
    EXPECT_EQ(dataFile(), edited);
}

TEST_F(JournalWiringTest, ARunKilledRightAfterASaveStartsFromTheSavedFileWithoutANotice)
{
    journalDisk = &synced;
    writeDataFile(savedFile);
    auto &window = create();
    work(window);
    window.Action11Execute();
    const std::string saved = dataFile();
    ASSERT_NE(saved, savedFile);
    // The save noted the version it put in place before it did, then the journal began anew for it: a run
    // killed between the two leaves the journal that names the earlier file and ends in that note.
    const auto journals = synced.taken();
    const auto noted = std::find_if(journals.rbegin(), journals.rend(), [](const std::string &bytes) {
        const auto content = storage::parseJournal(bytes);
        return content.records.size() > 1
            && std::holds_alternative<storage::JournalSaving>(content.records.back().change);
    });
    ASSERT_NE(noted, journals.rend());
    EXPECT_EQ(storage::parseJournal(journal()).records.size(), 1u);
    restore({ saved, *noted });

    auto &next = create();
    EXPECT_TRUE(next.journalNotice().isEmpty());
    EXPECT_TRUE(next.keptAtStart().empty());
    EXPECT_FALSE(fs::exists(dir / "lddata.txt.journal.unmatched"));
    EXPECT_EQ(storage::parseJournal(journal()).records.size(), 1u);
}

// The save's note of the version it writes reaches the disk beside the new file, and is there before that version
// takes the old one's place, whether a new file is put in place or the folder takes none and the file is written
// over in place.
TEST_F(JournalWiringTest, ASavesNoteIsOnTheDiskBeforeTheOldContentGoes)
{
    for (const bool inPlace : { false, true }) {
        SCOPED_TRACE(inPlace ? "written over in place" : "a new file put in place");
        journalDisk = &synced;
        // Written over in place, the file is first larger than what the save writes (its text ends at the NUL), so
        // that the room the save asks for is there already: wine gives no room beyond a file's end.
        writeDataFile(inPlace ? savedFile + std::string(4096, '\0') : savedFile);
        // The working directory, named relatively.
        fileSystem.refusedFolder = inPlace ? std::optional<fs::path>(fs::path()) : std::nullopt;
        auto &window = create();
        work(window);
        std::optional<std::string> onDisk;
        fileSystem.replacing = [&] {
            const auto journals = synced.taken();
            onDisk = journals.empty() ? std::string() : journals.back();
        };
        window.Action11Execute();
        fileSystem.replacing = nullptr;

        ASSERT_TRUE(onDisk.has_value());
        const auto content = storage::parseJournal(*onDisk);
        ASSERT_FALSE(content.records.empty());
        const auto *saving = std::get_if<storage::JournalSaving>(&content.records.back().change);
        ASSERT_NE(saving, nullptr);
        storage::DiskVersion written;
        written.noteOnDisk(dir / "lddata.txt", storage::realFileSystem());
        EXPECT_EQ(saving->file, written.print());
        EXPECT_EQ(dataFile().find(savedFile), std::string::npos);
        destroy();
        fileSystem.refusedFolder.reset();
    }
}

TEST_F(JournalWiringTest, ReloadDropsTheChangesSinceTheSaveAndBeginsTheJournalAnew)
{
    writeDataFile(savedFile);
    auto &window = create();
    work(window);
    ASSERT_TRUE(window.handOverJournal());
    ASSERT_GT(journalRecords(), 1u);
    window.Action10Execute();
    ASSERT_TRUE(window.handOverJournal());
    const auto content = storage::parseJournal(journal());
    // The base, then the day rule's credit to the task the file names.
    ASSERT_GE(content.records.size(), 1u);
    EXPECT_TRUE(content.hasBase());
    EXPECT_EQ(window.ledger().list().count(), 2u);
    const Files killed { dataFile(), journal() };
    restore(killed);
    auto &next = create();
    EXPECT_EQ(next.ledger().list().count(), 2u);
}

// A Reload of a file that fails part way keeps the run's lines, which no file holds.
struct FailedReloadCase : NamedRow
{
    std::optional<std::string> file; // none: no file
};

class FailedReloadTest : public JournalWiringTest, public testing::WithParamInterface<FailedReloadCase>
{
};

TEST_P(FailedReloadTest, TheNextStartRestoresTheLinesTheRunKeptWithTheChangesAfterTheReload)
{
    const std::optional<std::string> &failing = GetParam().file;
    writeDataFile(savedFile);
    auto &window = create();
    work(window);
    if (failing)
        writeDataFile(*failing);
    else
        fs::remove(dir / "lddata.txt");
    EXPECT_THROW(window.Action10Execute(), Failure);
    ASSERT_EQ(window.ledger().list().count(), 3u);
    add(window, "4", "fourth");
    window.ledger().list().select(0);
    window.ListBox1Click();
    clock.advanceSeconds(120);
    window.Timer2Timer();
    const auto lines = window.ledger().list().lines().toStrings();
    const int selection = window.ledger().list().selection();
    const std::int64_t accrued = window.ledger().list().GetAccrued(selection);
    const Files killed = killedNow(window);
    EXPECT_EQ(killed.data, failing);
    restore(killed);

    clock.advanceSeconds(600);
    dialogs.errors.clear();
    auto &next = create();
    // The start's load fails as the Reload did, and says so; the run's state takes the place of what it left.
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(next.ledger().list().lines().toStrings().size(), lines.size());
    EXPECT_EQ(next.ledger().list().item(1), lines[1]);
    EXPECT_EQ(next.ledger().list().item(3), lines[3]);
    EXPECT_EQ(next.ledger().list().selection(), selection);
    // The day rule credits the ten minutes since, as after a load.
    EXPECT_EQ(next.ledger().list().GetAccrued(selection), accrued + 10);
    EXPECT_EQ(next.journalNotice(),
        "The last run of Quendral Ledora did not end as it should. The changes it made to the tasks until 12/20/26 "
        "14:09:09 are restored.");
    EXPECT_TRUE(next.keptAtStart().empty());
    EXPECT_EQ(killedNow(next).data, failing);

    // The end saves the run; the file that failed to load is kept beside it first.
    const auto restored = next.ledger().list().lines().toStrings();
    destroy();
    for (const std::string &restoredLine : restored)
        EXPECT_NE(dataFile().find(restoredLine), std::string::npos) << restoredLine;
    if (failing && !failing->empty()) {
        const auto kept = keptAs("lddata.txt.unread");
        EXPECT_NE(std::find(kept.begin(), kept.end(), *failing), kept.end());
    }
    EXPECT_FALSE(fs::exists(journalPath()));
    EXPECT_TRUE(keptAs("lddata.txt.journal.unmatched").empty());
}

INSTANTIATE_TEST_SUITE_P(FailingFiles, FailedReloadTest,
    testing::Values(FailedReloadCase { { "NoFile" }, std::nullopt }, FailedReloadCase { { "Empty" }, "" },
        FailedReloadCase { { "OneLine" }, "12/20/26 14:06:00\r\n" },
        FailedReloadCase { { "IndexNotANumber" }, line("7", "seven", "1", "0.02") + "\r\nx\r\n\r\n" }),
    rowName);

TEST_F(JournalWiringTest, AJournalOfAFailedReloadIsKeptAsideWhereTheFileWasChangedSince)
{
    writeDataFile(savedFile);
    auto &window = create();
    work(window);
    writeDataFile("12/20/26 14:06:00\r\n");
    EXPECT_THROW(window.Action10Execute(), Failure);
    const Files killed = killedNow(window);
    restore(killed);
    // A hand put the file right while no copy ran.
    const std::string edited = line("9", "by hand", "5", "0.08") + "\r\n-1\r\n\r\n";
    writeDataFile(edited);

    auto &next = create();
    EXPECT_EQ(next.ledger().list().lines().toStrings(), std::vector<std::string> { line("9", "by hand", "5", "0.08") });
    EXPECT_TRUE(next.journalNotice().isEmpty());
    ASSERT_EQ(next.keptAtStart().size(), 1u);
    EXPECT_EQ(next.keptAtStart()[0].kind, storage::KeptKind::UnmatchedJournal);
    EXPECT_EQ(TempDir::read(next.keptAtStart()[0].path), killed.journal);
    // The kept journal holds the run's lines, though nothing was recorded after the Reload.
    EXPECT_NE(killed.journal.find(line("3", "third", "0", "0.00")), std::string::npos);
    EXPECT_EQ(journalRecords(), 1u);
    EXPECT_EQ(dataFile(), edited);
}

TEST_F(JournalWiringTest, AFileThatLoadsAtTheStartWhereTheReloadFailedOnItIsKeptBeforeTheRestoredRunReplacesIt)
{
    writeDataFile(savedFile);
    auto &window = create();
    work(window);
    const std::string failing = line("7", "seven", "1", "0.02") + "\r\nx\r\n\r\n";
    writeDataFile(failing);
    EXPECT_THROW(window.Action10Execute(), Failure);
    const auto lines = window.ledger().list().lines().toStrings();
    restore(killedNow(window));
    fs::remove(dir / "lddata.txt.unread");

    // The start takes the same bytes whole (memory ran out at the Reload, say).
    auto &next = create([this, failing] {
        storage::DataFileContent content;
        content.onDisk.note(failing);
        content.stamp = "";
        content.lines = TaskList::inOrder({ line("7", "seven", "1", "0.02") }, -1, collation);
        return content;
    });
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(next.ledger().list().lines().toStrings(), lines);
    EXPECT_FALSE(next.journalNotice().isEmpty());
    ASSERT_EQ(next.keptAtStart().size(), 1u);
    EXPECT_EQ(next.keptAtStart()[0].kind, storage::KeptKind::Unread);
    EXPECT_EQ(TempDir::read(next.keptAtStart()[0].path), failing);
    destroy();
    EXPECT_EQ(keptAs("lddata.txt.unread"), std::vector<std::string> { failing }) << "kept once";
    EXPECT_NE(dataFile().find(line("3", "third", "0", "0.00")), std::string::npos);
}

// A first run, with no data file yet: the next start, without one either, restores it, and the day rule applies
// to what it restored although the load failed.
TEST_F(JournalWiringTest, ARunThatStartedWithoutAFileIsRestoredByAStartWithoutOneWithTheTimeSince)
{
    auto &window = create();
    ASSERT_EQ(dialogs.errors.size(), 1);
    add(window, "1", "first");
    window.ledger().list().select(0);
    window.ListBox1Click();
    clock.advanceSeconds(120);
    window.Timer2Timer();
    const std::int64_t accrued = window.ledger().list().GetAccrued(0);
    const Files killed = killedNow(window);
    ASSERT_FALSE(killed.data);
    restore(killed);

    clock.advanceSeconds(600);
    auto &next = create();
    EXPECT_EQ(dialogs.errors.size(), 2) << "the load's failure is told";
    ASSERT_EQ(next.ledger().list().count(), 1u);
    EXPECT_EQ(next.ledger().list().selection(), 0);
    EXPECT_EQ(next.ledger().list().GetAccrued(0), accrued + 10);
    EXPECT_EQ(panel(3).trimmed(), QString::fromStdString(line("1", "first", "0", "0.00").substr(0, 38)).trimmed());
    EXPECT_FALSE(next.journalNotice().isEmpty());
}

TEST_F(JournalWiringTest, AFolderThatTakesNoJournalRunsWithoutOneAndSaysNothing)
{
    journalDisk = &refusing;
    writeDataFile(savedFile);
    auto &window = create();
    work(window);
    EXPECT_FALSE(window.handOverJournal());
    EXPECT_FALSE(fs::exists(journalPath()));
    EXPECT_EQ(dataFile(), savedFile);
    const auto lines = window.ledger().list().lines().toStrings();
    destroy();
    EXPECT_TRUE(dialogs.informations.isEmpty());
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_NE(dataFile().find(lines[2]), std::string::npos);
}

} // namespace
} // namespace ledora::test
