// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <cstddef>
#include <vector>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace ledora::ui {

class TMainForm;

// The running task in the desktop's system tray: the stopwatch while a task is active, greyed
// while the clock is stopped or held; a tooltip with the active task, its minutes and the
// totals of the status bar; a menu of the tasks, of a long list those around the active one
// (choosing one selects it as a click on its line does), Stop the Clock, Show Quendral Ledora
// and Quit (as Ctrl+Q, with its save). A click on the icon brings the main window forward. It
// only adds a way in: the close box still ends the program, and without a tray nothing changes.
class TrayIndicator final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrayIndicator)

public:
    // Puts the indicator up where the desktop offers a tray, once the main window is on the
    // screen (or a moment after the start, should it start minimized), so that it costs the
    // start-up nothing. Call it once the main window has been shown.
    static void showAfterStartUp(TMainForm &form);

    // The indicator of `form`, owned by it; shown at once.
    explicit TrayIndicator(TMainForm &form);
    ~TrayIndicator() override;

    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu; }
    bool showsRunning() const { return m_running; }

    // Brings the main window forward as a second start does: restored when minimized, raised
    // and activated, with a modal window of its own in front of it.
    void showMainWindow();

    // Reads the window's state into the picture, the tooltip and the menu. It runs after every
    // change of the list, its selection or the totals, once the command that made it is over.
    void refresh();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openMenuOnRelease();
    void scheduleRefresh();
    void updateTaskItems();
    void enableForModalWindows();
    QString toolTipText() const;

    TMainForm &m_form;
    QSystemTrayIcon *m_icon;
    QMenu *m_menu;
    QAction *m_tasksEnd;
    QAction *m_stop;
    QAction *m_quit;
    std::vector<QAction *> m_taskItems;
    std::size_t m_firstTaskRow = 0; // the row of the first task item
    std::size_t m_aroundRow = 0; // the row the items of a long list stand around
    QTimer *m_pending;
    QIcon m_runningPicture;
    QIcon m_stoppedPicture;
    bool m_running = false;
    QPointer<QWidget> m_embedded;
    QTimer *m_toolTipWakeUp = nullptr;
};

} // namespace ledora::ui
