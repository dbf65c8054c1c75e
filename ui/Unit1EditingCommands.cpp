// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's command panels and the editing commands behind their buttons and keys. The
// work on the task list is the ledger's.
#include "Unit1.h"

#include "LocalText.h"
#include "StatusBar.h"

#include "ledger/TaskCommands.h"

#include <QLineEdit>
#include <QToolBar>

namespace ledora::ui {
namespace {

// Opens one command panel at a time and runs the command it offers. An opening command goes
// through openPanel, which first closes the others with HideAllToolbars; the panel's button, or
// Enter in its last field, then runs the handler that passes the field texts to the ledger
// functions. The key handlers return true when they have used the key, which is Enter on the main
// keyboard or on the keypad. Rename, adjust and delete work on the active task and show a message
// when there is none.
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QString message(std::string_view text)
{
    return fromLocal8Bit(text);
}

} // namespace

void TMainForm::HideAllToolbars()
{
    ToolBar1->show();
    // The tool bar itself stays shown and enabled; the five panels are what gets hidden and
    // disabled.
    for (QWidget *panel : { tbAdd, tbRename, tbAdjust, tbDelete, tbReset })
        panel->hide();
    ToolBar1->setEnabled(true);
    for (QWidget *panel : { tbAdd, tbRename, tbAdjust, tbDelete, tbReset })
        panel->setEnabled(false);
}

void TMainForm::openPanel(QWidget *panel)
{
    // Closing all five panels first keeps at most one of them open, whichever was open before.
    HideAllToolbars();
    panel->show();
    panel->setEnabled(true);
}

void TMainForm::ToolButton3Click()
{
    HideAllToolbars();
}

void TMainForm::Action1Execute()
{
    openPanel(tbAdd);
    editAddTask->setFocus();
}

void TMainForm::Action2Execute()
{
    openPanel(tbDelete);
}

void TMainForm::Action8Execute()
{
    openPanel(tbAdjust);
    editAdjust->setFocus();
}

void TMainForm::Action12Execute()
{
    openPanel(tbReset);
}

void TMainForm::Action13Execute()
{
    openPanel(tbRename);
    // The fields start from the active task's present values, so the user edits them rather than
    // typing them anew. Without an active task the panel stays open with both fields empty.
    if (const auto fields = activeTaskFields(m_ledger)) {
        editRenameTask->setText(fromLocal8Bit(fields->number));
        editRenameDesc->setText(fromLocal8Bit(fields->description));
    } else {
        MessageBox(message(selectToRenameMessage));
        editRenameTask->clear();
        editRenameDesc->clear();
    }
    editRenameTask->setFocus();
}

void TMainForm::Action3Execute()
{
    addTask(m_ledger, toLocal8Bit(editAddTask->text()), toLocal8Bit(editAddDesc->text()));
    editAddTask->clear();
    editAddDesc->clear();
    editAddTask->setFocus();
}

void TMainForm::btnTBRenameClick()
{
    if (renameTask(m_ledger, toLocal8Bit(editRenameTask->text()), toLocal8Bit(editRenameDesc->text()))
        == CommandOutcome::NoActiveTask)
        MessageBox(message(renameWithoutTaskMessage));
}

void TMainForm::btnTBAdjustClick()
{
    // Without an active task the handler returns before the clear below, so the typed adjustment
    // is kept for another try. The other two outcomes empty the field, and only Done refreshes the
    // totals.
    switch (adjustTask(m_ledger, toLocal8Bit(editAdjust->text()))) {
    case CommandOutcome::NoActiveTask:
        MessageBox(message(adjustWithoutTaskMessage));
        return;
    case CommandOutcome::Done:
        UpdateTotals();
        break;
    case CommandOutcome::NothingDone:
        break;
    }
    editAdjust->clear();
}

void TMainForm::btnTBDeleteClick()
{
    if (deleteTask(m_ledger) == CommandOutcome::NoActiveTask)
        MessageBox(message(deleteWithoutTaskMessage));
}

// The task that was active before is active again with its clock starting now; the time since
// the last accrual is credited to no task.
void TMainForm::btnTBResetClick()
{
    const int active = m_ledger.list().selection();
    bool reset = false;
    {
        // The step lives exactly as long as the reset: it is destroyed at the closing brace,
        // before the status bar is touched.
        const auto step = m_recorder.resettingAll();
        reset = resetAllTimes(m_ledger);
    }
    if (reset) {
        StatusBar1->panel(4)->setPanelText(QStringLiteral("0"));
        StatusBar1->panel(5)->setPanelText(QStringLiteral("0.00"));
        UpdateStatusbar();
    }
    HideAllToolbars();
    m_ledger.list().select(active);
    // A negative selection means no task was active, so there is no row whose click handling
    // should run.
    if (active >= 0)
        ListBox1Click();
    UpdateStatusbar();
    HideAllToolbars();
}

bool TMainForm::editAddTaskKeyPress(int key)
{
    if (!isEnter(key))
        return false;
    editAddDesc->setFocus();
    return true;
}

bool TMainForm::editAddDescKeyPress(int key)
{
    if (!isEnter(key))
        return false;
    // Enter takes the same route as the panel's button, through Action3, which empties both fields
    // and returns the focus to the number for the next task.
    Action3->trigger();
    return true;
}

bool TMainForm::editRenameTaskKeyPress(int key)
{
    if (!isEnter(key))
        return false;
    editRenameDesc->setFocus();
    return true;
}

bool TMainForm::editRenameDescKeyPress(int key)
{
    if (!isEnter(key))
        return false;
    btnTBRenameClick();
    return true;
}

bool TMainForm::editAdjustKeyPress(int key)
{
    if (!isEnter(key))
        return false;
    btnTBAdjustClick();
    return true;
}

} // namespace ledora::ui
