// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's band container: the tool bar and the five command panels, and the keys typed
// in the panels' fields.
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
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <array>

namespace ledora::ui {
namespace {

// Builds two rows of fixed height, one above the other: buttons that run the window's actions, and
// a row that has the height of a single command panel. buildCoolBar makes both rows and hands each
// to its builder; the actions must exist by then, since both builders read their captions and
// tooltips. The panels are put together from left to right by the small helpers, each of which
// adds to its parent's layout, so the order of the calls is the order on the screen. The fields
// end up in the window's members, and eventFilter tells by comparing with these whose key handler
// to run.
constexpr int coolBarHeight = 59;
constexpr int toolBandHeight = 29;
constexpr int panelHeight = 28;
constexpr int controlHeight = 22;
constexpr int buttonWidth = 48;
constexpr int toolButtonSize = 25;
constexpr int separatorWidth = 8;

// The panel must have its layout already, as one from commandPanel does. The caller chooses the
// horizontal alignment only, as vertical centring is added here.
QLabel *panelLabel(const QString &text, int width, Qt::Alignment alignment, QWidget *panel)
{
    auto *label = new QLabel(text, panel);
    label->setFixedSize(width, controlHeight);
    label->setAlignment(alignment | Qt::AlignVCenter);
    fitCaptionWhenShown(*label, width);
    panel->layout()->addWidget(label);
    return label;
}

// The length limit holds for text set by the program too: QLineEdit cuts off what goes beyond
// maxLength, so a value longer than the field allows would be shortened when put in.
QLineEdit *panelField(const QString &name, int width, int maxLength, bool upperCase, QWidget *panel)
{
    auto *field = new QLineEdit(panel);
    field->setObjectName(name);
    field->setFixedSize(width, controlHeight);
    field->setMaxLength(maxLength);
    field->setFont(monospaceFont());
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
    // Returning true without calling the base class matters: QPushButton would answer the same
    // shortcut with its animated click, and the command would run a second time.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut) {
            click();
            return true;
        }
        return QPushButton::event(event);
    }
};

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

// The row needs its layout before this is called. The panel gets an empty horizontal layout
// without margins or spacing, so the widths of its pieces alone decide where each one stands.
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

// Call this after the last piece of a panel. The stretch takes the width left over, which keeps
// the pieces of fixed width together at the left; a piece added later would land at the right
// edge. The cast relies on the panel coming from commandPanel, which gives it a QHBoxLayout.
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
    // The two fields are handed back through the reference parameters, so the window's members are
    // set before this returns. No stretch is added here, since the caller still has to put the
    // button after the description. The captions use the window's tr because a free function has
    // no translation context of its own.
    QWidget *panel = commandPanel(QString::fromLatin1(names[0]), row);
    panelLabel(TMainForm::tr("Task Number: "), 70, Qt::AlignRight, panel)->setObjectName(QString::fromLatin1(names[1]));
    numberField = panelField(QString::fromLatin1(names[2]), 50, 6, true, panel);
    panelLabel(TMainForm::tr("    Description: "), 71, Qt::AlignLeft, panel)
        ->setObjectName(QString::fromLatin1(names[3]));
    descriptionField = panelField(QString::fromLatin1(names[4]), 186, 38, false, panel);
    return panel;
}

} // namespace

// The central widget must be set before this runs, as it becomes the container's parent.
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
    // The layout has to be on the row before buildCommandPanels, because commandPanel adds each
    // panel through row->layout(). Hidden panels take no room in it, so the one shown always
    // starts at the top; two shown together would need 56 pixels of the 28 there are.
    auto *rowLayout = new QVBoxLayout(panelRow);
    rowLayout->setContentsMargins(2, 0, 0, 0);
    rowLayout->setSpacing(0);
    bands->addWidget(panelRow);
    // The heights already add up to the fixed 59: margin 1, tool band 29, panel row 28, margin 1.
    // The stretch would take the surplus if the container were made taller, rather than letting
    // the rows drift apart.
    bands->addStretch(1);
    buildCommandPanels(panelRow);

    layout->addWidget(CoolBar1);
}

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

    // The tool bar makes the button itself when the action is added, so it can be named and sized
    // only afterwards, through widgetForAction. The buttons show icons only; the accessible name
    // gives a screen reader the caption without its access key mark.
    const auto button = [this](const char *name, QAction *action) {
        ToolBar1->addAction(action);
        QWidget *widget = ToolBar1->widgetForAction(action);
        widget->setObjectName(QString::fromLatin1(name));
        widget->setFixedSize(toolButtonSize, toolButtonSize);
        widget->setAccessibleName(withoutAccessKey(action->text()));
    };
    // A plain widget instead of the tool bar's own separator gives the gap an exact width whatever
    // the style. Ten buttons of 25 and five gaps of 8 come to 290 pixels, before any spacing the
    // style adds.
    const auto separator = [this](const char *name) {
        auto *gap = new QWidget(ToolBar1);
        gap->setObjectName(QString::fromLatin1(name));
        gap->setFixedSize(separatorWidth, toolButtonSize);
        ToolBar1->addWidget(gap);
    };
    // A button of its own picture that runs an action.
    const auto ownPicture = [this](QAction *action, int picture) {
        // The text and the tooltip are copied once: a later change to the action's caption does
        // not reach this button. Triggering is passed on to the action, so the command still has a
        // single place where it is handled. The tool bar owns the copy.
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
    button("btnAddTask", ownPicture(Action1, 12));
    button("btnDeleteTask", ownPicture(Action2, 11));
    button("ToolButton1", Action13);
    separator("ToolButton11");
    button("btnExport", Action9);
    separator("ToolButton13");
    button("btnHelp", Action5);

    // This command has no member among the window's actions, so its action is made here, belongs
    // to the tool bar and is connected straight to its handler.
    auto *clear = new QAction(imageListPicture(10), tr("Clear the Toolbar"), ToolBar1);
    clear->setToolTip(tr("Clear the Toolbar"));
    connect(clear, &QAction::triggered, this, guardedHandler(this, &TMainForm::ToolButton3Click));
    button("ToolButton3", clear);
}

