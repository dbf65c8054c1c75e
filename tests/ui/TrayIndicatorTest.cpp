// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"

#include "ledger/TaskLine.h"
#include "ui/Pictures.h"
#include "ui/StatusBar.h"
#include "ui/TrayIndicator.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

namespace ledora::test {
namespace {

// Checks what the tray indicator tells about the main window and what its menu does to it. A test
// loads a small data file, puts an indicator on the shown window, triggers menu items or window
// commands, and reads the tooltip, the menu and the ledger. The indicator catches up only after a
// command is over, so settle() comes between a change and a look at the tooltip, while the ledger
// can be read at once. The last tests cover a platform without a tray and the pictures themselves.
QImage trayPictureImage(bool running)
{
    return ui::trayPicture(running).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Tests call start() first, as tray is null until then.
class TrayIndicatorTest : public MainFormTest
{
protected:
    void start(int active, const std::string &third = {})
    {
        // The third line must bring its own line break, since the active index follows it
        // directly. start(1) writes index 1 and a stamp; start(-1) leaves the stamp's line empty.
        writeDataFile(MakeListItem("A100", "Design review", "90", "1.50") + "\r\n"
            + MakeListItem("B200", "Customer support", "45", "0.75") + "\r\n" + third + std::to_string(active) + "\r\n"
            + (active >= 0 ? "12/20/26 14:05:09" : "") + "\r\n");
        create().show();
        tray = new ui::TrayIndicator(*form);
    }

    // Writes the visible menu as plain texts: a separator becomes "-" and a checked item gets a
    // "*" at its end. Hidden items are left out.
    QStringList menuTexts() const
    {
        QStringList texts;
        for (QAction *item : tray->menu()->actions())
            if (item->isVisible())
                texts << (item->isSeparator() ? QStringLiteral("-") : item->text() + (item->isChecked() ? "*" : ""));
        return texts;
    }

    // Compares the whole text, with its "&" marks, and gives null when none matches. The tests
    // trigger the result directly, so the text has to be exact.
    QAction *item(const QString &text) const
    {
        for (QAction *action : tray->menu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // The indicator reads the window once the command that changed it is over.
    void settle() { QTest::qWait(5); }

    ui::TrayIndicator *tray = nullptr;
};

TEST_F(TrayIndicatorTest, NamesTheActiveTaskItsMinutesAndTheTotals)
{
    start(1);
    // The totals add both lines: 90 + 45 minutes and 1.50 + 0.75 hours.
    EXPECT_EQ(tray->icon()->toolTip(), "B200 Customer support: 45 minutes\nTotal: 135 minutes, 2.25 hours");
    EXPECT_TRUE(tray->showsRunning());
    EXPECT_EQ(menuTexts(),
        (QStringList { "A100 Design review", "B200 Customer support*", "-", "&Stop the Clock", "S&how Quendral Ledora",
            "-", "&Quit" }));
}

TEST_F(TrayIndicatorTest, ChoosingATaskIsAClickOnItsLine)
{
    start(1);
    form->Action13Execute();
    clock.advanceSeconds(40);
    item("A100 Design review")->trigger();
    EXPECT_EQ(form->ledger().list().selection(), 0);
    // 40 seconds count as one minute, so 90 becomes 91 on the line chosen, not on B200, which was
    // active until then.
    EXPECT_EQ(GetMinutes(form->ledger().list().item(0)), "91") << "the 40 seconds since the stamp go to A100";
    EXPECT_EQ(panel(3), " A100   Design review                 ");
    EXPECT_EQ(form->editRenameDesc->text().trimmed(), "Design review") << "the open rename panel follows";
    settle();
    EXPECT_EQ(tray->icon()->toolTip(), "A100 Design review: 91 minutes\nTotal: 135 minutes, 2.25 hours")
        << "the totals follow at the next minute tick, as in the status bar";
    EXPECT_EQ(menuTexts().mid(0, 2), (QStringList { "A100 Design review*", "B200 Customer support" }));
}

TEST_F(TrayIndicatorTest, FollowsTheMinuteTick)
{
    start(1);
    clock.advanceSeconds(60);
    // The timer's signal is raised by hand, so no real minute has to pass. The test clock goes
    // forward first, as the tick reads it: 45 + 1 minutes for the task, and 136 minutes are 2.27
    // hours.
    ASSERT_TRUE(QMetaObject::invokeMethod(form->Timer2, "timeout"));
    settle();
    EXPECT_EQ(tray->icon()->toolTip(), "B200 Customer support: 46 minutes\nTotal: 136 minutes, 2.27 hours");
}

TEST_F(TrayIndicatorTest, ReadsNoActiveTaskWhileTheClockIsStoppedOrHeld)
{
    start(1);
    item("&Stop the Clock")->trigger();
    settle();
    EXPECT_EQ(form->ledger().state(), TaskClock::State::Stopped);
    EXPECT_EQ(tray->icon()->toolTip(), "No Active Task");
    EXPECT_FALSE(tray->showsRunning());

    // Choosing a task starts the clock again, which the second half needs: deleting the active
    // line then leaves it held, with no item checked.
    item("B200 Customer support")->trigger();
    form->Action2Execute();
    form->btnTBDelete->click();
    settle();
    ASSERT_EQ(form->ledger().state(), TaskClock::State::Held);
    EXPECT_EQ(panel(3), " B200   Customer support              ") << "the status bar keeps its text";
    EXPECT_EQ(tray->icon()->toolTip(), "No Active Task");
    EXPECT_FALSE(tray->showsRunning());
    EXPECT_EQ(menuTexts(),
        (QStringList { "A100 Design review", "-", "&Stop the Clock", "S&how Quendral Ledora", "-", "&Quit" }));
}

TEST_F(TrayIndicatorTest, ShowsAnAmpersandInADescriptionAsItStands)
{
    start(-1, MakeListItem("C300", "R&D", "0", "0.00") + "\r\n");
    // A single "&" in a menu text marks the shortcut letter, so a literal one is doubled to be
    // shown.
    EXPECT_EQ(menuTexts().mid(0, 3), (QStringList { "A100 Design review", "B200 Customer support", "C300 R&&D" }));
    item("C300 R&&D")->trigger();
    EXPECT_EQ(form->ledger().list().selection(), 2);
}

TEST_F(TrayIndicatorTest, ShowBringsAMinimizedWindowBack)
{
    start(-1);
    form->showMinimized();
    item("S&how Quendral Ledora")->trigger();
    // Qt counts a minimized window as visible too, so it is this flag that proves the restoring.
    EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(form->isVisible());
}

// The end of a run takes the icon down with the window, before the process may end without the toolkit's
// teardown.
TEST_F(TrayIndicatorTest, GoesAtTheEndOfTheRun)
{
    start(0);
    // An icon that was never shown would pass the check below without endRun() doing anything.
    tray->icon()->show();
    form->endRun();
    EXPECT_FALSE(tray->icon()->isVisible());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainFormTest, WithoutATrayNothingIsPutUp)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray";
    create();
    const auto children = [this] { return form->findChildren<QObject *>(Qt::FindDirectChildrenOnly).size(); };
    form->show();
    // Counted after show(), so that children made by showing the window do not enter the
    // comparison.
    const auto before = children();
    ui::TrayIndicator::showAfterStartUp(*form);
    EXPECT_EQ(children(), before + 1) << "waiting for the window to be on the screen";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QCoreApplication::processEvents();
    // Carries out pending deleteLater() calls, so that objects already given up are not counted as
    // children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->findChild<ui::TrayIndicator *>(), nullptr);
    EXPECT_EQ(children(), before + 1) << "it looked once the window was on the screen, and looks on for a tray "
                                         "that comes later";
}

TEST(TrayPicture, IsTheStopwatchWhileRunningAndGreyedOtherwise)
{
    // Both pictures are converted to one pixel format, so comparing them compares their colours.
    // The loop below counts exact matches of a single green among the 16 by 16 pixels.
    const QImage running = trayPictureImage(true);
    const QImage stopped = trayPictureImage(false);
    EXPECT_NE(running, stopped);
    EXPECT_EQ(stopped, ui::imageListPicture(2).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32))
        << "the greyed stopwatch of the image list";
    int green = 0;
    for (int y = 0; y < running.height(); ++y)
        for (int x = 0; x < running.width(); ++x)
            green += QColor(running.pixel(x, y)) == QColor(0x8a, 0xe2, 0x34);
    EXPECT_GE(green, 6) << "the running stopwatch's green sweep";
    // Each size a tray asks for is drawn at that size.
    for (const int size : { 16, 22, 24, 32, 44, 48 })
        EXPECT_EQ(ui::trayPicture(true).pixmap(size, size).size(), QSize(size, size)) << size;
}

} // namespace
} // namespace ledora::test
