// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"

#include "ledger/Failure.h"
#include "ledger/TaskLine.h"
#include "ledger/TextLines.h"
#include "ui/StatusBar.h"
#include "ui/TaskListView.h"

#include "storage/DataFile.h"
#include "support/NamedRow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <ostream>

namespace ledora::test {
namespace {

// Runs a real main window through its load, ticks, saves and end, then checks the list, the
// panels, the recorded messages and the files left in a temporary directory. The constructor
// already loads lddata.txt, so a test prepares the file, the settings and the file system's
// switches before create(). Action10Execute loads again and Action11Execute saves; both throw to
// the caller, while a failed first load or final save is reported through the recorded dialogs.
// destroy() performs the final save, so text to compare with is taken from the ledger before it.
// The parameterised test at the end needs no window.
std::string line(const char *number, const char *description, const char *minutes, const char *hours)
{
    // Rows come from the ledger's own formatter, so they have the columns that GetMinutes and
    // GetHours read back, and whole files can be compared byte for byte.
    return MakeListItem(number, description, minutes, hours);
}

TEST_F(MainFormTest, IsLaidOutWithItsHeaderListAndSevenPanels)
{
    // The smallest valid data file: no task rows, then the index of the active task, where -1
    // means none, then an empty stamp line.
    writeDataFile("-1\r\n\r\n");
    auto &window = create();
    EXPECT_EQ(window.windowTitle(), "Quendral Ledora");
    EXPECT_EQ(window.size(), QSize(454, 329)) << "until a frame is known, the frame counts as none";
    EXPECT_EQ(window.minimumSize(), QSize(454, 259));
    EXPECT_EQ(window.CoolBar1->height(), 59);
    EXPECT_EQ(window.Label1->text(), " Task#  Description                           Minutes  Hours ");
    EXPECT_EQ(window.Label1->text().size(), 61);
    EXPECT_EQ(window.Label1->font().family(), window.ListBox1->font().family());
    EXPECT_EQ(window.Label1->palette().color(QPalette::Window), QColor(0, 128, 128));
    EXPECT_EQ(window.StatusBar1->height(), 26);
    EXPECT_TRUE(window.StatusBar1->sizeGrip());
    EXPECT_FALSE(window.editLastUpdate->isVisibleTo(&window));
    EXPECT_FALSE(window.editLastUpdate->isEnabled());

    window.show();
    QCoreApplication::processEvents();
    // Left edges in pixels, so each panel's width is the gap to the next one: 70 for the first
    // three, then 100, 60 and 60. The seventh starts at 430 and takes the rest.
    const std::array<int, 7> lefts { 0, 70, 140, 210, 310, 370, 430 };
    const QStringList texts { "", "", "", "No Active Task", "0", "0.00", "" };
    for (std::size_t i = 0; i < lefts.size(); ++i) {
        EXPECT_EQ(window.StatusBar1->panel(i)->x(), lefts[i]) << i;
        EXPECT_EQ(panel(static_cast<int>(i)), texts[static_cast<qsizetype>(i)]) << i;
    }
    window.resize(800, 329);
    QCoreApplication::processEvents();
    // QRect::right() is x + width - 1, so a panel that ends flush gives width() - 1; the bound of
    // width() - 3 leaves two pixels of slack.
    EXPECT_GE(window.StatusBar1->panel(6)->geometry().right(), window.StatusBar1->width() - 3)
        << "the last panel reaches the right edge";
    // alignment() also carries the vertical flags, so the mask keeps just the horizontal part for
    // the comparison.
    EXPECT_EQ(window.StatusBar1->panel(3)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(window.StatusBar1->panel(4)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(window.StatusBar1->panel(3)->border(), ui::StatusPanel::Border::None);
    EXPECT_EQ(window.StatusBar1->panel(0)->border(), ui::StatusPanel::Border::Lowered);
    EXPECT_TRUE(window.Timer1->isActive());
    EXPECT_EQ(window.Timer1->interval(), 1000);
    EXPECT_TRUE(window.Timer2->isActive());
    EXPECT_EQ(window.Timer2->interval(), 60000);
}

TEST_F(MainFormTest, TheListTakesAllHeightTheWindowGainsAndKeepsAtLeastAHundred)
{
    writeDataFile("-1\r\n\r\n");
    auto &window = create();
    window.show();
    // The window system places the window asynchronously. Up to 300 waits of 10 ms give it about
    // three seconds, and the assertion below ends the test if that was not enough, because the
    // outer sizes mean nothing before then.
    for (int i = 0; i < 300 && !window.isPlaced(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(window.isPlaced());
    EXPECT_EQ(window.frameGeometry().size(), QSize(454, 329)) << "the outer size counts the frame";
    const int listHeight = window.ListBox1->height();
    // resize() sets the size without the frame, so the window's inner height grows by exactly 100,
    // and the list must take all of it while the header keeps its 59.
    window.resize(window.width(), window.height() + 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.ListBox1->height(), listHeight + 100);
    EXPECT_EQ(window.CoolBar1->height(), 59);
    // A height of 100 is below the minimum, so Qt clamps it. The outer height ends at 259, frame
    // included, and the list still has its 100 pixels.
    window.resize(454, 100);
    QCoreApplication::processEvents();
    EXPECT_GE(window.ListBox1->height(), 100);
    EXPECT_EQ(window.frameGeometry().height(), 259);
}

TEST_F(MainFormTest, AFirstStartWithoutDataFileReportsItAndStartsEmpty)
{
    // A failed first load does not escape the constructor: create() returns a usable window with
    // an empty list, and the failure is found in the recorded errors.
    auto &window = create();
    EXPECT_EQ(dialogs.errors, QStringList { "Cannot open file lddata.txt." });
    EXPECT_EQ(window.ledger().list().count(), 0u);
    EXPECT_EQ(panel(3), "No Active Task");
    EXPECT_TRUE(window.Timer1->isActive()) << "the clock timer runs again after a failed load";
    destroy();
    // The final save creates the missing file, and an empty list without an active task is written
    // as -1 and an empty stamp.
    EXPECT_EQ(dataFile(), "-1\r\n\r\n");
}

TEST_F(MainFormTest, LoadCreditsTheTimeSinceATodaysStampToTheActiveTask)
{
    // The index is zero-based, so 1 makes "Design review" active. The stamp lies 120 minutes
    // before the fixture's clock of 14:05:09, so its 5 minutes become 125, or 2.08 hours. With the
    // 10 of "Filing" the totals are 135 minutes and 2.25 hours.
    writeDataFile(line("1", "Filing", "10", "0.17") + "\r\n" + line("2", "Design review", "5", "0.08")
        + "\r\n1\r\n12/20/26 12:05:09\r\n");
    auto &window = create();
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(GetMinutes(window.ledger().list().GetListItem(1)), "125");
    EXPECT_EQ(GetHours(window.ledger().list().GetListItem(1)), " 2.08");
    // The panel shows the first 38 characters of the row, its number and description, so the row
    // built here can leave minutes and hours empty.
    EXPECT_EQ(panel(3), QString::fromStdString(line("2", "Design review", "", "").substr(0, 38)));
    EXPECT_EQ(window.StatusBar1->panel(3)->border(), ui::StatusPanel::Border::Lowered);
    EXPECT_EQ(panel(4), "135");
    EXPECT_EQ(panel(5), "2.25");
    EXPECT_EQ(window.editLastUpdate->text(), "12/20/26 14:05:09");
}

TEST_F(MainFormTest, LoadOfAYesterdaysStampCreditsNothing)
{
    // The time of day is the same as in the test above and a task is active, so the date alone
    // decides that nothing is credited. The stamp still moves to the present, so later ticks count
    // from there.
    writeDataFile(line("1", "Filing", "10", "0.17") + "\r\n0\r\n12/19/26 12:05:09\r\n");
    auto &window = create();
    EXPECT_EQ(GetMinutes(window.ledger().list().GetListItem(0)), "10");
    EXPECT_EQ(window.editLastUpdate->text(), "12/20/26 14:05:09");
}

TEST_F(MainFormTest, TheSaveAtTheEndWritesTheStateByteForByte)
{
    // The input has bare line feeds, no final line break and rows out of order. The load credits
    // the five minutes since 14:00:09 to "b", giving 10 minutes or 0.17 hours. Sorting moves "b"
    // from index 0 to 1, and the active index has to follow it; the save then writes CRLF
    // throughout.
    writeDataFile(line("2", "b", "5", "0.08") + "\n" + line("1", "a", "0", "0.00") + "\n0\n12/20/26 14:00:09");
    create();
    destroy();
    EXPECT_EQ(dataFile(),
        line("1", "a", "0", "0.00") + "\r\n" + line("2", "b", "10", "0.17") + "\r\n1\r\n12/20/26 14:05:09\r\n");
}

TEST_F(MainFormTest, ASaveDuringTheRunThatFailsKeepsTheFileAndTheList)
{
    writeDataFile(line("1", "a", "0", "0.00") + "\r\n-1\r\n\r\n");
    auto &window = create();
    window.ledger().list().add(line("0", "new", "0", "0.00"));
    // Set after create(), so that the load is unaffected and just the save meets a file it may not
    // write.
    fileSystem.readOnly = true;
    try {
        window.Action11Execute();
        FAIL();
    } catch (const Failure &failure) {
        // The exception's text has no full stop; ErrorBox adds it when a message is shown, which
        // is why the texts recorded by the dialogs end with one.
        EXPECT_STREQ(failure.what(), "Cannot create file lddata.txt");
    }
    EXPECT_EQ(window.ledger().list().count(), 2u);
    EXPECT_TRUE(window.Timer1->isActive());
    EXPECT_EQ(dataFile(), line("1", "a", "0", "0.00") + "\r\n-1\r\n\r\n");
}

TEST_F(MainFormTest, AFailedSaveAtTheEndKeepsTheRunInARescueFile)
{
    const std::string old = line("1", "a", "0", "0.00") + "\r\n-1\r\n\r\n";
    writeDataFile(old);
    auto &window = create();
    window.ledger().list().add(line("2", "today's work", "90", "1.50"));
    // Taken now because the ledger goes away with the window. It is what the save would have
    // written to the data file, and the rescue file must hold the same bytes.
    const std::string expected = storage::dataFileText(window.ledger());
    // This blocks writing to the existing file but not the creation of new ones, so the rescue
    // file can still be made beside it.
    fileSystem.readOnly = true;
    destroy();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].startsWith("Cannot create file lddata.txt.\n\n")) << dialogs.errors[0].toStdString();
    EXPECT_TRUE(dialogs.errors[0].contains(QString::fromStdString((dir / "lddata.txt.unsaved").string())));
    EXPECT_EQ(dataFile(), old);
    EXPECT_EQ(TempDir::read(dir / "lddata.txt.unsaved"), expected);
}

TEST_F(MainFormTest, ARescueGoesHomeWhenTheWorkingDirectoryTakesNoFile)
{
    writeDataFile("-1\r\n\r\n");
    std::filesystem::create_directory(dir / "home");
    create();
    fileSystem.readOnly = true;
    // The parent path of a bare file name is empty, so this refuses new files named relatively
    // while the one under "home" has a parent path of its own and goes through.
    fileSystem.refusedFolder = std::filesystem::path(); // the working directory, named relatively
    destroy();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QString::fromStdString((dir / "home" / "lddata.txt.unsaved").string())));
    EXPECT_TRUE(std::filesystem::exists(dir / "home" / "lddata.txt.unsaved"));

    // A second run with the data file still read-only. Now every new file is refused, in the home
    // folder too, so the message can name no place where the tasks were kept.
    create();
    fileSystem.refusedFolder.reset();
    fileSystem.noNewFiles = true;
    destroy();
    ASSERT_EQ(dialogs.errors.size(), 2);
    EXPECT_TRUE(dialogs.errors[1].endsWith("could not be kept in any other file either."));
}

TEST_F(MainFormTest, AFileThatFailedToLoadIsKeptAsideBeforeItIsReplaced)
{
    // The index line is "2 " with a trailing space, which does not parse as an integer. Both task
    // rows are well formed, yet the whole load fails and the list stays empty.
    const std::string damaged = line("1", "a", "30", "0.50") + "\r\n" + line("2", "b", "45", "0.75") + "\r\n2 \r\n\r\n";
    writeDataFile(damaged);
    auto &window = create();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].startsWith("'2 ' is not a valid integer value.\n\n"))
        << dialogs.errors[0].toStdString();
    EXPECT_TRUE(dialogs.errors[0].contains(QString::fromStdString((dir / "lddata.txt.unread").string())))
        << "the error box names the file that keeps the tasks";
    EXPECT_EQ(TempDir::read(dir / "lddata.txt.unread"), damaged) << "kept as soon as the load failed";
    // This save writes the empty list over the damaged file, so from here on the copy put aside is
    // the one place that holds the two tasks.
    window.Action11Execute();
    EXPECT_EQ(TempDir::read(dir / "lddata.txt.unread"), damaged);
    EXPECT_EQ(dataFile(), "-1\r\n\r\n");

