// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's action list, with the shortcuts and pictures of its commands, and its menus.
#include "Unit1.h"

#include "Accessibility.h"
#include "ErrorBox.h"
#include "Pictures.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>

#include <algorithm>

namespace ledora::ui {

// Creates the window's actions from one table, arranges them in three menus and tells whether a
// key press matches one of their shortcuts. buildActions has to run before buildMenus, which adds
// the action pointers it fills, and buildMenus before ownsShortcut, which reads the three menus.
// An action from the table is one object shared by the window and its menu, so its caption,
// shortcut and enabled state are set in one place. The Export1 entry and the Help entries other
// than Action5 are made in the menus themselves.
void TMainForm::buildActions()
{
    struct ActionLayout
    {
        // A reference to the window's own pointer member. The table is const, but constness does
        // not reach through the reference, so the loop below can still store the new action in the
        // member.
        QAction *&action;
        const char *name;
        QString caption;
        QString tooltip;
        QKeySequence shortcut;
        // An index for imageListPicture, or -1 for a command without a picture.
        int picture;
        void (TMainForm::*handler)();
    };
    const ActionLayout layouts[] = {
        { Action1, "Action1", tr("&Add Task"), tr("Add Task"), QKeySequence(Qt::CTRL | Qt::Key_A), 4,
            &TMainForm::Action1Execute },
        { Action2, "Action2", tr("&Delete Task"), tr("Delete Task"), QKeySequence(Qt::CTRL | Qt::Key_D), 5,
            &TMainForm::Action2Execute },
        { Action3, "Action3", tr("&Add"), tr("Add Task"), {}, -1, &TMainForm::Action3Execute },
        { Action4, "Action4", tr("&Quit"), tr("Quit Ledora"), QKeySequence(Qt::CTRL | Qt::Key_Q), 9,
            &TMainForm::Action4Execute },
        { Action5, "Action5", tr("&About..."), tr("Display About Dialog"), QKeySequence(Qt::CTRL | Qt::Key_H), 8,
            &TMainForm::Action5Execute },
        { Action6, "Action6", tr("&Stop the Clock"), tr("Stop the Clock"), QKeySequence(Qt::CTRL | Qt::Key_E), 0,
            &TMainForm::Action6Execute },
        { Action8, "Action8", tr("Adjust &Time"), tr("Adjust Time"), QKeySequence(Qt::CTRL | Qt::Key_T), 1,
            &TMainForm::Action8Execute },
        { Action9, "Action9", tr("&Export to CSV"), tr("Export to CSV"), {}, 7, &TMainForm::Action9Execute },
        { Action10, "Action10", tr("&Reload"), {}, QKeySequence(Qt::CTRL | Qt::Key_O), -1,
            &TMainForm::Action10Execute },
        { Action11, "Action11", tr("&Save"), {}, QKeySequence(Qt::CTRL | Qt::Key_S), -1, &TMainForm::Action11Execute },
        { Action12, "Action12", tr("&Reset All Times"), tr("Reset All Times to Zero"),
            QKeySequence(Qt::CTRL | Qt::Key_R), 3, &TMainForm::Action12Execute },
        { Action13, "Action13", tr("Rename Task"), tr("Rename Task"), QKeySequence(Qt::CTRL | Qt::Key_N), 6,
            &TMainForm::Action13Execute },
        { Action15, "Action15", tr("&Options"), {}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O), 8,
            &TMainForm::Action15Execute },
    };
    for (const auto &layout : layouts) {
        // The window is the parent and so deletes the action; the member pointer does not own it.
        layout.action = new QAction(layout.caption, this);
        layout.action->setObjectName(QString::fromLatin1(layout.name));
        layout.action->setToolTip(layout.tooltip);
        // Reload, Save and Options have an empty tooltip and get no description here; for those
        // QAction reports its caption as the tooltip.
        if (!layout.tooltip.isEmpty())
            describeMenuItem(layout.action, layout.tooltip);
        layout.action->setShortcut(layout.shortcut);
        // Zero is a real index, used by Action6, so the test is for a negative number and not for
        // zero.
        if (layout.picture >= 0)
            layout.action->setIcon(imageListPicture(layout.picture));
        connect(layout.action, &QAction::triggered, this, guardedHandler(this, layout.handler));
        // Adding the action to the window makes its shortcut work whether or not a menu holds it,
        // and puts it in the actions() list that ownsShortcut searches first.
        addAction(layout.action);
    }
}

