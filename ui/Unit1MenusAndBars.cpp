// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands: the action list, the menus, the band container with the tool bar
// and the five command panels.
#include "Unit1.h"

#include "Accessibility.h"
#include "ErrorBox.h"
#include "FieldInput.h"
#include "Fonts.h"
#include "Pictures.h"

#include <QAction>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <array>

namespace ledora::ui {
namespace {

// Builds the window's actions, menus, tool bar and five command panels, and routes keys typed in
// the panel fields. buildActions comes first, since the menus, tool buttons and add panel use the
// action pointers it fills. buildCoolBar then stacks two fixed rows and has buildToolBar fill the
// upper and buildCommandPanels the lower. At run time eventFilter sees a field's events first: it
// holds back keys that ownsShortcut recognises, so that they act as shortcuts, and hands key
// presses to the field's own handler. ownsShortcut reads the three menus, so buildMenus must have
// run before a field gets a key.
constexpr int coolBarHeight = 59;
// The heights add up exactly: a margin of 1, the tool band of 29, the panel row of 28 and a margin
// of 1 make the 59 of coolBarHeight. Changing one of them means changing the total as well.
constexpr int toolBandHeight = 29;
constexpr int panelHeight = 28;
constexpr int controlHeight = 22;
constexpr int buttonWidth = 48;
constexpr int toolButtonSize = 25;
constexpr int separatorWidth = 8;

// Adds a caption of fixed size at the end of the panel's row and returns it so that the caller can
// name it. The panel must already have its layout, which commandPanel gives it.
QLabel *panelLabel(const QString &text, int width, Qt::Alignment alignment, QWidget *panel)
{
    auto *label = new QLabel(text, panel);
    label->setFixedSize(width, controlHeight);
    // The caller chooses only the horizontal side; the vertical centring is added here so that
    // captions line up with the fields beside them.
    label->setAlignment(alignment | Qt::AlignVCenter);
    fitCaption(*label, width);
    panel->layout()->addWidget(label);
    return label;
}

// Adds a fixed-width field with a limit on its length. Task numbers and adjustments use the
// upper-case rule, and descriptions are kept as typed.
QLineEdit *panelField(const QString &name, int width, int maxLength, bool upperCase, QWidget *panel)
{
    auto *field = new QLineEdit(panel);
    field->setObjectName(name);
    field->setFixedSize(width, controlHeight);
    field->setMaxLength(maxLength);
    field->setFont(monospaceFont());
    // No pointer is kept: the field is handed to the helper, and nothing in this function deletes
    // it.
    new FieldInput(field, upperCase ? FieldInput::Rule::UpperCase : FieldInput::Rule::AsTyped);
    panel->layout()->addWidget(field);
    return field;
}

// A panel button whose access key clicks it at once, before the next key is handled, rather
// than after the pressed look has been shown for a moment.
class PanelButton final : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent *event) override
    {
        // An access key arrives as a Shortcut event, for which the base class would start an
        // animated click that ends later. Calling click() emits clicked before this returns, and
        // returning true keeps the base class from clicking a second time. On a disabled button
        // click() does nothing.
        if (event->type() == QEvent::Shortcut) {
            click();
            return true;
        }
        return QPushButton::event(event);
    }
};

// Adds a panel's command button without connecting it; buildCommandPanels connects the clicked
// signal.
QPushButton *panelButton(const QString &name, const QString &caption, const QString &tooltip, QWidget *panel)
{
    auto *button = new PanelButton(caption, panel);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setFixedSize(buttonWidth, controlHeight);
    button->setAutoDefault(false);
    panel->layout()->addWidget(button);
    return button;
}

// Starts an empty panel and adds it to the row's layout, so the row must have a layout before this
// is called. Controls then go in from left to right in the order they are created, with no gaps
// between them.
QWidget *commandPanel(const QString &name, QWidget *row)
{
    auto *panel = new QWidget(row);
    panel->setObjectName(name);
    panel->setFixedHeight(panelHeight);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    row->layout()->addWidget(panel);
    return panel;
}