    // A successful reload ends the state left by the failed load. The marker text written to the
    // copy would be lost, or a second copy made, if the final save still treated the file as
    // unread.
    writeDataFile("-1\r\n\r\n");
    window.Action10Execute();
    TempDir::write(dir / "lddata.txt.unread", "first copy");
    destroy();
    EXPECT_EQ(TempDir::read(dir / "lddata.txt.unread"), "first copy") << "a file that loaded is replaced as usual";
}

// A load that runs out of memory has failed like any other: the run never takes itself for loaded, the file is
// kept before the save replaces it, and the box says why in words.
TEST_F(MainFormTest, ALoadThatRunsOutOfMemoryKeepsTheFileBeforeItIsReplaced)
{
    const std::string tasks = line("1", "a", "30", "0.50") + "\r\n" + line("2", "b", "45", "0.75") + "\r\n1\r\n\r\n";
    for (const bool readAhead : { false, true }) {
        SCOPED_TRACE(readAhead ? "read ahead by the start" : "read by the load");
        // Both passes share one directory, so the copy and the messages of the first must go, or
        // the second could pass on what the first left behind.
        std::filesystem::remove(dir / "lddata.txt.unread");
        dialogs.errors.clear();
        writeDataFile(tasks);
        // With 1, the load's own read fails and the next read, the one that copies the file aside,
        // succeeds. In the other pass the supplied function throws by itself, so the file system
        // has to fail nothing.
        fileSystem.readsOutOfMemory = readAhead ? 0 : 1;
        if (readAhead)
            create([]() -> storage::DataFileContent { throw std::bad_alloc(); });
        else
            create();
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.errors[0].startsWith("Not enough memory to load file lddata.txt.\n\n"))
            << dialogs.errors[0].toStdString();
        EXPECT_TRUE(dialogs.errors[0].contains(QString::fromStdString((dir / "lddata.txt.unread").string())));
        EXPECT_EQ(TempDir::read(dir / "lddata.txt.unread"), tasks);
        // Ends the old window before the next pass. create() builds the new window before it
        // releases the one it replaces, so without this the old window's final save would run
        // after the new one's load.
        destroy();
        EXPECT_EQ(TempDir::read(dir / "lddata.txt.unread"), tasks) << "the tasks outlive the save at the end";
        EXPECT_FALSE(std::filesystem::exists(dir / "lddata.txt.unread.2")) << "kept once";
        fileSystem.readsOutOfMemory = 0;
    }
}

