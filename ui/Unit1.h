// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window holds the running state through the ledger it owns: the task list
// (shown by ListBox1), the active task (the list's selection) and the last-update stamp.
// A minute of the clock: Timer2 fires Timer2Timer, which runs UpdateAll; with a task active,
// UpdateStatusbar names it in panel 3, UpdateTaskTime has the ledger add the seconds since
// the stamp to the active line (the list repaints that line from the model), and
// UpdateTotals writes the sums of all lines into panels 4 and 5. Independently, Timer1
// refreshes the time, weekday and date panels every second through UpdateTime.

#include "ledger/TaskClock.h"
#include "storage/DataFile.h"
#include "storage/DiskVersion.h"
#include "storage/Journal.h"
#include "storage/JournalRecorder.h"
#include "storage/JournalWriter.h"
#include "storage/KeptFiles.h"

#include <QMainWindow>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QKeyEvent;
class QTimer;
class QToolBar;

namespace ledora {
namespace storage {
class FileSystem;
}

namespace ui {

class DialogsAndOpener;
class Placement;
class StatusBar;
class TAboutBox;
class TOptionsBox;
class StatusPanel;
class TaskListModel;
class TaskListView;

// The hidden holder of the last-update stamp; its text is the ledger's stamp, not a copy.
class LastUpdateField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LastUpdateField)

public:
    LastUpdateField(const TaskClock &clock, QWidget *parent);
    QString text() const;

private:
    const TaskClock &m_clock;
};

class TMainForm final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMainForm)

