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

#include <QMainWindow>

#include <array>
#include <filesystem>
#include <vector>

class QLabel;
class QLayout;
class QTimer;

namespace ledora {
namespace storage {
class FileSystem;
}

namespace ui {

class Dialogs;
class StatusBar;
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
        Dialogs &dialogs;
        storage::FileSystem &fileSystem;
        // Where the state of a run goes when its save at the end fails, in this order.
        std::vector<std::filesystem::path> rescueFolders;
    };

    // Builds the layout, arms both timers and runs FormCreate.
    explicit TMainForm(Services services);
    // Hides the window and runs FormDestroy.
    ~TMainForm() override;

    TaskClock &ledger() { return m_ledger; }

    void FormCreate();
    void FormDestroy();

    // Saves without showing anything, for a run whose display has gone: the data file, or
    // when that fails the rescue file. Never fails.
    void saveWithoutDisplay() noexcept;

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

    QWidget *CoolBar1 = nullptr;
    QLabel *Label1 = nullptr;
    TaskListView *ListBox1 = nullptr;
    LastUpdateField *editLastUpdate = nullptr;
    StatusBar *StatusBar1 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void buildStatusBar(QLayout *layout);
    void placeOnDesktop();

    Services m_services;
    TaskClock m_ledger;
    TaskListModel *m_model = nullptr;
    bool m_placed = false;
};

} // namespace ui
} // namespace ledora