// Takes up the width left over, so that the fixed-size controls stay together at the left instead
// of spreading out. Call it last: a control added afterwards would land at the right edge. The
// cast relies on the panel coming from commandPanel, which gives it a QHBoxLayout.
void endPanel(QWidget *panel)
{
    static_cast<QHBoxLayout *>(panel->layout())->addStretch(1);
}

// The add and the rename panel alike: the task number and the description, each after its caption; the panel's
// button follows. `names` are those of the panel, the number's caption and field, the description's caption and
// field.
QWidget *taskPanel(
    QWidget *row, const std::array<const char *, 5> &names, QLineEdit *&numberField, QLineEdit *&descriptionField)
{
    QWidget *panel = commandPanel(QString::fromLatin1(names[0]), row);
    // This is a free function, so tr is called through TMainForm to look the captions up in the
    // same translation context as the rest of the window.
    panelLabel(TMainForm::tr("Task Number: "), 70, Qt::AlignRight, panel)->setObjectName(QString::fromLatin1(names[1]));
    numberField = panelField(QString::fromLatin1(names[2]), 50, 6, true, panel);
    panelLabel(TMainForm::tr("    Description: "), 71, Qt::AlignLeft, panel)
        ->setObjectName(QString::fromLatin1(names[3]));
    // Caption and field widths come to 70 + 50 + 71 + 186 = 377 pixels, and the caller's button of
    // 48 brings the row to 425. The panel is left open at the right for that button, so the caller
    // has to call endPanel.
    descriptionField = panelField(QString::fromLatin1(names[4]), 186, 38, false, panel);
    return panel;
}

} // namespace

void TMainForm::buildActions()
{
    struct ActionLayout
    {
        // Bound to a member such as Action1, so an assignment through the const table entry sets
        // the window's own pointer.
        QAction *&action;
        const char *name;
        QString caption;
        QString tooltip;
        QKeySequence shortcut;
        // Negative means no picture. The tool bar shows icons only, so an action placed there
        // directly needs a picture here.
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
        layout.action = new QAction(layout.caption, this);
        layout.action->setObjectName(QString::fromLatin1(layout.name));
        layout.action->setToolTip(layout.tooltip);
        if (!layout.tooltip.isEmpty())
            describeMenuItem(layout.action, layout.tooltip);
        // An empty sequence, as for Action3 and Action9, leaves the action without a key.
        layout.action->setShortcut(layout.shortcut);
        if (layout.picture >= 0)
            layout.action->setIcon(imageListPicture(layout.picture));
        // The handler is connected through guardedHandler, as the other window handlers in the
        // menus, tool bar and panels are.
        connect(layout.action, &QAction::triggered, this, guardedHandler(this, layout.handler));
        // The tool bar and menus use these same objects, but it is the window's own list that
        // keeps a shortcut working for an action outside a menu, and that ownsShortcut searches
        // first.
        addAction(layout.action);
    }
}

void TMainForm::buildMenus()
{
    // Used for the Help entries, which have no member pointer. The menu creates and owns the
    // action, and the object name is what identifies it afterwards.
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
    // Choosing the entry triggers Action9, so the menu and the tool button share one path to the
    // export. Action9 keeps its own caption, without the dots.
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
    // The About action has to be in the menu before the loop below, which turns off the pictures
    // only for actions already added. The setting concerns menus alone, so the tool button for the
    // same action keeps its picture.
    Help1->addAction(Action5);

    // The menus show no pictures.
    for (QMenu *menu : { File1, Edit1, Help1 })
        for (QAction *action : menu->actions())
            action->setIconVisibleInMenu(false);
}

