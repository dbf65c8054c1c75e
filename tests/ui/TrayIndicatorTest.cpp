// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"

#include "ledger/TaskLine.h"
#include "ui/Pictures.h"
#include "ui/StatusBar.h"
#include "ui/TaskListView.h"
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

QImage trayPictureImage(bool running)
{
    return ui::trayPicture(running).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

class TrayIndicatorTest : public MainFormTest
{
protected:
    void start(int active, const std::string &third = {})
    {
        writeDataFile(MakeListItem("A100", "Design review", "90", "1.50") + "\r\n"
            + MakeListItem("B200", "Customer support", "45", "0.75") + "\r\n" + third + std::to_string(active) + "\r\n"
            + (active >= 0 ? "12/20/26 14:05:09" : "") + "\r\n");
        create().show();
        tray = new ui::TrayIndicator(*form);
    }

    QStringList menuTexts() const
    {
        QStringList texts;
        for (QAction *item : tray->menu()->actions())
            if (item->isVisible())
                texts << (item->isSeparator() ? QStringLiteral("-") : item->text() + (item->isChecked() ? "*" : ""));
        return texts;
    }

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
    EXPECT_EQ(menuTexts().mid(0, 3), (QStringList { "A100 Design review", "B200 Customer support", "C300 R&&D" }));
    item("C300 R&&D")->trigger();
    EXPECT_EQ(form->ledger().list().selection(), 2);
}

// A long list: tasks T000 to T(count - 1), each named by its row.
class LongListTrayTest : public TrayIndicatorTest
{
protected:
    void startLong(int count, int active)
    {
        destroy();
        std::string file;
        for (int row = 0; row < count; ++row)
            file += MakeListItem(taskNumber(row), "Task", "0", "0.00") + "\r\n";
        file += std::to_string(active) + "\r\n" + (active >= 0 ? "12/20/26 14:05:09" : "") + "\r\n";
        writeDataFile(file);
        create().show();
        tray = new ui::TrayIndicator(*form);
    }

    static std::string taskNumber(int row)
    {
        const std::string digits = std::to_string(row);
        return "T" + std::string(4 - digits.size(), '0') + digits;
    }
    static QString itemText(int row) { return QString::fromStdString(taskNumber(row)) + " Task"; }

    // The task items of the menu, the checked one marked.
    QStringList taskTexts() const
    {
        QStringList texts = menuTexts();
        return texts.mid(0, texts.indexOf(QStringLiteral("-")));
    }
    static QStringList rows(int first, int last, int checked)
    {
        QStringList texts;
        for (int row = first; row <= last; ++row)
            texts << itemText(row) + (row == checked ? "*" : "");
        return texts;
    }
};

TEST_F(LongListTrayTest, ListsTheTasksAroundTheActiveOne)
{
    struct Case
    {
        const char *name;
        int active;
        int first;
        int last;
    };
    const Case cases[] = {
        { "in the middle", 500, 490, 509 },
        { "near the top", 3, 0, 19 },
        { "the first", 0, 0, 19 },
        { "near the end", 995, 980, 999 },
        { "the last", 999, 980, 999 },
    };
    startLong(1000, 500);
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        form->ListBox1->userSelected(row.active);
        settle();
        EXPECT_EQ(taskTexts(), rows(row.first, row.last, row.active));
    }
}

TEST_F(LongListTrayTest, ChoosingATaskSelectsItsRow)
{
    startLong(1000, 500);
    item(itemText(495))->trigger();
    EXPECT_EQ(form->ledger().list().selection(), 495);
    settle();
    EXPECT_EQ(taskTexts(), rows(485, 504, 495)) << "the menu follows the new active task";
    item(itemText(504))->trigger();
    EXPECT_EQ(form->ledger().list().selection(), 504);
}

TEST_F(LongListTrayTest, WithNoTaskActiveListsTheTasksAroundTheLastThatWas)
{
    startLong(1000, 500);
    item("&Stop the Clock")->trigger();
    settle();
    EXPECT_EQ(taskTexts(), rows(490, 509, -1));

    startLong(1000, -1);
    EXPECT_EQ(taskTexts(), rows(0, 19, -1)) << "from the start of the list when none was";
}

// A change of the list or the minute tick costs the menu the tasks it shows, not the list's length, and
// leaves the items alone where they show the same tasks.
TEST_F(LongListTrayTest, KeepsItsItemsWhileTheTasksTheyShowStay)
{
    startLong(1000, 500);
    const QList<QAction *> before = tray->menu()->actions();
    clock.advanceSeconds(60);
    ASSERT_TRUE(QMetaObject::invokeMethod(form->Timer2, "timeout"));
    form->ledger().list().replace(10, MakeListItem("T0010", "Renamed far away", "0", "0.00"));
    settle();
    EXPECT_EQ(tray->menu()->actions(), before);

    form->ledger().list().remove(499);
    settle();
    EXPECT_EQ(taskTexts(), rows(489, 498, -1) + rows(500, 509, 500)) << "the active task's row moved up by one";
}

TEST_F(LongListTrayTest, ShowsAListOfTwentyTasksWhole)
{
    startLong(20, 19);
    EXPECT_EQ(taskTexts(), rows(0, 19, 19));
    startLong(21, 20);
    EXPECT_EQ(taskTexts(), rows(1, 20, 20));
}

TEST_F(TrayIndicatorTest, ShowBringsAMinimizedWindowBack)
{
    start(-1);
    form->showMinimized();
    item("S&how Quendral Ledora")->trigger();
    EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(form->isVisible());
}

// The end of a run takes the icon down with the window, before the process may end without the toolkit's
// teardown.
TEST_F(TrayIndicatorTest, GoesAtTheEndOfTheRun)
{
    start(0);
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
    const auto before = children();
    ui::TrayIndicator::showAfterStartUp(*form);
    EXPECT_EQ(children(), before + 1) << "waiting for the window to be on the screen";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->findChild<ui::TrayIndicator *>(), nullptr);
    EXPECT_EQ(children(), before + 1) << "it looked once the window was on the screen, and looks on for a tray "
                                         "that comes later";
}

TEST(TrayPicture, IsTheStopwatchWhileRunningAndGreyedOtherwise)
{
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
