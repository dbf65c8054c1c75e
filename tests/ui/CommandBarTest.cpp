// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"

#include "ledger/TaskLine.h"
#include "support/NamedRow.h"
#include "ui/Pictures.h"
#include "ui/StatusBar.h"
#include "ui/TaskListView.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace ledora::test {
namespace {

// Builds one list line with its hours field fixed at 0.00. It serves both as input and as the
// expected line, so it fits only where the hours are still 0.00; a line whose hours were worked
// out needs MakeListItem itself.
std::string task(const char *number, const char *description, const char *minutes)
{
    return MakeListItem(number, description, minutes, "0.00");
}

// Adds to the form's fixture a fixed list of three tasks and short ways to press keys, type, and
// read the open panel and the minutes. The tests mix real key events with direct calls to the
// form's handlers; only the key events exercise focus and shortcuts.
class CommandBarTest : public MainFormTest
{
protected:
    // The data text is the task lines, then the index of the active task, then the time of the
    // last update. With active at -1 the time line stays empty but is still written. The minutes
    // are 20, 0 and 5, which the totals in the tests below build on.
    void startWithThreeTasks(int active)
    {
        startActive(task("1", "first", "20") + "\r\n" + task("2", "second", "0") + "\r\n" + task("3", "third", "5")
            + "\r\n" + std::to_string(active) + "\r\n" + (active >= 0 ? "12/20/26 14:05:09" : "") + "\r\n");
    }

    // Gives the first visible panel in this fixed order, or null when none is. Two panels open at
    // once would therefore go unnoticed except as the earlier one. A widget counts as visible in
    // Qt only while its parents are shown too.
    QWidget *openPanel() const
    {
        for (QWidget *panel : { form->tbAdd, form->tbRename, form->tbAdjust, form->tbDelete, form->tbReset })
            if (panel->isVisible())
                return panel;
        return nullptr;
    }