// Builds the strip above the rest of the window from a tool band and a panel row. The central
// widget must be set before this is called, as it becomes the parent.
void TMainForm::buildCoolBar(QLayout *layout)
{
    CoolBar1 = new QWidget(centralWidget());
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    CoolBar1->setFixedHeight(coolBarHeight);
    auto *bands = new QVBoxLayout(CoolBar1);
    bands->setContentsMargins(0, 1, 0, 1);
    bands->setSpacing(0);

    auto *toolBand = new QWidget(CoolBar1);
    toolBand->setFixedHeight(toolBandHeight);
    bands->addWidget(toolBand);
    buildToolBar(toolBand);

    auto *panelRow = new QWidget(CoolBar1);
    panelRow->setFixedHeight(panelHeight);
    auto *rowLayout = new QVBoxLayout(panelRow);
    // The row is one panel high although all five panels are stacked in it. That works because a
    // hidden widget takes no room in a layout and HideAllToolbars runs before a panel is shown.
    rowLayout->setContentsMargins(2, 0, 0, 0);
    rowLayout->setSpacing(0);
    bands->addWidget(panelRow);
    bands->addStretch(1);
    // The row already has its layout at this point, which commandPanel needs in order to add a
    // panel to it.
    buildCommandPanels(panelRow);

    layout->addWidget(CoolBar1);
}