void TMainForm::buildMenus()
{
    // Makes an entry that exists only in its menu. It is not added to the window's own action
    // list, so ownsShortcut finds a shortcut such as F1 by looking through the menus.
    const auto item = [this](QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut,
                          void (TMainForm::*handler)()) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, guardedHandler(this, handler));
        return action;
    };

    File1 = menuBar()->addMenu(tr("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    File1->addAction(Action10);
    File1->addAction(Action11);
    File1->addSeparator();
    // The menu item's caption names the dialog that follows; the action behind it is the export.
    QAction *export1 = File1->addAction(tr("&Export to CSV..."));
    export1->setObjectName(QStringLiteral("Export1"));
    // The entry forwards to Action9 instead of calling the export handler, so a disabled Action9
    // stops the export from here too.
    connect(export1, &QAction::triggered, Action9, &QAction::trigger);
    describeMenuItem(export1, Action9->toolTip());
    File1->addSeparator();
    File1->addAction(Action15);
    File1->addSeparator();
    File1->addAction(Action4);

    Edit1 = menuBar()->addMenu(tr("&Ledora"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->addAction(Action6);
    Edit1->addSeparator();
    Edit1->addAction(Action8);
    Edit1->addAction(Action12);
    Edit1->addSeparator();
    Edit1->addAction(Action1);
    Edit1->addAction(Action2);
    Edit1->addAction(Action13);

    Help1 = menuBar()->addMenu(tr("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    item(Help1, "Help2", tr("&Help"), QKeySequence(Qt::Key_F1), &TMainForm::Help2Click);
    item(Help1, "HelpontheWeb1", tr("Help on the &Web..."), {}, &TMainForm::HelpontheWeb1Click);
    Help1->addSeparator();
    item(Help1, "ViewReleaseNotes1", tr("View &Ledora.txt..."), {}, &TMainForm::ViewReleaseNotes1Click);
    item(Help1, "ViewLicense1", tr("View &License.txt..."), {}, &TMainForm::ViewLicense1Click);
    Help1->addSeparator();
    item(Help1, "QuendralHomePage1", tr("&Quendral Home Page..."), {}, &TMainForm::QuendralHomePage1Click);
    item(Help1, "ContacttheAuthor1", tr("Contact &Support..."), {}, &TMainForm::ContacttheAuthor1Click);
    Help1->addSeparator();
    Help1->addAction(Action5);

    // The menus show no pictures.
    for (QMenu *menu : { File1, Edit1, Help1 })
        for (QAction *action : menu->actions())
            action->setIconVisibleInMenu(false);
}

bool TMainForm::ownsShortcut(const QKeyEvent &event) const
{
    // The key and its modifiers are compared as one sequence. Ctrl+O matches Action10, while
    // Ctrl+Alt+O matches Action15 and not Action10. An action without a shortcut has an empty
    // sequence, which a real key press does not equal.
    const QKeySequence pressed(event.keyCombination());
    const auto owns = [&](const QList<QAction *> &actions) {
        return std::any_of(
            actions.begin(), actions.end(), [&](const QAction *action) { return action->shortcut() == pressed; });
    };
    if (owns(actions()))
        return true;
    // The second search is needed for entries made directly in a menu: F1 belongs to Help2, which
    // the window's own list does not hold.
    const QList<QMenu *> menus { File1, Edit1, Help1 };
    return std::any_of(menus.begin(), menus.end(), [&](const QMenu *menu) { return owns(menu->actions()); });
}

} // namespace ledora::ui
