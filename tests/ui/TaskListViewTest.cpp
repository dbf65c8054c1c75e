// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"

#include "ledger/TaskLine.h"
#include "ui/TaskListModel.h"
#include "ui/TaskListView.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace ledora::test {
namespace {

// Drives the main window's task list with real mouse and key events and checks that the view, the
// ledger's selection and the clock agree. The fixture writes a data file of three tasks with none
// active, then creates and shows the window, and a spy counts the userSelected signals from there
// on. Input goes into the view and results are read from the ledger, while selections made by code
// go the other way. The two scroll tests at the end load 500 lines of their own instead.
class TaskListViewTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        std::string text;
        for (const char *number : { "1", "2", "3" })
            text += MakeListItem(number, "task", "0", "0.00") + "\r\n";
        // After the tasks come the index of the active one, -1 for none, and an empty line. The
        // file has to be there before create().
        writeDataFile(text + "-1\r\n\r\n");
        create().show();
        QCoreApplication::processEvents();
        spy = std::make_unique<QSignalSpy>(form->ListBox1, &ui::TaskListView::userSelected);
    }

    // visualRect gives viewport coordinates, so the point fits events sent to the viewport and
    // pixels grabbed from it, not the list widget itself.
    QPoint centreOfRow(int row) const
    {
        auto *view = form->ListBox1;
        return view->visualRect(view->model()->index(row, 0)).center();
    }

    void click(int row) { QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, {}, centreOfRow(row)); }

    std::unique_ptr<QSignalSpy> spy;
};

// Where the panel's field had the focus, closing the panels hands it to the list; with no line
// selected, no line may look as if it were.
TEST_F(TaskListViewTest, TheListTakingTheFocusWithoutAnActiveTaskMarksNoLine)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Action1Execute();
    ASSERT_TRUE(form->editAddTask->hasFocus());
    auto *clear = form->findChild<QToolButton *>("ToolButton3");
    ASSERT_TRUE(clear);
    clear->click();
    ASSERT_TRUE(form->ListBox1->hasFocus());
    EXPECT_FALSE(form->ListBox1->currentIndex().isValid());

    const QImage shown = form->ListBox1->viewport()->grab().toImage();
    // Takes a pixel near the right edge at the middle of the row's height. Equal rows could both
    // be marked, hence the second comparison with the palette's base colour.
    const auto background = [&](int row) { return shown.pixelColor(shown.width() - 4, centreOfRow(row).y()); };
    EXPECT_EQ(background(0), background(1)) << "the first line is marked";
    EXPECT_EQ(background(0), form->ListBox1->palette().color(QPalette::Base));

    QTest::keyClick(form->ListBox1, Qt::Key_Down);
    EXPECT_EQ(form->ledger().list().selection(), 0) << "the keyboard starts at the first line";
}

TEST_F(TaskListViewTest, AClickSelectsTheLineAndStartsItsClock)
{
    // Rows count from 0 and the task numbers from 1, so row 1 is the task whose number the panel
    // shows as 2.
    click(1);
    EXPECT_EQ(form->ledger().list().selection(), 1);
    EXPECT_EQ(form->ledger().state(), TaskClock::State::Running);
    EXPECT_EQ(form->ListBox1->selectionModel()->selectedRows().value(0).row(), 1);
    EXPECT_TRUE(panel(3).startsWith(" 2 "));
}

// The second click changes no selection, so the signal must come from the click itself. The 90
// seconds between the clicks are 1.5 minutes, which the line shows as 2.
TEST_F(TaskListViewTest, AClickOnTheSelectedLineRunsTheSelectionAgain)
{
    click(0);
    clock.advanceSeconds(90);
    click(0);
    EXPECT_EQ(spy->count(), 2);
    EXPECT_EQ(GetMinutes(form->ledger().list().GetListItem(0)), "2");
}

TEST_F(TaskListViewTest, CtrlClickNeverDeselectsAndAClickBelowTheLinesChangesNothing)
{
    click(2);
    // In Qt's usual single selection, Ctrl and a click on the selected row would deselect it, and
    // a click on the empty area would clear the selection.
    QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOfRow(2));
    EXPECT_EQ(form->ledger().list().selection(), 2);
    QTest::mouseClick(
        form->ListBox1->viewport(), Qt::LeftButton, {}, QPoint(5, form->ListBox1->viewport()->height() - 2));
    EXPECT_EQ(form->ledger().list().selection(), 2);
    EXPECT_EQ(form->ListBox1->selectionModel()->selectedRows().size(), 1);
}

// The selection goes from row 0 to 1 with Down, to 2 with End, stays there at the next Down, and
// returns to 1 with Up. The click, the first Down and End make the three signals counted before
// Up.
TEST_F(TaskListViewTest, TheKeyboardMovesTheSelectionAndRunsIt)
{
    click(0);
    form->ListBox1->setFocus();
    QTest::keyClick(form->ListBox1, Qt::Key_Down);
    EXPECT_EQ(form->ledger().list().selection(), 1);
    QTest::keyClick(form->ListBox1, Qt::Key_End);
    EXPECT_EQ(form->ledger().list().selection(), 2);
    QTest::keyClick(form->ListBox1, Qt::Key_Down);
    EXPECT_EQ(spy->count(), 3) << "no move past the last line, no selection";
    QTest::keyClick(form->ListBox1, Qt::Key_Up);
    EXPECT_EQ(form->ledger().list().selection(), 1);
    EXPECT_EQ(form->ListBox1->selectionModel()->selectedRows().value(0).row(), 1);
}