// Where the file cannot even be kept (memory runs out for that too), the save never replaces it: the run's
// tasks go to the rescue file instead.
TEST_F(MainFormTest, AFileThatFailedToLoadAndCannotBeKeptIsNeverReplaced)
{
    const std::string tasks = line("1", "a", "30", "0.50") + "\r\n0\r\n\r\n";
    writeDataFile(tasks);
    fileSystem.readsOutOfMemory = 3; // the load, the keeping at the load's failure, the keeping at the save
    auto &window = create();
    // The failed load left the list empty, so this row is all the run has to save. It must reach
    // the rescue file, while the unread row stays in the data file.
    window.ledger().list().add(line("2", "today's work", "90", "1.50"));
    ASSERT_EQ(dialogs.errors.size(), 1);
    destroy();
    EXPECT_EQ(dataFile(), tasks);
    ASSERT_EQ(dialogs.errors.size(), 2);
    EXPECT_TRUE(dialogs.errors[1].contains(QString::fromStdString((dir / "lddata.txt.unsaved").string())))
        << dialogs.errors[1].toStdString();
    EXPECT_TRUE(TempDir::read(dir / "lddata.txt.unsaved").find("today's work") != std::string::npos);
}

// The save at the end that fails in a way of the library's own (memory that runs out) still keeps the run.
TEST_F(MainFormTest, AnExitSaveThatFailsInAnyWayKeepsTheRunInARescueFile)
{
    writeDataFile("-1\r\n\r\n");
    auto &window = create();
    window.ledger().list().add(line("2", "today's work", "90", "1.50"));
    const std::string expected = storage::dataFileText(window.ledger());
    // Creating lddata.txt.new now throws std::bad_alloc instead of returning a refusal. The rescue
    // file has another name, so it can still be created.
    fileSystem.newDataFileOutOfMemory = true;
    destroy();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QString::fromStdString((dir / "lddata.txt.unsaved").string())))
        << dialogs.errors[0].toStdString();
    EXPECT_EQ(TempDir::read(dir / "lddata.txt.unsaved"), expected);
    EXPECT_EQ(dataFile(), "-1\r\n\r\n");
}

