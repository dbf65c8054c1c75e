// SPDX-License-Identifier: GPL-3.0-or-later
// What is kept aside beside the data file is never lost afterwards: every kept file gets a name of its own,
// a start finds the kept files of earlier runs, and a file changed by another program is kept before a
// save replaces it.
#include "storage/KeptFiles.h"
#include "storage/DataFile.h"
#include "storage/SafeWrite.h"

#include "ledger/Failure.h"
#include "ledger/TaskLine.h"
#include "support/FakeClock.h"
#include "support/ForwardingFileSystem.h"
#include "support/TempDir.h"
#include "support/TestCollations.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace ledora::storage {
namespace {

namespace fs = std::filesystem;

// Exercises how files are kept aside, inside a fresh temporary folder, by comparing returned paths
// and the bytes left on disk. The tests for changed files first tell a DiskVersion through note
// what the run believes is on disk, then hand it to keepChangedDataFile or
// writeDataFileKeepingChanged, which decide by it whether a copy is made. Most tests go through
// the real file system; two put a forwarding subclass in between, to fail one chosen step or to
// record the order of steps. The fixture's ledger serves the rescue test, which needs task data to
// write.
class KeptFiles : public testing::Test
{
protected:
    test::TempDir dir;
    test::FakeClock clock { test::FakeClock::at(2026, 12, 20, 9, 0, 0) };
    RegionalSettings settings;
    test::ByteCollation collation;
    // Built from the three members above, so it must stay declared after them: members are
    // constructed in the order of their declaration.
    TaskClock ledger { clock, settings, collation };
};

TEST_F(KeptFiles, AFreshFileNeverReplacesAnEarlierOne)
{
    const fs::path wanted = dir / "lddata.txt.unsaved";
    EXPECT_EQ(writeFreshFile(wanted, "first", {}, realFileSystem()), wanted);
    EXPECT_EQ(writeFreshFile(wanted, "second", {}, realFileSystem()), dir / "lddata.txt.unsaved.2");
    // Frees the plain name while .2 stays taken. The third write therefore gets the plain name
    // back, and the fourth, finding both the plain name and .2 in use, moves on to .3.
    fs::remove(wanted);
    EXPECT_EQ(writeFreshFile(wanted, "third", {}, realFileSystem()), wanted) << "a free name is taken again";
    EXPECT_EQ(writeFreshFile(wanted, "fourth", {}, realFileSystem()), dir / "lddata.txt.unsaved.3");
    EXPECT_EQ(test::TempDir::read(wanted), "third");
    EXPECT_EQ(test::TempDir::read(dir / "lddata.txt.unsaved.2"), "second");
    EXPECT_EQ(test::TempDir::read(dir / "lddata.txt.unsaved.3"), "fourth");
}

TEST_F(KeptFiles, ASecondFailedExitSaveKeepsTheFirstRescueFile)
{
    ledger.list().replaceAll({ MakeListItem("1", "first run", "30", "0.50") }, 0);
    // Taken before the list is replaced, because dataFileText gives the ledger's present content
    // and the first run's text could not be had afterwards.
    const std::string first = dataFileText(ledger);
    const auto firstRescue = saveRescueFile(ledger, { dir.path() }, realFileSystem());
    ledger.list().replaceAll({ MakeListItem("2", "second run", "45", "0.75") }, 0);
    const auto secondRescue = saveRescueFile(ledger, { dir.path() }, realFileSystem());
    ASSERT_TRUE(firstRescue && secondRescue);
    EXPECT_NE(*firstRescue, *secondRescue);
    EXPECT_EQ(test::TempDir::read(*firstRescue), first);
    // The ledger still holds the second run here, so its text now is what the second rescue file
    // must contain.
    EXPECT_EQ(test::TempDir::read(*secondRescue), dataFileText(ledger));
}

TEST_F(KeptFiles, AFailedLoadKeepsEachVersionOfTheFileUnderANameOfItsOwn)
{
    const fs::path data = dir / "lddata.txt";
    test::TempDir::write(data, "damaged once");
    const auto first = keepUnloadedFile(data, realFileSystem());
    test::TempDir::write(data, "damaged twice");
    const auto second = keepUnloadedFile(data, realFileSystem());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, dir / "lddata.txt.unread");
    EXPECT_EQ(test::TempDir::read(*first), "damaged once");
    // Had the second call reused the first name, the check above would have read "damaged twice",
    // so the two reads together prove separate files.
    EXPECT_EQ(test::TempDir::read(*second), "damaged twice");