    void type(QWidget *widget, const QString &text) { QTest::keyClicks(widget, text); }
    void key(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(widget, key, modifiers);
    }
    // Reads the ledger's own list and not what the window paints, so a check on it tells whether
    // the task itself changed.
    std::string minutes(int index) const { return GetMinutes(form->ledger().list().GetListItem(index)); }
};

TEST_F(CommandBarTest, AfterStartNoPanelIsOpenAndTheBandContainerKeepsItsHeight)
{
    startWithThreeTasks(-1);
    EXPECT_EQ(openPanel(), nullptr);
    EXPECT_EQ(form->CoolBar1->height(), 59);
    EXPECT_TRUE(form->ToolBar1->isVisible());
    // The panels are disabled as well as hidden.
    for (QWidget *panel : { form->tbAdd, form->tbRename, form->tbAdjust, form->tbDelete, form->tbReset })
        EXPECT_FALSE(panel->isEnabled()) << panel->objectName().toStdString();
}

TEST_F(CommandBarTest, ADayOfWorkWithTheKeyboardAddsATask)
{
    startWithThreeTasks(-1);
    key(form->ListBox1, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(openPanel(), form->tbAdd);
    EXPECT_TRUE(form->editAddTask->hasFocus());
    type(form->editAddTask, "a100");
    // Return in the number field only moves on to the description; Return there adds the task. The
    // new line lands at index 3, behind the three given ones, and its number has become A100.
    key(form->editAddTask, Qt::Key_Return);
    EXPECT_TRUE(form->editAddDesc->hasFocus());
    type(form->editAddDesc, "Design review");
    key(form->editAddDesc, Qt::Key_Return);
    EXPECT_EQ(form->ledger().list().item(3), task("A100", "Design review", "0"));
    EXPECT_EQ(openPanel(), form->tbAdd) << "the add panel stays open for the next task";
    EXPECT_TRUE(form->editAddTask->text().isEmpty());
    EXPECT_TRUE(form->editAddDesc->text().isEmpty());
    EXPECT_TRUE(form->editAddTask->hasFocus());
}

TEST_F(CommandBarTest, FieldsTurnLettersToCapitalsAndRefuseCharactersBeyondTheirLength)
{
    startWithThreeTasks(-1);
    form->Action1Execute();
    // Seven letters go in and six stay; of the forty below, 38 stay. These are the widths to which
    // the number and the description are padded in a list line, as the rename tests show.
    type(form->editAddTask, "abcdefg");
    EXPECT_EQ(form->editAddTask->text(), "ABCDEF");
    type(form->editAddDesc, QString(40, QLatin1Char('d')));
    EXPECT_EQ(form->editAddDesc->text(), QString(38, QLatin1Char('d')));
    form->Action8Execute();
    type(form->editAdjust, "0x1f");
    EXPECT_EQ(form->editAdjust->text(), "0X1F");
}

// A line edit normally takes Ctrl+A itself to select its text, so this holds only while the form's
// shortcut wins over the field with the focus.
TEST_F(CommandBarTest, CtrlAInAFieldOpensTheAddPanelInsteadOfSelectingText)
{
    startWithThreeTasks(0);
    form->Action13Execute();
    ASSERT_EQ(openPanel(), form->tbRename);
    form->editRenameDesc->setFocus();
    key(form->editRenameDesc, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(openPanel(), form->tbAdd);
    EXPECT_TRUE(form->editAddTask->hasFocus());
    EXPECT_FALSE(form->editRenameDesc->hasSelectedText());

    type(form->editAddTask, "7");
    key(form->editAddTask, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(openPanel(), form->tbAdd);
    EXPECT_EQ(form->editAddTask->text(), "7") << "opening the open panel keeps what was typed";
}

struct ShortcutCase : test::NamedRow
{
    QKeyCombination keys;
    // Looked up with findChild as a QAction, so it must match the object name exactly; the test
    // stops at once when nothing is found.
    const char *action; // the object name of the action or menu item it runs
};

class ShortcutFromAField : public CommandBarTest, public testing::WithParamInterface<ShortcutCase>
{
};

// The panels are opened by calling their handlers directly, which does not trigger the action.
// Each of the three fields thus adds exactly one signal, from the key press, even in the row whose
// own action opens one of these panels.
TEST_P(ShortcutFromAField, RunsItsCommandWhateverFieldHasTheFocus)
{
    startWithThreeTasks(0);
    auto *action = form->findChild<QAction *>(GetParam().action);
    ASSERT_TRUE(action);
    QSignalSpy triggered(action, &QAction::triggered);
    // Pairs of pointers to members, a handler and the field it brings up. They are applied to
    // form.get() because the operator for them needs the plain pointer.
    for (auto [open, field] : { std::pair { &ui::TMainForm::Action1Execute, &ui::TMainForm::editAddDesc },
             std::pair { &ui::TMainForm::Action8Execute, &ui::TMainForm::editAdjust },
             std::pair { &ui::TMainForm::Action13Execute, &ui::TMainForm::editRenameTask } }) {
        if (GetParam().keys == QKeyCombination(Qt::CTRL, Qt::Key_Q))
            break; // quitting ends the test's own message loop
        (form.get()->*open)();
        (form.get()->*field)->setFocus();
        QTest::keyClick((form.get()->*field), GetParam().keys.key(), GetParam().keys.keyboardModifiers());
    }
    // The quit row left the loop before pressing anything, so for it only the key bound to the
    // action is checked.
    if (GetParam().keys != QKeyCombination(Qt::CTRL, Qt::Key_Q)) {
        EXPECT_EQ(triggered.count(), 3);
    }
    EXPECT_EQ(action->shortcut(), QKeySequence(GetParam().keys));
}

// The modifiers must match exactly, as Ctrl+O reloads while Ctrl+Alt+O opens the options.
INSTANTIATE_TEST_SUITE_P(Keys, ShortcutFromAField,
    testing::Values(ShortcutCase { "AddTask", QKeyCombination(Qt::CTRL, Qt::Key_A), "Action1" },
        ShortcutCase { "DeleteTask", QKeyCombination(Qt::CTRL, Qt::Key_D), "Action2" },
        ShortcutCase { "Quit", QKeyCombination(Qt::CTRL, Qt::Key_Q), "Action4" },
        ShortcutCase { "About", QKeyCombination(Qt::CTRL, Qt::Key_H), "Action5" },
        ShortcutCase { "StopTheClock", QKeyCombination(Qt::CTRL, Qt::Key_E), "Action6" },
        ShortcutCase { "AdjustTime", QKeyCombination(Qt::CTRL, Qt::Key_T), "Action8" },
        ShortcutCase { "Reload", QKeyCombination(Qt::CTRL, Qt::Key_O), "Action10" },
        ShortcutCase { "Save", QKeyCombination(Qt::CTRL, Qt::Key_S), "Action11" },
        ShortcutCase { "ResetAllTimes", QKeyCombination(Qt::CTRL, Qt::Key_R), "Action12" },
        ShortcutCase { "RenameTask", QKeyCombination(Qt::CTRL, Qt::Key_N), "Action13" },
        ShortcutCase { "Options", QKeyCombination(Qt::CTRL | Qt::ALT, Qt::Key_O), "Action15" },
        ShortcutCase { "Help", QKeyCombination(Qt::Key_F1), "Help2" }),
    test::rowName);

TEST_F(CommandBarTest, SaveAndReloadRunFromTheirShortcuts)
{
    startWithThreeTasks(-1);
    form->Action1Execute();
    type(form->editAddTask, "9");
    key(form->editAddTask, Qt::Key_Return);
    key(form->editAddDesc, Qt::Key_Return);
    key(form->editAddTask, Qt::Key_S, Qt::ControlModifier);
    EXPECT_NE(dataFile().find(task("9", "", "0")), std::string::npos);
    // Put straight into the list and never saved. The list now has five lines, and the reload
    // takes it back to the four in the file, which shows that the file was read again.
    form->ledger().list().add(task("8", "", "0"));
    key(form->editAddTask, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(form->ledger().list().count(), 4u);
}

// Opening the panel strips the padding, whereas a click in the list with the panel open puts in
// the fields as they are stored: "2" with five spaces makes 6 characters, "second" with 32 makes
// 38.
TEST_F(CommandBarTest, TheRenamePanelIsFilledTrimmedAndFollowsTheSelectionUntrimmed)
{
    startWithThreeTasks(0);
    form->Action13Execute();
    EXPECT_EQ(form->editRenameTask->text(), "1");
    EXPECT_EQ(form->editRenameDesc->text(), "first");
    EXPECT_TRUE(form->editRenameTask->hasFocus());

    form->ledger().list().select(1);
    form->ListBox1Click();
    EXPECT_EQ(form->editRenameTask->text(), "2     ");
    EXPECT_EQ(form->editRenameDesc->text(), "second" + QString(32, QLatin1Char(' ')));
}

TEST_F(CommandBarTest, RenamingWithoutActiveTaskSaysSoAndEmptiesTheFields)
{
    startWithThreeTasks(-1);
    // Text left in the field beforehand, so that finding it empty afterwards proves it was
    // cleared. Opening the panel and pressing its button each give their own message.
    form->editRenameTask->setText("X");
    form->Action13Execute();
    EXPECT_EQ(dialogs.informations, QStringList { "Please select the task you want to rename." });
    EXPECT_TRUE(form->editRenameTask->text().isEmpty());
    form->btnTBRenameClick();
    EXPECT_EQ(dialogs.informations.last(), "You must first select the task you want to rename.");
}

// The number 9 would sort behind 2 and 3, yet the line stays at index 0 until something sorts the
// list.
TEST_F(CommandBarTest, RenameByKeysKeepsTheLineInPlaceAndActive)
{
    startWithThreeTasks(0);
    key(form->ListBox1, Qt::Key_N, Qt::ControlModifier);
    form->editRenameTask->selectAll();
    type(form->editRenameTask, "9");
    key(form->editRenameTask, Qt::Key_Return);
    key(form->editRenameDesc, Qt::Key_Return);
    EXPECT_EQ(GetTaskNum(form->ledger().list().GetListItem(0)), "9     ");
    EXPECT_EQ(form->ledger().list().selection(), 0);
    EXPECT_EQ(openPanel(), form->tbRename);
}

// The first save writes the lines in their old order with index 0, and only then does the list
// take its sorted order. Lines and index in the file therefore agree, and the second save writes
// the new order with index 2. The hours of the renamed task are 20/60, thus 0.33.
TEST_F(CommandBarTest, ASaveAfterARenamePutsTheLineInItsPlaceAndTheSelectionFollowsIt)
{
    startWithThreeTasks(0);
    form->Action13Execute();
    form->editRenameTask->selectAll();
    type(form->editRenameTask, "9");
    key(form->editRenameTask, Qt::Key_Return);
    key(form->editRenameDesc, Qt::Key_Return);
    ASSERT_EQ(GetTaskNum(form->ledger().list().GetListItem(0)), "9     ");

    form->Action11Execute();
    EXPECT_EQ(dataFile(),
        MakeListItem("9", "first", "20", "0.33") + "\r\n" + task("2", "second", "0") + "\r\n" + task("3", "third", "5")
            + "\r\n0\r\n12/20/26 14:05:09\r\n");
    EXPECT_EQ(GetTaskNum(form->ledger().list().GetListItem(2)), "9     ");
    EXPECT_EQ(form->ledger().list().selection(), 2);

    form->Action11Execute();
    EXPECT_EQ(dataFile(),
        task("2", "second", "0") + "\r\n" + task("3", "third", "5") + "\r\n" + MakeListItem("9", "first", "20", "0.33")
            + "\r\n2\r\n12/20/26 14:05:09\r\n");
}

TEST_F(CommandBarTest, AdjustByKeysSetsTheMinutesRefreshesTheTotalsAndEmptiesTheField)
{
    startWithThreeTasks(0);
    key(form->ListBox1, Qt::Key_T, Qt::ControlModifier);
    // A sign makes the entry relative: 20 + 15 gives 35, and the total becomes 35 + 0 + 5 = 40.
    // The entry 12a is refused and leaves the minutes alone, but the field is emptied all the
    // same.
    type(form->editAdjust, "+15");
    key(form->editAdjust, Qt::Key_Return);
    EXPECT_EQ(minutes(0), "35");
    EXPECT_EQ(panel(4), "40");
    EXPECT_TRUE(form->editAdjust->text().isEmpty());
    type(form->editAdjust, "12a");
    key(form->editAdjust, Qt::Key_Return);
    EXPECT_EQ(minutes(0), "35");
    EXPECT_TRUE(form->editAdjust->text().isEmpty());
}

// Unlike a refused entry, one made with no active task stays in the field, so it need not be typed
// again once a task is selected.
TEST_F(CommandBarTest, AdjustWithoutActiveTaskKeepsTheFieldsText)
{
    startWithThreeTasks(-1);
    form->Action8Execute();
    type(form->editAdjust, "45");
    key(form->editAdjust, Qt::Key_Return);
    EXPECT_EQ(dialogs.informations, QStringList { "You must first select the task you want to adjust." });
    EXPECT_EQ(form->editAdjust->text(), "45");
}

// Deleting the active task leaves none selected but holds the clock rather than stopping it. The
// 300 seconds that pass meanwhile go to the task selected next: 20 + 5 = 25.
TEST_F(CommandBarTest, DeleteHoldsTheClockAndTheNextSelectedTaskGetsTheTime)
{
    startWithThreeTasks(1);
    form->Action2Execute();
    form->btnTBDelete->click();
    EXPECT_EQ(form->ledger().state(), TaskClock::State::Held);
    EXPECT_EQ(openPanel(), form->tbDelete);
    form->btnTBDelete->click();
    EXPECT_EQ(dialogs.informations, QStringList { "Please select the task you want to delete." });
    clock.advanceSeconds(300);
    form->ledger().list().select(0);
    form->ListBox1Click();
    EXPECT_EQ(minutes(0), "25");
}

// The ten minutes before the reset are dropped and not credited to the active task. The last
// update moves from 14:05:09 to 14:15:09, so counting goes on from the moment of the reset.
TEST_F(CommandBarTest, ResetAllRestartsTheActiveTaskFromZeroAndClosesThePanels)
{
    startWithThreeTasks(2);
    clock.advanceSeconds(600);
    form->Action12Execute();
    form->btnTBReset->click();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(minutes(i), "0");
    EXPECT_EQ(form->ledger().list().selection(), 2);
    EXPECT_EQ(form->editLastUpdate->text(), "12/20/26 14:15:09");
    EXPECT_EQ(panel(4), "0");
    EXPECT_EQ(panel(5), "0.00");
    EXPECT_EQ(openPanel(), nullptr);
    EXPECT_TRUE(panel(3).startsWith(" 3 "));
}

TEST_F(CommandBarTest, ResetAllWithoutActiveTaskLeavesTheClockStopped)
{
    startWithThreeTasks(-1);
    form->btnTBResetClick();
    EXPECT_EQ(form->ledger().state(), TaskClock::State::Stopped);
    EXPECT_EQ(panel(3), "No Active Task");
}

struct ResetCase : test::NamedRow
{
    // Index of the active task among the four, or -1 for none.
    int active;
};

class ResetAllWithActiveTask : public CommandBarTest, public testing::WithParamInterface<ResetCase>
{
};

// After the reset the task that was active, wherever it stands in the list, goes on from zero at the next
// minute tick; with none active every task stays at zero.
TEST_P(ResetAllWithActiveTask, KeepsItActiveAndTheNextMinuteCountsForItAlone)
{
    const int active = GetParam().active;
    startActive(task("1", "first", "20") + "\r\n" + task("2", "second", "0") + "\r\n" + task("3", "third", "5") + "\r\n"
        + task("4", "fourth", "7") + "\r\n" + std::to_string(active) + "\r\n" + (active >= 0 ? "12/20/26 14:05:09" : "")
        + "\r\n");
    // Time that must not survive the reset. Were the old update time kept, the tick a minute later
    // would credit 11 minutes instead of 1.
    clock.advanceSeconds(600);
    form->btnTBResetClick();
    EXPECT_EQ(form->ledger().list().selection(), active);
    clock.advanceSeconds(60);
    // The tick is called by hand after moving the test's clock, so no real minute has to pass.
    form->Timer2Timer();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("task " + std::to_string(i));
        EXPECT_EQ(minutes(i), i == active ? "1" : "0");
    }
    EXPECT_EQ(form->ledger().state(), active >= 0 ? TaskClock::State::Running : TaskClock::State::Stopped);
    EXPECT_EQ(panel(4), active >= 0 ? "1" : "0");
}

INSTANTIATE_TEST_SUITE_P(Indexes, ResetAllWithActiveTask,
    testing::Values(ResetCase { "NoneActive", -1 }, ResetCase { "FirstActive", 0 }, ResetCase { "ThirdActive", 2 },
        ResetCase { "LastActive", 3 }),
    test::rowName);

TEST_F(CommandBarTest, TheClearButtonClosesEveryPanel)
{
    startWithThreeTasks(-1);
    form->Action2Execute();
    auto *clear = form->findChild<QToolButton *>("ToolButton3");
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->toolTip(), "Clear the Toolbar");
    clear->click();
    EXPECT_EQ(openPanel(), nullptr);
    // A second press with nothing open must change nothing.
    clear->click();
    EXPECT_EQ(openPanel(), nullptr);
}

TEST_F(CommandBarTest, TheToolBarHoldsItsButtonsInOrderWithTheirPictures)
{
    startWithThreeTasks(-1);
    const QStringList expected { "btnExit", "ToolButton2", "btnEndTask", "ToolButton5", "btnAdjust", "btnReset",
        "ToolButton7", "btnAddTask", "btnDeleteTask", "ToolButton1", "ToolButton11", "btnExport", "ToolButton13",
        "btnHelp", "ToolButton3" };
    // The narrow gaps between the buttons, such as ToolButton2 at 8 pixels, are actions of the
    // tool bar too, so they count in the order.
    QStringList names;
    for (QAction *action : form->ToolBar1->actions())
        names.append(form->ToolBar1->widgetForAction(action)->objectName());
    EXPECT_EQ(names, expected);

    // Icons have no comparison of their own, so both sides are drawn at 16 by 16 and their pixels
    // compared.
    const auto image = [](const QIcon &icon) { return icon.pixmap(16, 16).toImage(); };
    const auto button = [&](const char *name) { return form->findChild<QToolButton *>(name); };
    EXPECT_EQ(image(button("btnAddTask")->icon()), image(ui::imageListPicture(12)));
    EXPECT_EQ(image(button("btnDeleteTask")->icon()), image(ui::imageListPicture(11)));
    EXPECT_EQ(image(button("btnEndTask")->icon()), image(ui::imageListPicture(0)));
    EXPECT_EQ(button("btnAddTask")->toolTip(), "Add Task");
    EXPECT_EQ(button("btnExit")->size(), QSize(25, 25));
    EXPECT_EQ(form->findChild<QWidget *>("ToolButton2")->width(), 8);
}

TEST_F(CommandBarTest, TheMenusHoldTheirItemsInOrder)
{
    startWithThreeTasks(-1);
    // Separators become "-", which pins their places as well. The ampersands that mark the access
    // keys are part of the text, so moving one fails the test.
    const auto captions = [](QMenu *menu) {
        QStringList result;
        for (QAction *action : menu->actions())
            result.append(action->isSeparator() ? "-" : action->text());
        return result;
    };
    EXPECT_EQ(captions(form->File1),
        (QStringList { "&Reload", "&Save", "-", "&Export to CSV...", "-", "&Options", "-", "&Quit" }));
    EXPECT_EQ(captions(form->Edit1),
        (QStringList { "&Stop the Clock", "-", "Adjust &Time", "&Reset All Times", "-", "&Add Task", "&Delete Task",
            "Rename Task" }));
    EXPECT_EQ(captions(form->Help1),
        (QStringList { "&Help", "Help on the &Web...", "-", "View &Ledora.txt...", "View &License.txt...", "-",
            "&Quendral Home Page...", "Contact &Support...", "-", "&About..." }));
    EXPECT_EQ(form->menuBar()->actions().size(), 3);
}

} // namespace
} // namespace ledora::test
