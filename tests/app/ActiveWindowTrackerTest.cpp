// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ActiveWindowTracker.h"

#include "TestApplication.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QHideEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ledora::app {
namespace {

using testing::ElementsAre;

// Checks which window handle the tracker passes on as windows are shown, activated, hidden and
// destroyed. The fixture's callback appends each handle to a list, so a test can look at the
// latest record alone or at the whole sequence, repeats included. Real widgets are used, but
// activation and minimizing are events sent by hand, so no test waits for a window manager.
WindowHandle idOf(QWidget &widget)
{
    return static_cast<WindowHandle>(widget.winId());
}

/// A tracker whose records are kept in a list, and a main window to own the dialogs.
class ActiveWindowTrackerTest : public test::WithTestApplication, public testing::Test
{
protected:
    ActiveWindowTrackerTest()
    {
        m_tracker = std::make_unique<ActiveWindowTracker>([this](WindowHandle window) { m_records.push_back(window); });
    }

    // Gives 0 both when nothing was recorded and when the last record was "no window"; a test that
    // must tell these apart compares the whole list.
    WindowHandle recorded() const { return m_records.empty() ? 0 : m_records.back(); }

    // sendEvent delivers before it returns, so the record can be checked on the next line.
    static void activate(QWidget &window)
    {
        QEvent activation(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&window, &activation);
    }

    QMainWindow m_mainWindow;
    std::vector<WindowHandle> m_records;
    // Declared last, so destroyed first: the callback writes to the list, which must outlive the
    // tracker.
    std::unique_ptr<ActiveWindowTracker> m_tracker;
};

TEST_F(ActiveWindowTrackerTest, ShownWindowIsRecordedOnce)
{
    m_mainWindow.show();
    // Neither showing a visible window again nor activating the one already recorded may add a
    // second record.
    m_mainWindow.show();
    activate(m_mainWindow);
    EXPECT_THAT(m_records, ElementsAre(idOf(m_mainWindow)));
}

TEST_F(ActiveWindowTrackerTest, BoxShownBeforeTheMainWindowIsRecorded)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quendral Ledora"), QStringLiteral("Cannot open file"));
    box.show();
    EXPECT_EQ(recorded(), idOf(box));
}

TEST_F(ActiveWindowTrackerTest, DialogOpenInTheMainWindowWinsUntilItCloses)
{
    m_mainWindow.show();
    QDialog dialog(&m_mainWindow);
    dialog.show();
    EXPECT_EQ(recorded(), idOf(dialog));

    dialog.hide();
    EXPECT_EQ(recorded(), idOf(m_mainWindow)) << "the window active before the dialog takes its place";
}

TEST_F(ActiveWindowTrackerTest, ActivationMovesTheRecordBetweenShownWindows)
{
    QDialog options(&m_mainWindow);
    m_mainWindow.show();
    options.show();
    activate(m_mainWindow);
    EXPECT_EQ(recorded(), idOf(m_mainWindow));
    activate(options);
    EXPECT_EQ(recorded(), idOf(options));
}

TEST_F(ActiveWindowTrackerTest, DestroyedDialogGivesWayToTheOneBefore)
{
    m_mainWindow.show();
    auto box = std::make_unique<QMessageBox>(&m_mainWindow);
    box->show();
    ASSERT_EQ(recorded(), idOf(*box));
    box.reset();
    EXPECT_EQ(recorded(), idOf(m_mainWindow));
}

TEST_F(ActiveWindowTrackerTest, MinimizedWindowStaysRecorded)
{
    m_mainWindow.show();
    // Minimizing hides the window on the screen but not as a widget.
    QHideEvent minimized;
    // The bare event leaves isVisible() true, which is what sets minimizing apart from a call of
    // hide().
    QCoreApplication::sendEvent(&m_mainWindow, &minimized);
    EXPECT_EQ(recorded(), idOf(m_mainWindow));
}

TEST_F(ActiveWindowTrackerTest, AllWindowsHiddenRecordsNone)
{
    m_mainWindow.show();
    m_mainWindow.hide();
    // The whole list is compared because recorded() would give 0 for an empty one too.
    EXPECT_THAT(m_records, ElementsAre(idOf(m_mainWindow), WindowHandle { 0 }));
}

TEST_F(ActiveWindowTrackerTest, MenusToolTipsAndChildWidgetsAreNotWindowsOfOurs)
{
    m_mainWindow.show();
    QMenu menu(&m_mainWindow);
    menu.addAction(QStringLiteral("&Quit"));
    menu.popup(QPoint(10, 10));
    QLabel tip(QStringLiteral("tip"), nullptr, Qt::ToolTip);
    tip.show();
    // A child added to a parent already shown stays hidden until it is shown itself, so this makes
    // a show event for a widget that is no window.
    QLabel child(QStringLiteral("child"), &m_mainWindow);
    child.show();
    activate(child);

    EXPECT_THAT(m_records, ElementsAre(idOf(m_mainWindow)));
    menu.hide();
}

TEST_F(ActiveWindowTrackerTest, WindowShownAgainAfterHidingIsRecordedAgain)
{
    QDialog about(&m_mainWindow);
    m_mainWindow.show();
    about.show();
    about.hide();
    about.show();
    // Showing gives the main window, then the dialog; hiding the dialog gives the main window
    // back, and showing it again adds a fourth record.
    EXPECT_THAT(m_records, ElementsAre(idOf(m_mainWindow), idOf(about), idOf(m_mainWindow), idOf(about)));
}

} // namespace
} // namespace ledora::app