    test::TempDir::write(data, "");
    EXPECT_FALSE(keepUnloadedFile(data, realFileSystem())) << "an empty file holds nothing to keep";
}

#ifndef _WIN32
TEST_F(KeptFiles, AKeptFileIsAsPrivateAsTheDataFileAndFollowsNoLinkAtItsName)
{
    const fs::path data = dir / "lddata.txt";
    test::TempDir::write(data, "damaged");
    ::chmod(data.c_str(), 0600);
    // The link sits at the first name the keeping would try. Writing through it would put the
    // damaged text over the victim, which the last check rules out.
    const fs::path victim = dir / "victim";
    test::TempDir::write(victim, "the user's other file");
    fs::create_symlink(victim, dir / "lddata.txt.unread");

    const auto kept = keepUnloadedFile(data, realFileSystem());
    ASSERT_TRUE(kept);
    // A link counts as a taken name even though it is no kept file, so the numbering goes on to
    // .2.
    EXPECT_EQ(*kept, dir / "lddata.txt.unread.2");
    EXPECT_EQ(test::TempDir::read(*kept), "damaged");
    // The copy must carry the data file's 0600 exactly; permissions left to the process's defaults
    // could let other users read the tasks.
    EXPECT_EQ(fs::status(*kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(test::TempDir::read(victim), "the user's other file");
}
#endif

TEST_F(KeptFiles, AStartFindsTheKeptFilesOfEarlierRunsAndNothingElse)
{
    const fs::path home = dir / "home";
    fs::create_directory(home);
    // The first four names are kept files: a known ending, alone or followed by a dot and a
    // number. The rest are near misses, such as the data file itself, new files of a save, an
    // ending followed by "bak", by a stray letter or by a dot without a number.
    for (const char *name : { "lddata.txt.unsaved", "lddata.txt.unsaved.2", "lddata.txt.unread", "lddata.txt.changed.7",
             "lddata.txt", "lddata.txt.new", "lddata.txt.new.2", "lddata.txt.unsaved.bak", "lddata.txt.unsavedx",
             "lddata.txt.unsaved.", "ldoptions.txt", "notes.txt" })
        test::TempDir::write(dir / name, "x");
    test::TempDir::write(home / "lddata.txt.unsaved", "x");

    // Comparing vectors makes the order count: folders come in the order they were given, and
    // names are sorted within each. Sorting whole paths would put the entry from home first, since
    // "home" sorts before "lddata".
    const std::vector<KeptFile> expected { { dir / "lddata.txt.changed.7", KeptKind::Changed },
        { dir / "lddata.txt.unread", KeptKind::Unread }, { dir / "lddata.txt.unsaved", KeptKind::Unsaved },
        { dir / "lddata.txt.unsaved.2", KeptKind::Unsaved }, { home / "lddata.txt.unsaved", KeptKind::Unsaved } };
    // The third folder is the first one spelled with a trailing dot, so a repeat has to be
    // recognised by the folder it leads to and not by the text of its path.
    EXPECT_EQ(findKeptFiles({ dir.path(), home, dir.path() / "." }, realFileSystem()), expected)
        << "a folder named twice is looked at once";
    // A folder that does not exist gives an empty list and no exception, so a start can ask about
    // places that were never made.
    EXPECT_EQ(findKeptFiles({ dir / "missing" }, realFileSystem()), std::vector<KeptFile> {});
}

#ifndef _WIN32
// Only a regular file of a kept name is named to the user; a link (to a file or anywhere), a FIFO or a folder of
// such a name holds nothing that a run kept.
TEST_F(KeptFiles, AStartNamesOnlyTheRegularFilesOfAKeptName)
{
    test::TempDir::write(dir / "lddata.txt.unread", "kept");
    test::TempDir::write(dir / "elsewhere", "x");
    // This link leads to a regular file, so a check that follows links would wrongly accept it.
    // The next one leads nowhere, and following it would find no file at all.
    fs::create_symlink(dir / "elsewhere", dir / "lddata.txt.unsaved");
    fs::create_symlink(dir / "nowhere", dir / "lddata.txt.unsaved.2");
    ASSERT_EQ(::mkfifo((dir / "lddata.txt.changed").c_str(), 0644), 0);
    fs::create_directory(dir / "lddata.txt.changed.2");
    const std::vector<KeptFile> expected { { dir / "lddata.txt.unread", KeptKind::Unread } };
    EXPECT_EQ(findKeptFiles({ dir.path() }, realFileSystem()), expected);
}
#endif

TEST_F(KeptFiles, AFileChangedByAnotherProgramIsKeptBeforeTheSaveReplacesIt)
{
    struct Case
    {
        const char *name;
        std::optional<std::string> known; // what this run read or wrote; nothing: there was no file
        // Not noting differs from noting nothing. Without a note the run knows nothing about the
        // file and reports no change; with std::nullopt noted it knows there was no file, so one
        // found now counts as another program's.
        bool noted;
        std::optional<std::string> onDisk; // nothing: no file now
        bool kept;
    };
    const std::string ours = "1      a                                         0   0.00\r\n0\r\n\r\n";
    std::string sameSize = ours;
    // The digit and six spaces fill positions 0 to 6, so position 7 is the letter a. Changing only
    // that byte keeps the size equal, so a comparison by size alone would miss the edit.
    sameSize[7] = 'b';
    for (const Case &row : {
             Case { "rewritten with the same bytes", ours, true, ours, false },
             Case { "edited by another program", ours, true, "-1\r\n\r\n", true },
             Case { "edited without changing its size", ours, true, sameSize, true },
             Case { "made where there was none", std::nullopt, true, ours, true },
             Case { "removed", ours, true, std::nullopt, false },
             Case { "never read", std::nullopt, false, ours, false },
         }) {
        SCOPED_TRACE(row.name);
        const fs::path work = dir / "work";
        // Each row starts with an empty folder, otherwise a .changed file from an earlier row
        // would push the expected names on to higher numbers.
        fs::remove_all(work);
        fs::create_directory(work);
        const fs::path data = work / "lddata.txt";
        DiskVersion known;
        if (row.noted)
            known.note(row.known);
        if (row.onDisk)
            test::TempDir::write(data, *row.onDisk);

        const auto kept = keepChangedDataFile(data, known, realFileSystem());

        ASSERT_EQ(kept.has_value(), row.kept);
        if (row.kept) {
            EXPECT_EQ(*kept, work / "lddata.txt.changed");
            EXPECT_EQ(test::TempDir::read(*kept), *row.onDisk);
            // The first call must leave known standing for the version just kept; otherwise each
            // retry of a failing save would add another copy of the same bytes.
            EXPECT_FALSE(keepChangedDataFile(data, known, realFileSystem()))
                << "a save tried again keeps the same version only once";
            // A third content differs from the version kept a moment ago, so it earns a copy of
            // its own at .2, and the first copy must stay as it was.
            test::TempDir::write(data, "changed again");
            const auto again = keepChangedDataFile(data, known, realFileSystem());
            ASSERT_TRUE(again);
            EXPECT_EQ(*again, work / "lddata.txt.changed.2");
            EXPECT_EQ(test::TempDir::read(*kept), *row.onDisk);
        }
    }
}

// A save over a file that another program changed keeps that version before the new file takes its place,
// whether the comparison runs beside the write or before it, and whatever step of the save fails: a failure
// of the keeping is passed on and leaves the file as the other program wrote it, and a failure of the write
// still leaves the version kept and named.
TEST_F(KeptFiles, ASaveOverAChangedFileKeepsItWhicheverStepFails)
{
    // NewFile and KeptCopy both fail inside createNew, where the file name tells them apart;
    // PutInPlace fails in replace.
    enum class Failing { Nothing, NewFile, PutInPlace, KeptCopy };
    class SaveFileSystem final : public test::ForwardingFileSystem
    {
    public:
        SaveFileSystem(bool alongside, Failing failing)
            : m_alongside(alongside)
            , m_failing(failing)
        { }
        bool readsWhileWriting() const override { return m_alongside; }
        std::unique_ptr<NewFile> createNew(
            const fs::path &path, const fs::path &permissionsOf, Refusal &refusal) override
        {
            // Matches the beginning of the name, so that numbered copies such as .changed.2 count
            // as kept copies too.
            const bool kept = path.filename().string().starts_with(changedFileName.string());
            if ((m_failing == Failing::KeptCopy && kept) || (m_failing == Failing::NewFile && !kept)) {
                // Refusal::FolderClosed would send the save on to write over the old file in
                // place; Refusal::Other makes it fail, as these rows need.
                refusal = Refusal::Other;
                return nullptr;
            }
            return real().createNew(path, permissionsOf, refusal);
        }
        bool replace(const fs::path &from, const fs::path &to) override
        {
            // When this step is to fail, the real replace is not called, so the data file still
            // holds the other program's text for the checks below.
            return m_failing != Failing::PutInPlace && real().replace(from, to);
        }

    private:
        bool m_alongside;
        Failing m_failing;
    };
    struct Case
    {
        const char *name;
        Failing failing;
        bool saved;
        bool kept;
    };
    const std::string ours = "1      a                                         0   0.00\r\n0\r\n\r\n";
    const std::string theirs = "-1\r\n\r\n";
    const std::string next = "2      b                                         0   0.00\r\n0\r\n\r\n";
    for (const bool alongside : { true, false }) {
        for (const Case &row : {
                 Case { "nothing fails", Failing::Nothing, true, true },
                 Case { "the new file cannot be made", Failing::NewFile, false, true },
                 Case { "the new file cannot be put in place", Failing::PutInPlace, false, true },
                 Case { "the changed version cannot be kept", Failing::KeptCopy, false, false },
             }) {
            SCOPED_TRACE(std::string(row.name) + (alongside ? ", compared alongside" : ", compared first"));
            const fs::path work = dir / "work";
            fs::remove_all(work);
            fs::create_directory(work);
            const fs::path data = work / "lddata.txt";
            DiskVersion known;
            known.note(ours);
            test::TempDir::write(data, theirs);
            SaveFileSystem fileSystem(alongside, row.failing);
            // Filled through a reference and not returned, so the caller still learns the name of
            // the kept copy when the save throws.
            std::optional<fs::path> kept;

            const auto save = [&] { writeDataFileKeepingChanged(data, OnePieceText(next), known, fileSystem, kept); };
            if (row.saved)
                save();
            else
                EXPECT_THROW(save(), Failure);

            EXPECT_EQ(test::TempDir::read(data), row.saved ? next : theirs);
            ASSERT_EQ(kept.has_value(), row.kept);
            if (row.kept) {
                EXPECT_EQ(test::TempDir::read(*kept), theirs);
                // Holds after a successful save too: known then stands for the other program's
                // text, not for the text just written. An empty answer is turned into true, so
                // being unable to compare fails the check.
                EXPECT_FALSE(known.differsOnDisk(*kept, realFileSystem()).value_or(true))
                    << "the version kept is the one known on disk";
            }
            // Counts the data file plus the copy, if one was kept: 2 entries in the first three
            // rows and 1 in the last. A leftover new file would raise the count.
            EXPECT_EQ(fileSystem.list(work).size(), 1U + (row.kept ? 1U : 0U)) << "no new file is left behind";
        }
    }
}

// A save over the version it knows lets the system drop what it holds in memory of the old file before that file
// goes, and runs the caller's step after the comparison and before it; a version another program wrote is read
// again to be kept, so nothing of it is dropped. Whether the comparison runs beside the write or before it.
TEST_F(KeptFiles, ASaveForgetsOnlyAnUnchangedOldFileAndRunsItsStepBeforeItGoes)
{
    class WatchedFileSystem final : public test::ForwardingFileSystem
    {
    public:
        explicit WatchedFileSystem(bool alongside)
            : m_alongside(alongside)
        { }
        bool readsWhileWriting() const override { return m_alongside; }
        void forgetContent(const fs::path &path) override
        {
            // With the comparison running beside the write, calls may come from different threads,
            // so the record is guarded here and in replace.
            const std::lock_guard lock(m_mutex);
            forgotten.push_back(path);
        }
        bool replace(const fs::path &from, const fs::path &to) override
        {
            const std::lock_guard lock(m_mutex);
            // Notes how much had been forgotten at the moment of replacement. The final size of
            // the list alone could not show that the forgetting came first.
            forgottenBeforeReplace = forgotten.size();
            stepBeforeReplace = stepRan;
            return real().replace(from, to);
        }
        std::vector<fs::path> forgotten;
        std::size_t forgottenBeforeReplace = 0;
        // Set by the step passed to the save; replace copies it to stepBeforeReplace, which stays
        // false if the step runs too late.
        bool stepRan = false;
        bool stepBeforeReplace = false;

    private:
        bool m_alongside;
        std::mutex m_mutex;
    };
    const std::string ours = "1      a                                         0   0.00\r\n0\r\n\r\n";
    const std::string theirs = "-1\r\n\r\n";
    const std::string next = "2      b                                         0   0.00\r\n0\r\n\r\n";
    for (const bool alongside : { true, false }) {
        for (const bool changed : { false, true }) {
            SCOPED_TRACE(std::string(changed ? "changed" : "unchanged")
                + (alongside ? ", compared alongside" : ", compared first"));
            const fs::path work = dir / "work";
            fs::remove_all(work);
            fs::create_directory(work);
            const fs::path data = work / "lddata.txt";
            DiskVersion known;
            known.note(ours);
            test::TempDir::write(data, changed ? theirs : ours);
            WatchedFileSystem fileSystem(alongside);
            std::optional<fs::path> kept;

            writeDataFileKeepingChanged(
                data, OnePieceText(next), known, fileSystem, kept, [&] { fileSystem.stepRan = true; });

            EXPECT_EQ(test::TempDir::read(data), next);
            EXPECT_TRUE(fileSystem.stepBeforeReplace);
            EXPECT_EQ(kept.has_value(), changed);
            if (changed) {
                EXPECT_TRUE(fileSystem.forgotten.empty());
                EXPECT_EQ(test::TempDir::read(*kept), theirs);
            } else {
                ASSERT_EQ(fileSystem.forgotten.size(), 1U);
                EXPECT_EQ(fileSystem.forgotten[0], data);
                EXPECT_EQ(fileSystem.forgottenBeforeReplace, 1U);
            }
        }
    }
}

TEST_F(KeptFiles, AFileThatCannotBeReadIsNotReplaced)
{
    const fs::path data = dir / "lddata.txt";
    // A folder under the data file's name exists but cannot be read as a file, which gives a read
    // failure without relying on permissions.
    fs::create_directory(data);
    DiskVersion known;
    // The run believes there was no file. An unreadable entry must not be taken for that same
    // absence, or the save would go on over something it could not keep.
    known.note(std::nullopt);
    EXPECT_THROW(keepChangedDataFile(data, known, realFileSystem()), Failure);
    EXPECT_THROW(keepUnloadedFile(data, realFileSystem()), Failure);
}

} // namespace
} // namespace ledora::storage