// Fills the band with ten buttons and five gaps, which need 10 x 25 + 5 x 8 = 290 pixels before
// the style adds spacing of its own. The tool bar is an ordinary child in the band's layout and is
// not docked through the main window, so moving and floating are turned off.
void TMainForm::buildToolBar(QWidget *band)
{
    ToolBar1 = new QToolBar(band);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    // The button that shows the tool buttons a narrow tool bar leaves out.
    if (auto *more = ToolBar1->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More tool buttons"));
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    bandLayout->addWidget(ToolBar1);

    const auto button = [this](const char *name, QAction *action) {
        ToolBar1->addAction(action);
        // The tool bar creates the button while the action is being added, so it can only be
        // looked up after addAction.
        QWidget *widget = ToolBar1->widgetForAction(action);
        widget->setObjectName(QString::fromLatin1(name));
        widget->setFixedSize(toolButtonSize, toolButtonSize);
        // The buttons show a picture and no text, so the caption is passed on as the accessible
        // name, without its access key mark.
        widget->setAccessibleName(withoutAccessKey(action->text()));
    };
    const auto separator = [this](const char *name) {
        // A plain widget of fixed width takes the place of a tool bar separator, so the gap is 8
        // pixels wide whatever the style, and it can carry a name.
        auto *gap = new QWidget(ToolBar1);
        gap->setObjectName(QString::fromLatin1(name));
        gap->setFixedSize(separatorWidth, toolButtonSize);
        ToolBar1->addWidget(gap);
    };
    // A button of its own picture that runs an action.
    const auto ownPicture = [this](QAction *action, int picture) {
        // Caption and tooltip are copied once, so a later change to the original action does not
        // reach this button. The proxy belongs to the tool bar and has no shortcut, which leaves
        // the key to the original alone.
        auto *proxy = new QAction(imageListPicture(picture), action->text(), ToolBar1);
        proxy->setToolTip(action->toolTip());
        connect(proxy, &QAction::triggered, action, &QAction::trigger);
        return proxy;
    };

    button("btnExit", Action4);
    separator("ToolButton2");
    button("btnEndTask", Action6);
    separator("ToolButton5");
    button("btnAdjust", Action8);
    button("btnReset", Action12);
    separator("ToolButton7");
    // Action1 has picture 4 of its own, while this button shows picture 12; Action2 likewise has 5
    // and its button shows 11. The proxies make that possible without changing the actions.
    button("btnAddTask", ownPicture(Action1, 12));
    button("btnDeleteTask", ownPicture(Action2, 11));
    button("ToolButton1", Action13);
    separator("ToolButton11");
    button("btnExport", Action9);
    separator("ToolButton13");
    // Despite its name the button runs Action5, which opens the About window; the help document is
    // opened by Help2 in the menu.
    button("btnHelp", Action5);

    auto *clear = new QAction(imageListPicture(10), tr("Clear the Toolbar"), ToolBar1);
    clear->setToolTip(tr("Clear the Toolbar"));
    // The handler closes the open command panel. The tool bar and its buttons stay as they are.
    connect(clear, &QAction::triggered, this, guardedHandler(this, &TMainForm::ToolButton3Click));
    button("ToolButton3", clear);
}

// Creates the five panels in the row, connects their buttons, and prepares the fields for key
// handling and for screen readers. Nothing is hidden here; that is left to HideAllToolbars.
void TMainForm::buildCommandPanels(QWidget *row)
{
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment left = Qt::AlignLeft;

    tbAdd = taskPanel(row, { "tbAdd", "lblPrompt", "editAddTask", "Label2", "editAddDesc" }, editAddTask, editAddDesc);
    // Caption and tooltip are read from Action3, so buildActions must have run. The click triggers
    // that action, as Enter in the description field does, and both ways of adding a task
    // therefore run the same handler.
    btnTBAdd = panelButton(QStringLiteral("btnTBAdd"), Action3->text(), Action3->toolTip(), tbAdd);
    connect(btnTBAdd, &QPushButton::clicked, Action3, &QAction::trigger);
    endPanel(tbAdd);
    // Tab goes from the number to the description and then to the button, the order in which a
    // task is entered.
    setTabOrder(editAddTask, editAddDesc);
    setTabOrder(editAddDesc, btnTBAdd);

    tbRename = taskPanel(
        row, { "tbRename", "Label7", "editRenameTask", "Label8", "editRenameDesc" }, editRenameTask, editRenameDesc);
    btnTBRename = panelButton(QStringLiteral("btnTBRename"), tr("Re&name"), tr("Rename Task"), tbRename);
    endPanel(tbRename);
    setTabOrder(btnTBRename, editRenameTask);
    setTabOrder(editRenameTask, editRenameDesc);

    tbAdjust = commandPanel(QStringLiteral("tbAdjust"), row);
    panelLabel(tr("Adjustment: "), 113, right, tbAdjust)->setObjectName(QStringLiteral("Label5"));
    // The field takes at most 6 characters, as a task number does, and letters follow the
    // upper-case rule.
    editAdjust = panelField(QStringLiteral("editAdjust"), 50, 6, true, tbAdjust);
    btnTBAdjust = panelButton(QStringLiteral("btnTBAdjust"), tr("Adjust"), tr("Adjust Time"), tbAdjust);
    // The hint stands after the button, so the row is 113 + 50 + 48 + 241 = 452 pixels wide.
    panelLabel(tr("    (+ or -)"), 241, left, tbAdjust)->setObjectName(QStringLiteral("Label6"));
    endPanel(tbAdjust);
    setTabOrder(editAdjust, btnTBAdjust);

    // The delete and reset panels hold only a caption and a button. Opening the panel changes
    // nothing in the task list; clicking its button is the confirmation.
    tbDelete = commandPanel(QStringLiteral("tbDelete"), row);
    panelLabel(tr("Confirm Deletion: "), 161, right, tbDelete)->setObjectName(QStringLiteral("Label3"));
    btnTBDelete = panelButton(QStringLiteral("btnTBDelete"), tr("&Delete"), tr("Delete Task"), tbDelete);
    endPanel(tbDelete);

    tbReset = commandPanel(QStringLiteral("tbReset"), row);
    panelLabel(tr("Confirm Reset All: "), 161, right, tbReset)->setObjectName(QStringLiteral("Label4"));
    btnTBReset = panelButton(QStringLiteral("btnTBReset"), tr("&Reset"), tr("Reset all times"), tbReset);
    endPanel(tbReset);

    connect(btnTBRename, &QPushButton::clicked, this, guardedHandler(this, &TMainForm::btnTBRenameClick));
    connect(btnTBAdjust, &QPushButton::clicked, this, guardedHandler(this, &TMainForm::btnTBAdjustClick));
    connect(btnTBDelete, &QPushButton::clicked, this, guardedHandler(this, &TMainForm::btnTBDeleteClick));
    connect(btnTBReset, &QPushButton::clicked, this, guardedHandler(this, &TMainForm::btnTBResetClick));

    // Without the filter Enter would not reach the key handlers, and a field could keep keys such
    // as Ctrl+A for itself. A new field needs a place in this list and a branch in eventFilter.
    for (QLineEdit *field : { editAddTask, editAddDesc, editRenameTask, editRenameDesc, editAdjust })
        field->installEventFilter(this);

    // Each field is named after the label before it.
    for (QWidget *panel : { tbAdd, tbRename, tbAdjust }) {
        QLabel *label = nullptr;
        // Children come in the order they were created, so a caption is met just before its field.
        // In the add panel Label2 is remembered and then given to editAddDesc. The layout and the
        // buttons match neither cast and are passed over.
        for (QObject *child : panel->children()) {
            if (auto *caption = qobject_cast<QLabel *>(child))
                label = caption;
            else if (auto *field = qobject_cast<QLineEdit *>(child); field && label) {
                field->setAccessibleName(nameFromLabel(label->text()));
                label->setBuddy(field);
                // Forgetting the caption once it is used keeps it from naming a second field. In
                // the adjust panel Label6 comes after the only field and so names nothing.
                label = nullptr;
            }
        }
    }
}

// Tells whether a key press equals the shortcut of an action in the window or its menus. The
// comparison ignores whether the action is enabled, so the key is kept from the field either way.
bool TMainForm::ownsShortcut(const QKeyEvent &event) const
{
    // Key and modifiers form a single sequence, so plain A typed in a field does not match Ctrl+A
    // and stays ordinary text.
    const QKeySequence pressed(event.keyCombination());
    const auto owns = [&](const QList<QAction *> &actions) {
        return std::any_of(
            actions.begin(), actions.end(), [&](const QAction *action) { return action->shortcut() == pressed; });
    };
    if (owns(actions()))
        return true;
    // Covers entries that were added to a menu but not to the window, such as Help2 with F1.
    const QList<QMenu *> menus { File1, Edit1, Help1 };
    return std::any_of(menus.begin(), menus.end(), [&](const QMenu *menu) { return owns(menu->actions()); });
}

// The window's shortcuts come before a field's own use of a key (a line edit claims Ctrl+A for
// selecting its text, and on X11 Ctrl+E and others); Enter in a field runs its key handler.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    // The window check leaves out a line edit that sits in another top-level window, such as a
    // dialog, even when it is filtered here.
    if (!field || field->window() != this)
        return QMainWindow::eventFilter(watched, event);

    if (event->type() == QEvent::ShortcutOverride && ownsShortcut(*static_cast<QKeyEvent *>(event))) {
        // Qt asks with ShortcutOverride whether the focused widget wants the key for itself. Left
        // ignored, the key goes on to the shortcuts; returning true keeps the field from seeing
        // the question and accepting it. Ctrl+A in the description field therefore opens the add
        // panel instead of selecting the text.
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Set only once a key handler has returned. If one is cut short by an exception that
        // guarded holds back, the value is still false and the field gets the key.
        bool taken = false;
        guarded([&] {
            if (field == editAddTask)
                taken = editAddTaskKeyPress(key);
            else if (field == editAddDesc)
                taken = editAddDescKeyPress(key);
            else if (field == editRenameTask)
                taken = editRenameTaskKeyPress(key);
            else if (field == editRenameDesc)
                taken = editRenameDescKeyPress(key);
            else if (field == editAdjust)
                taken = editAdjustKeyPress(key);
        });
        // True ends the event here, as with Enter; false lets the field process the key, so
        // letters, arrows and Backspace edit as usual.
        return taken;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace ledora::ui