// The tasks are let go of at the end of the run only once the data file holds them; after a save at the end that
// failed, they stay for whatever keeps them. A list that long is the one whose lines are let go of.
TEST_F(MainFormTest, TheTasksGoAtTheEndOnlyAfterTheSaveHasSucceeded)
{
    std::vector<std::string> many;
    for (int number = 0; number < 300000; ++number)
        many.push_back(line(std::to_string(number).c_str(), "task", "1", "0.02"));
    const TextLines tasks(many);
    struct Case
    {
        const char *name;
        bool readOnly;
        std::size_t tasksLeft;
    };
    for (const Case &row :
        { Case { "a save that succeeds", false, 0 }, Case { "one that fails", true, many.size() } }) {
        SCOPED_TRACE(row.name);
        const std::string old = "-1\r\n\r\n";
        writeDataFile(old);
        auto &window = create();
        // Puts the 300,000 rows into the list without going through the data file, with -1 for no
        // active task.
        window.ledger().list().replaceAll(tasks, -1);
        const std::string expected = storage::dataFileText(window.ledger());
        // A call before endRun() has to leave the list alone, because nothing has been saved yet.
        // The same call is repeated after endRun(), where the outcome of the save decides.
        window.freeTasksAlongside();
        EXPECT_EQ(window.ledger().list().count(), many.size()) << "before the end, nothing goes";
        fileSystem.readOnly = row.readOnly;
        window.endRun();
        window.freeTasksAlongside();
        EXPECT_EQ(window.ledger().list().count(), row.tasksLeft);
        EXPECT_EQ(window.ListBox1->model()->rowCount(), static_cast<int>(row.tasksLeft));
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts on a mismatch, and
        // these can hold 300,000 rows.
        EXPECT_TRUE(dataFile() == (row.readOnly ? old : expected));
        if (!row.readOnly) {
            window.saveWithoutDisplay();
            EXPECT_TRUE(dataFile() == expected) << "a save after the tasks went writes no empty list over them";
        }
        // The window is destroyed while the file is still read-only in the failing case, so its
        // end cannot change the result. Rescue file and messages are cleared afterwards for the
        // next row.
        destroy();
        fileSystem.readOnly = false;
        std::filesystem::remove(dir / "lddata.txt.unsaved");
        dialogs.errors.clear();
    }
}