void TMainForm::buildCommandPanels(QWidget *row)
{
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment left = Qt::AlignLeft;

    // The add button borrows everything from Action3, caption, tooltip and command, so a click and
    // the action's shortcut take the same path. The other four panels have buttons with handlers
    // of their own, connected below.
    tbAdd = taskPanel(row, { "tbAdd", "lblPrompt", "editAddTask", "Label2", "editAddDesc" }, editAddTask, editAddDesc);
    btnTBAdd = panelButton(QStringLiteral("btnTBAdd"), Action3->text(), Action3->toolTip(), tbAdd);
    connect(btnTBAdd, &QPushButton::clicked, Action3, &QAction::trigger);
    endPanel(tbAdd);
    setTabOrder(editAddTask, editAddDesc);
    setTabOrder(editAddDesc, btnTBAdd);

    tbRename = taskPanel(
        row, { "tbRename", "Label7", "editRenameTask", "Label8", "editRenameDesc" }, editRenameTask, editRenameDesc);
    btnTBRename = panelButton(QStringLiteral("btnTBRename"), tr("Re&name"), tr("Rename Task"), tbRename);
    endPanel(tbRename);
    // Unlike in the add panel, the button comes before the two fields in the tab order, although
    // it stands after them in the row.
    setTabOrder(btnTBRename, editRenameTask);
    setTabOrder(editRenameTask, editRenameDesc);

    tbAdjust = commandPanel(QStringLiteral("tbAdjust"), row);
    panelLabel(tr("Adjustment: "), 113, right, tbAdjust)->setObjectName(QStringLiteral("Label5"));
    editAdjust = panelField(QStringLiteral("editAdjust"), 50, 6, true, tbAdjust);
    btnTBAdjust = panelButton(QStringLiteral("btnTBAdjust"), tr("Adjust"), tr("Adjust Time"), tbAdjust);
    panelLabel(tr("    (+ or -)"), 241, left, tbAdjust)->setObjectName(QStringLiteral("Label6"));
    endPanel(tbAdjust);
    setTabOrder(editAdjust, btnTBAdjust);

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

    // Qt asks the filter installed last first, so the window sees a key before any filter put on
    // the field while it was made. A field added to a panel later must be listed here, or its keys
    // never reach eventFilter.
    for (QLineEdit *field : { editAddTask, editAddDesc, editRenameTask, editRenameDesc, editAdjust })
        field->installEventFilter(this);

    // Each field is named after the label before it.
    for (QWidget *panel : { tbAdd, tbRename, tbAdjust }) {
        QLabel *label = nullptr;
        // Children are listed in the order they were created, which here is the order from left to
        // right. In the add panel lblPrompt is remembered and given to editAddTask, then Label2 to
        // editAddDesc.
        for (QObject *child : panel->children()) {
            if (auto *caption = qobject_cast<QLabel *>(child))
                label = caption;
            else if (auto *field = qobject_cast<QLineEdit *>(child); field && label) {
                field->setAccessibleName(nameFromLabel(label->text()));
                label->setBuddy(field);
                // Forgetting the label keeps it from naming a second field. Label6, which follows
                // the adjustment field, finds no field after it and stays without a buddy.
                label = nullptr;
            }
        }
    }
}

// The window's shortcuts come before a field's own use of a key (a line edit claims Ctrl+A for
// selecting its text, and on X11 Ctrl+E and others); Enter in a field runs its key handler.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    // Anything but a line edit inside this window gets the default treatment.
    if (!field || field->window() != this)
        return QMainWindow::eventFilter(watched, event);

    // Qt sends this event ahead of the key press to ask whether the focused widget wants the key
    // for itself. Left ignored, it lets the shortcut run; returning true keeps the field from
    // seeing the question and claiming the key.
    if (event->type() == QEvent::ShortcutOverride && ownsShortcut(*static_cast<QKeyEvent *>(event))) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Stays false when a handler throws before it returns a value, so the key is then not
        // reported as taken.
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
        // True ends the key press here; false lets the field handle it as usual, which is how
        // ordinary typing gets through.
        return taken;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace ledora::ui