TEST_F(TaskListViewTest, ASelectionFromCodeIsShownButRunsNothing)
{
    // The ledger's own selection starts the clock and moves the mark in the view, without
    // userSelected being emitted. Selecting -1 takes the mark away again.
    form->ledger().list().select(1);
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(form->ListBox1->selectionModel()->selectedRows().value(0).row(), 1);
    EXPECT_EQ(form->ledger().state(), TaskClock::State::Running);
    EXPECT_EQ(form->editLastUpdate->text(), "") << "the clock's stamp is set only by the selection handler";
    form->ledger().list().select(-1);
    EXPECT_TRUE(form->ListBox1->selectionModel()->selectedRows().isEmpty());
}

TEST_F(TaskListViewTest, AReplacedLineIsRepaintedInPlace)
{
    click(0);
    // The row must keep its place and its mark, which removing and inserting a line could lose.
    form->ledger().list().replace(0, MakeListItem("9", "renamed", "5", "0.08"));
    EXPECT_EQ(form->ListBox1->model()->index(0, 0).data().toString().toStdString(),
        MakeListItem("9", "renamed", "5", "0.08"));
    EXPECT_EQ(form->ListBox1->selectionModel()->selectedRows().value(0).row(), 0);
}

TEST_F(TaskListViewTest, AHugeLineShowsItsStartAndStaysWholeInTheList)
{
    // 8 << 20 adds 8388608 characters. Only the text for display is cut, to shownCharacters; the
    // ledger's item must stay complete, or the task line would lose data.
    const std::string huge = MakeListItem("4", "huge", "0", "0.00") + std::string(8 << 20, 'x');
    form->ledger().list().add(huge);
    const QString shown = form->ListBox1->model()->index(3, 0).data().toString();
    EXPECT_EQ(shown.toStdString(), huge.substr(0, ui::TaskListModel::shownCharacters));
    EXPECT_EQ(form->ledger().list().item(3), huge);
    // Long fields and 100 trailing blanks still stay under the limit, so this line comes back
    // uncut.
    const std::string ordinary = MakeListItem("5", std::string(38, 'd'), "12345", "205.75") + std::string(100, ' ');
    form->ledger().list().add(ordinary);
    EXPECT_EQ(form->ListBox1->model()->index(4, 0).data().toString().toStdString(), ordinary);
}

// The active line of a long list is in view once the window shows, also when the list filled before it did.
TEST(TaskListViewScroll, TheActiveLineOfALoadedFileIsInViewWhenTheWindowShows)
{
    // The fixture is made by hand inside a plain TEST, so googletest calls neither SetUp nor
    // TearDown on it. TestBody therefore writes the file and creates the window itself.
    class LongList : public MainFormTest
    {
    public:
        void TestBody() override
        {
            std::string text;
            for (int i = 0; i < 500; ++i)
                text += MakeListItem(std::to_string(1000 + i), "task", "0", "0.00") + "\r\n";
            writeDataFile(text + "400\r\n\r\n");
            create().show();
            QCoreApplication::processEvents();
            auto *view = form->ListBox1;
            const QRect active = view->visualRect(view->model()->index(400, 0));
            EXPECT_TRUE(view->viewport()->rect().intersects(active)) << active.y();
            EXPECT_EQ(view->selectionModel()->selectedRows().value(0).row(), 400);
        }
    } test;
    test.TestBody();
}

// The active line at the foot of the view stays in view when the window shrinks, as when scroll bars take room.
TEST(TaskListViewScroll, TheActiveLineInViewStaysInViewWhenTheWindowShrinks)
{
    class Shrinking : public MainFormTest
    {
    public:
        void TestBody() override
        {
            std::string text;
            for (int i = 0; i < 500; ++i)
                text += MakeListItem(std::to_string(1000 + i), "task", "0", "0.00") + "\r\n";
            writeDataFile(text + "400\r\n\r\n");
            create().show();
            QCoreApplication::processEvents();
            auto *view = form->ListBox1;
            const QModelIndex active = view->model()->index(400, 0);
            // Wholly in view from top to bottom; a line wider than the view goes past it at the side.
            const auto wholeInView = [&] {
                const QRect rect = view->visualRect(active);
                return rect.top() >= 0 && rect.bottom() < view->viewport()->height();
            };
            // Without this starting point the check after the resize would prove nothing.
            ASSERT_TRUE(wholeInView()) << view->visualRect(active).y() << " in " << view->viewport()->height();
            // Taking away three row heights puts a line at the foot of the view outside it, unless
            // the view scrolls after it.
            form->resize(form->width(), form->height() - 3 * view->visualRect(active).height());
            QCoreApplication::processEvents();
            EXPECT_TRUE(wholeInView()) << view->visualRect(active).y() << " in " << view->viewport()->height();
        }
    } test;
    test.TestBody();
}

} // namespace
} // namespace ledora::test