// The first load clears away the new files that saves of killed runs left; a later one leaves the folder alone.
TEST_F(MainFormTest, TheFirstLoadRemovesTheNewFilesOfKilledSaves)
{
    writeDataFile("-1\r\n\r\n");
    TempDir::write(dir / "lddata.txt.new", "half a sa");
    TempDir::write(dir / "lddata.txt.new.2", "half a sa");
    auto &window = create();
    EXPECT_FALSE(std::filesystem::exists(dir / "lddata.txt.new"));
    EXPECT_FALSE(std::filesystem::exists(dir / "lddata.txt.new.2"));
    TempDir::write(dir / "lddata.txt.new", "another copy's save under way");
    window.Action10Execute();
    EXPECT_TRUE(std::filesystem::exists(dir / "lddata.txt.new"));
}

TEST_F(MainFormTest, AFileThatFailsToLoadAgainIsKeptOnceAndAnotherVersionAnew)
{
    writeDataFile("damaged\r\n");
    auto &window = create();
    // Called directly, without ui::guarded, so the failure arrives as an exception and the
    // recorded errors still hold just the one from the first load.
    EXPECT_THROW(window.Action10Execute(), Failure);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "lddata.txt.unread.2")) << "the same file is kept once";

    // Different content gets a numbered name of its own, so the earlier copy is not overwritten,
    // and the failure's text names the new copy.
    writeDataFile("damaged otherwise\r\n");
    try {
        window.Action10Execute();
        FAIL();
    } catch (const Failure &failure) {
        EXPECT_TRUE(std::string(failure.what()).find((dir / "lddata.txt.unread.2").string()) != std::string::npos)
            << failure.what();
    }
    EXPECT_EQ(TempDir::read(dir / "lddata.txt.unread"), "damaged\r\n");
    EXPECT_EQ(TempDir::read(dir / "lddata.txt.unread.2"), "damaged otherwise\r\n");
}