public:
    // What the window is given by whoever creates it: the system's clock, regional settings,
    // collation, boxes and files (tests hand in fixed ones).
    struct Services
    {
        const Clock &clock;
        const RegionalSettings &settings;
        const Collation &collation;
        DialogsAndOpener &dialogs;
        storage::FileSystem &fileSystem;
        // Where the state of a run goes when its save at the end fails, in this order.
        std::vector<std::filesystem::path> rescueFolders;
        // The data file as the start read it ahead, on another thread while the window was being made: the
        // first load takes it instead of reading the file itself. Empty: the first load reads the file.
        std::function<storage::DataFileContent()> readAhead = {};
        // Where the journal beside the data file is kept while the run holds the data file; none: no journal.
        storage::JournalDisk *journalDisk = nullptr;
    };

    // Builds the layout, arms both timers and runs FormCreate.
    explicit TMainForm(Services services);
    // Ends the run: hides the window and runs FormDestroy, once.
    void endRun();
    // Ends the run, unless that was done.
    ~TMainForm() override;

    TaskClock &ledger() { return m_ledger; }
    // Whether the first showing has found its outer size and place.
    bool isPlaced() const;

    // The About and options windows, created after the main window.
    void setCompanions(TAboutBox *aboutBox, TOptionsBox *optionsBox);

    void FormCreate();
    void FormDestroy();

    // Saves without showing anything, for a run whose display has gone: the data file, or
    // when that fails the rescue file (or, where that fails too, the journal keeps the run's changes). Never fails.
    void saveWithoutDisplay() noexcept;
    // Once the save at the end of the run has succeeded, the task lines are needed no more: they are freed on a
    // thread of their own, beside what is left of the end, rather than by the end of the process on its way out.
    // The list is empty afterwards. After a save at the end that failed, or before the end, everything stays.
    void freeTasksAlongside();

    // What the first load found of a run that did not end: the information box's text telling when that run's
    // last record was written and that its changes are restored (empty where nothing was restored), and the
    // journals it kept aside since they follow another version of the data file.
    const QString &journalNotice() const { return m_journalNotice; }
    const std::vector<storage::KeptFile> &keptAtStart() const { return m_keptAtStart; }
    // Hands the journal's records to the disk and waits until they are there; true when they are (false also
    // for a run without a journal).
    bool handOverJournal();

    // The task clock.
    void ListBox1Click();
    void UpdateTaskTime();
    void UpdateTotals();
    void UpdateAll();
    void Timer2Timer();
    void Action6Execute();

    // The data file: load and save.
    void Action10Execute();
    void Action11Execute();

    // The status bar and the information box.
    void Timer1Timer();
    void UpdateTime();
    void UpdateStatusbar();
    void MessageBox(const QString &text);

    // The command panels, at most one open under the tool bar.
    void HideAllToolbars();
    void ToolButton3Click();
    void Action1Execute();
    void Action2Execute();
    void Action8Execute();
    void Action12Execute();
    void Action13Execute();

    // The editing commands run by the panels' buttons.
    void Action3Execute();
    void btnTBRenameClick();
    void btnTBAdjustClick();
    void btnTBDeleteClick();
    void btnTBResetClick();

    // The Enter key in the panels' fields; true when the key was taken.
    bool editAddTaskKeyPress(int key);
    bool editAddDescKeyPress(int key);
    bool editRenameTaskKeyPress(int key);
    bool editRenameDescKeyPress(int key);
    bool editAdjustKeyPress(int key);

    // Quit, About, the export, the options and the Help menu.
    void Action4Execute();
    void Action5Execute();
    void Action9Execute();
    void Action15Execute();
    void Help2Click();
    void HelpontheWeb1Click();
    void ViewReleaseNotes1Click();
    void ViewLicense1Click();
    void QuendralHomePage1Click();
    void ContacttheAuthor1Click();

    // ActionList1: every command with its caption, tooltip, shortcut and picture; never disabled.
    QAction *Action1 = nullptr;
    QAction *Action2 = nullptr;
    QAction *Action3 = nullptr;
    QAction *Action4 = nullptr;
    QAction *Action5 = nullptr;
    QAction *Action6 = nullptr;
    QAction *Action8 = nullptr;
    QAction *Action9 = nullptr;
    QAction *Action10 = nullptr;
    QAction *Action11 = nullptr;
    QAction *Action12 = nullptr;
    QAction *Action13 = nullptr;
    QAction *Action15 = nullptr;

    // MainMenu1
    QMenu *File1 = nullptr;
    QMenu *Edit1 = nullptr;
    QMenu *Help1 = nullptr;

    // CoolBar1: band 0 the tool bar, bands 1 to 5 the command panels.
    QWidget *CoolBar1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QWidget *tbAdd = nullptr;
    QWidget *tbRename = nullptr;
    QWidget *tbAdjust = nullptr;
    QWidget *tbDelete = nullptr;
    QWidget *tbReset = nullptr;
    QLineEdit *editAddTask = nullptr;
    QLineEdit *editAddDesc = nullptr;
    QLineEdit *editRenameTask = nullptr;
    QLineEdit *editRenameDesc = nullptr;
    QLineEdit *editAdjust = nullptr;
    QPushButton *btnTBAdd = nullptr;
    QPushButton *btnTBRename = nullptr;
    QPushButton *btnTBAdjust = nullptr;
    QPushButton *btnTBDelete = nullptr;
    QPushButton *btnTBReset = nullptr;

    QLabel *Label1 = nullptr;
    TaskListView *ListBox1 = nullptr;
    LastUpdateField *editLastUpdate = nullptr;
    StatusBar *StatusBar1 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void buildStatusBar(QLayout *layout);
    void buildActions();
    void buildMenus();
    void buildCoolBar(QLayout *layout);
    void buildToolBar(QWidget *band);
    void buildCommandPanels(QWidget *row);
    void openPanel(QWidget *panel);
    bool ownsShortcut(const QKeyEvent &event) const;

    void openDocument(const QString &name);
    void writeDataFile();
    std::optional<std::filesystem::path> keepUnloadedDataFile(const storage::DiskVersion &onDisk);
    // Ends a load that failed: keeps the file that was not loaded whole; returns the failure to pass on, naming
    // where the file is kept.
    [[nodiscard]] Failure failedLoad(const Failure &failure, const storage::DiskVersion &onDisk);
    // The journal follows the state a load left: it begins anew, or, at the first load, goes on with the journal
    // of a run that did not end once that is replayed.
    // `loaded`: the load took the whole file; false where it failed part way. `loadedPrint`: the print of the state
    // the load took, where the read made it; empty otherwise. True where the journal of a run that did not end
    // changed the state the load left.
    bool followLoad(
        bool firstLoad, const storage::DiskVersion &onDisk, bool loaded, const std::string &loadedPrint) noexcept;
    bool takeEarlierJournal(const storage::DiskVersion &onDisk, bool loaded, const std::string &loadedPrint);
    // The state a journal's base carried has taken the place of what the load left: the file on disk is then
    // not what the window shows, and is kept before a save replaces it.
    void keepFileNotShown(const storage::DiskVersion &onDisk, bool loaded);
    // At the end of a run whose save failed: the journal goes where a rescue file holds the run, and is kept
    // otherwise.
    void keepJournalUnless(bool rescued) noexcept;

    Services m_services;
    TaskClock m_ledger;
    // The journal beside the data file, its writing thread and the recorder of every change of the state; a
    // run without a journal records into nothing.
    std::unique_ptr<storage::Journal> m_journal;
    std::unique_ptr<storage::JournalWriter> m_journalWriter;
    storage::NoJournal m_noJournal;
    storage::JournalRecorder m_recorder;
    QString m_journalNotice;
    std::vector<storage::KeptFile> m_keptAtStart;
    TAboutBox *m_aboutBox = nullptr;
    TOptionsBox *m_optionsBox = nullptr;
    QString m_exportFolder;
    // The data file exists but its last load failed: it is kept aside before it is replaced.
    bool m_dataFileUnloaded = false;
    // The first load has removed what killed saves of earlier runs left behind.
    bool m_leftoversRemoved = false;
    // What this run last read or wrote in the data file, to find out whether another program has changed it.
    storage::DiskVersion m_diskVersion;
    // The data file as it was when a load failed, and where it is kept.
    storage::DiskVersion m_unreadVersion;
    std::optional<std::filesystem::path> m_unreadKept;
    // A version another program had written, kept by a save and not yet named to the user.
    std::optional<std::filesystem::path> m_keptUntold;
    // The destruction's save runs: nothing more is shown but its failure.
    bool m_ending = false;
    bool m_ended = false;
    // The save at the end of the run has written the data file and put it in place.
    bool m_savedAtEnd = false;
    // After that save, the task lines were given up to be freed: the list is empty and no save writes it.
    bool m_tasksGivenUp = false;
    TaskListModel *m_model = nullptr;
    Placement *m_placement = nullptr;
};

} // namespace ui
} // namespace ledora