TEST_F(MainFormTest, AFileChangedByAnotherProgramIsKeptAndNamedOnceByTheSave)
{
    const std::string ours = line("1", "a", "0", "0.00") + "\r\n-1\r\n\r\n";
    writeDataFile(ours);
    auto &window = create();
    const std::string theirs = line("2", "from the other machine", "90", "1.50") + "\r\n0\r\n\r\n";
    // Written behind the window's back after its load, so the file no longer matches what this run
    // last read or wrote.
    writeDataFile(theirs);

    window.Action11Execute();
    EXPECT_EQ(TempDir::read(dir / "lddata.txt.changed"), theirs);
    EXPECT_EQ(dataFile(), ours);
    ASSERT_EQ(dialogs.informations.size(), 1);
    EXPECT_TRUE(dialogs.informations[0].contains(QString::fromStdString((dir / "lddata.txt.changed").string())))
        << dialogs.informations[0].toStdString();

    window.Action11Execute();
    EXPECT_EQ(dialogs.informations.size(), 1) << "a save of an unchanged file says nothing";
    EXPECT_FALSE(std::filesystem::exists(dir / "lddata.txt.changed.2"));

    // The file is changed from outside again, but the reload takes the change into the list, so
    // the save that follows has nothing foreign to keep.
    writeDataFile(theirs);
    window.Action10Execute();
    window.Action11Execute();
    EXPECT_EQ(dialogs.informations.size(), 1) << "a file read again is this run's own version";
    EXPECT_FALSE(std::filesystem::exists(dir / "lddata.txt.changed.2"));
}

TEST_F(MainFormTest, AFileChangedByAnotherProgramIsKeptWithoutABoxAtTheEnd)
{
    writeDataFile("-1\r\n\r\n");
    create();
    const std::string theirs = line("2", "from the other machine", "90", "1.50") + "\r\n0\r\n\r\n";
    writeDataFile(theirs);
    // The same outside change as in the test above, met by the final save: the other version is
    // still kept, but no message is recorded.
    destroy();
    EXPECT_EQ(TempDir::read(dir / "lddata.txt.changed"), theirs);
    EXPECT_EQ(dataFile(), "-1\r\n\r\n");
    EXPECT_EQ(dialogs.informations, QStringList {});
    EXPECT_EQ(dialogs.errors, QStringList {});
}

TEST_F(MainFormTest, AMissingDataFileLeavesNothingAside)
{
    create();
    destroy();
    EXPECT_FALSE(std::filesystem::exists(dir / "lddata.txt.unread"));
    EXPECT_EQ(dataFile(), "-1\r\n\r\n");
}

TEST_F(MainFormTest, StoppingTheClockClearsSelectionStampAndPanel)
{
    // The stamp equals the clock's time, so the load has nothing to credit and the test starts
    // from a running clock with an active task.
    writeDataFile(line("1", "a", "0", "0.00") + "\r\n0\r\n12/20/26 14:05:09\r\n");
    auto &window = create();
    EXPECT_EQ(window.ledger().state(), TaskClock::State::Running);
    window.Action6Execute();
    EXPECT_EQ(window.ledger().state(), TaskClock::State::Stopped);
    EXPECT_EQ(window.editLastUpdate->text(), "");
    EXPECT_EQ(panel(3), "No Active Task");
    EXPECT_EQ(window.StatusBar1->panel(3)->border(), ui::StatusPanel::Border::None);
}

TEST_F(MainFormTest, AMinuteTickWithoutActiveTaskChangesNothing)
{
    // The stamp is from the same day and over five minutes old, so an active task would be
    // credited; with -1 neither the load nor the tick does so. Panel 4 stays at 0 although the row
    // has 7 minutes, which shows that the totals were not recomputed either.
    writeDataFile(line("1", "a", "7", "0.12") + "\r\n-1\r\n12/20/26 14:00:00\r\n");
    auto &window = create();
    clock.advanceSeconds(60);
    window.Timer2Timer();
    EXPECT_EQ(panel(4), "0");
    EXPECT_EQ(window.editLastUpdate->text(), "12/20/26 14:00:00");
    EXPECT_EQ(GetMinutes(window.ledger().list().GetListItem(0)), "7");
}

TEST_F(MainFormTest, TheMinuteTickAccruesAndRecomputesTheTotals)
{
    // The empty stamp gives the load nothing to credit, so the 60 seconds below are the whole
    // gain: 30 + 45 + 15 + 1 = 91 minutes, and 91 / 60 rounds to 1.52 hours.
    writeDataFile(line("1", "a", "30", "0.50") + "\r\n" + line("2", "b", "45", "0.75") + "\r\n"
        + line("3", "c", "15", "0.25") + "\r\n0\r\n\r\n");
    auto &window = create();
    clock.advanceSeconds(60);
    window.Timer2Timer();
    EXPECT_EQ(panel(4), "91");
    EXPECT_EQ(panel(5), "1.52");
}

TEST_F(MainFormTest, TheClockTickShowsTimeWeekdayAndDateInTheUsersSettings)
{
    settings.shortDateFormat = "dd.MM.yy";
    settings.timeSeparator = ".";
    // The fixture's date, 20 December 2026, is a Sunday, and index 6 is where Sunday's name is
    // looked up.
    settings.dayNames[6] = "Sonntag";
    writeDataFile("-1\r\n\r\n");
    auto &window = create();
    window.Timer1Timer();
    EXPECT_EQ(panel(0), "14.05.09");
    EXPECT_EQ(panel(1), "Sonntag");
    EXPECT_EQ(panel(2), "20.12.26");
}

TEST_F(MainFormTest, TheSameFailureIsNotStackedWhileItsBoxIsOpen)
{
    // The load accepts "12a" because it does not parse the minutes of a row without an active
    // task. Selecting the row and stamping the time afterwards makes the minute tick read them and
    // fail.
    writeDataFile(line("1", "a", "12a", "") + "\r\n-1\r\n\r\n");
    auto &window = create();
    window.ledger().list().select(0);
    window.ledger().stampNow();
    int ticksInsideTheBox = 0;
    // The nested tick fails with the same message while the first box counts as open, so no second
    // box appears and this callback is not entered again. That keeps the count at 1; the limit of
    // 3 ends the recursion if boxes did stack.
    dialogs.whileErrorShown = [&] {
        // The modal loop of the open box delivers further minute ticks.
        if (++ticksInsideTheBox <= 3)
            ui::guarded([&] { window.Timer2Timer(); });
    };
    ui::guarded([&] { window.Timer2Timer(); });
    EXPECT_EQ(dialogs.errors, QStringList { "'12a' is not a valid integer value." });
    EXPECT_EQ(ticksInsideTheBox, 1);

    ui::guarded([&] { window.Timer2Timer(); });
    EXPECT_EQ(dialogs.errors.size(), 2) << "once the box is closed, the failure shows again";
}

// The start reads the data file ahead while the window is being made; the first load takes what it read, with
// the failure it carries, and every later load reads the file itself.
TEST_F(MainFormTest, TheFirstLoadTakesWhatTheStartReadAheadAndReloadsReadTheFile)
{
    writeDataFile(line("1", "ahead", "0", "0.00") + "\r\n0\r\n\r\n");
    int reads = 0;
    // The counter tells the two sources apart: it must be 1 after create() and stay there after
    // the reload, which has to find the second row in the file itself.
    auto &window = create([&] {
        ++reads;
        return storage::readDataFile(storage::dataFileName, fileSystem, collation);
    });
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(window.ledger().list().selection(), 0);
    writeDataFile(line("1", "ahead", "0", "0.00") + "\r\n" + line("2", "on disk", "0", "0.00") + "\r\n-1\r\n\r\n");
    window.Action10Execute();
    EXPECT_EQ(reads, 1) << "a reload reads the file";
    EXPECT_EQ(window.ledger().list().count(), 2u);
}

TEST_F(MainFormTest, AFailureTheStartReadAheadIsShownByTheFirstLoad)
{
    writeDataFile("x\r\n\r\n");
    auto &window = create([&] { return storage::readDataFile(storage::dataFileName, fileSystem, collation); });
    EXPECT_EQ(dialogs.errors.size(), 1);
    // value(0) gives an empty string when no error was recorded, so a missing message fails this
    // check instead of indexing past the end of the list.
    EXPECT_TRUE(dialogs.errors.value(0).startsWith(QStringLiteral("'x' is not a valid integer value.")))
        << dialogs.errors.value(0).toStdString();
    EXPECT_EQ(window.ledger().list().count(), 0u);
    destroy();
    EXPECT_TRUE(std::filesystem::exists(dir / "lddata.txt.unread"))
        << "what the file held is kept, as after any failed load";
}

TEST_F(MainFormTest, ReloadDropsWhatWasAddedSinceTheLastSave)
{
    writeDataFile(line("1", "a", "0", "0.00") + "\r\n-1\r\n\r\n");
    auto &window = create();
    // Added to the list alone and never saved, so the reload must bring the count back to the
    // single row in the file.
    window.ledger().list().add(line("2", "b", "0", "0.00"));
    window.Action10Execute();
    EXPECT_EQ(window.ledger().list().count(), 1u);
}

// An aggregate with a base: the first value of each row initialises NamedRow and gives the test
// its name, the other two fill the fields below.
struct ErrorTextCase : test::NamedRow
{
    const char *message;
    const char *shown;
};

class StandardErrorText : public testing::TestWithParam<ErrorTextCase>
{
};

// The rule compares the last character with the full stop itself. A closing parenthesis or quote
// has a lower code and stays as it is, as does a final full stop; a slash, just one above, gets a
// stop, as do digits and letters.
TEST_P(StandardErrorText, AppendsAFullStopAfterCharactersAboveIt)
{
    // The rows are UTF-8; a message arrives in the system's 8-bit encoding.
    const std::string message = QString::fromUtf8(GetParam().message).toLocal8Bit().toStdString();
    EXPECT_EQ(ui::ErrorBox::text(message), QString::fromUtf8(GetParam().shown));
}

// "Slash" and "FullStop" sit on either side of the boundary. "NonAscii" ends in a byte above 127,
// which is negative where char is signed, so comparing raw chars there would wrongly leave the
// stop out.
INSTANTIATE_TEST_SUITE_P(Messages, StandardErrorText,
    testing::Values(ErrorTextCase { "Letter", "Cannot open file lddata.txt", "Cannot open file lddata.txt." },
        ErrorTextCase { "Parenthesis", "List index out of bounds (-1)", "List index out of bounds (-1)" },
        ErrorTextCase { "Quote", "'2 ' is not a valid integer value", "'2 ' is not a valid integer value." },
        ErrorTextCase { "QuoteLast", "'x'", "'x'" }, ErrorTextCase { "FullStop", "Done.", "Done." },
        ErrorTextCase { "Slash", "a/", "a/." }, ErrorTextCase { "Digit", "code 5", "code 5." },
        ErrorTextCase { "NonAscii", "Gr\xC3\xB6\xC3\x9F\xC3\xA9", "Gr\xC3\xB6\xC3\x9F\xC3\xA9." }),
    test::rowName);

} // namespace
} // namespace ledora::test
