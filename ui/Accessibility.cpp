// SPDX-License-Identifier: GPL-3.0-or-later
#include "Accessibility.h"

#include "LDAbout.h"
#include "StatusBar.h"
#include "StatusPanel.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSizeGrip>
#include <QWindow>

namespace ledora::ui {
namespace {

// Gives screen readers and other assistive tools a view of the program's own widgets and menu
// items. installAccessibleInterfaces registers programInterfaces with Qt, which passes it an
// object whenever an interface is wanted; it picks a class by the object's type, or returns null
// to leave the object to Qt. The interfaces hold no copy of a text or state but read the widget or
// action at each request, so they need no updating. Pressing a link or menu item is queued and
// runs after the request. describeMenuItem leaves its text on the action under this property name,
// where MenuItemInterface finds it.
const char *const descriptionProperty = "ledoraMenuItemDescription";

// A status panel: a label named for what it shows, whose shown text is read through the text
// interface, so that a reader says "Active task" and then the task, and hears of each change.
class StatusPanelInterface final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit StatusPanelInterface(StatusPanel *panel)
        : QAccessibleWidget(panel, QAccessible::StaticText)
    { }

    // The result is an untyped pointer, so the cast to the text interface must happen here: with
    // two base classes that part lies at another address than the object itself.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        // Without an accessible name the shown text serves as the name, so the panel is never
        // announced as nameless while it shows something.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return shown();
        return QAccessibleWidget::text(kind);
    }

    // The text interface, read-only: the whole panel text, no selection, the cursor at the start.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    // Returns the characters from startOffset up to but not including endOffset. For "Busy", 1 and
    // 3 give "us", and 2 and 99 give "sy" because mid stops at the end; a negative start or an end
    // before the start gives an empty string.
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = shown();
        if (startOffset < 0 || endOffset < startOffset || startOffset > all.size())
            return {};
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(shown().size()); }
    // Takes the text as one line that begins at the left of the label's contents: the width of the
    // characters before the offset gives the left edge, the character's own width the size. An
    // offset outside the text gives an empty rectangle.
    QRect characterRect(int offset) const override
    {
        const QString all = shown();
        if (offset < 0 || offset >= all.size())
            return {};
        const QFontMetrics metrics = widget()->fontMetrics();
        const QRect contents = static_cast<QLabel *>(widget())->contentsRect();
        const int left = metrics.horizontalAdvance(all.left(offset));
        const QRect local(
            contents.left() + left, contents.top(), metrics.horizontalAdvance(all.at(offset)), contents.height());
        // The interface deals in screen coordinates. Only the corner needs mapping, as the size
        // stays the same.
        return QRect(widget()->mapToGlobal(local.topLeft()), local.size());
    }
    // Expects a screen position, as characterRect returns screen rectangles. It tries the
    // characters from the left and gives -1 when the point is on none of them.
    int offsetAtPoint(const QPoint &point) const override
    {
        const QString all = shown();
        for (int offset = 0; offset < all.size(); ++offset) {
            if (characterRect(offset).contains(point))
                return offset;
        }
        return -1;
    }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    QString shown() const { return static_cast<QLabel *>(widget())->text(); }
};

// A label that looks like a link and opens its target when clicked: a link whose one action
// clicks it.
class LinkInterface final : public QAccessibleWidget
{
public:
    explicit LinkInterface(LinkLabel *label)
        : QAccessibleWidget(label, QAccessible::Link)
    { }

    QString text(QAccessible::Text kind) const override
    {
        // The caption names the link unless an accessible name has been set.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<QLabel *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }

    QStringList actionNames() const override { return { pressAction() }; }

    // The click runs after the request has been answered: what it opens may take its time.
    void doAction(const QString &name) override
    {
        if (name != pressAction())
            return;
        // The queued call captures the label and not this interface, which may be gone by the time
        // it runs. The label is also the call's context object, so Qt drops the call if the label
        // is destroyed first.
        QPointer<LinkLabel> label = static_cast<LinkLabel *>(widget());
        QMetaObject::invokeMethod(
            label, [label] { Q_EMIT label->clicked(); }, Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// A menu item as Qt reads one, with its command's tooltip as its description, and pressed
// without keeping the request waiting while the command runs.
class MenuItemInterface final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MenuItemInterface(QWidget *owner, QAction *action)
        : m_action(action)
        , m_owner(owner)
    { }

    // Both are guarded pointers that turn null when the action or its menu is destroyed. text(),
    // rect() and state() use them without a check of their own, so this must hold before they are
    // called.
    bool isValid() const override { return m_action && m_owner; }
    QObject *object() const override { return m_action; }
    QWindow *window() const override
    {
        if (!m_owner)
            return nullptr;
        // An open menu is a window of its own. A menu bar usually is not, so its window is that of
        // the nearest native parent; the result is null while no native window exists.
        if (QWindow *own = m_owner->windowHandle())
            return own;
        const QWidget *nativeParent = m_owner->nativeParentWidget();
        return nativeParent ? nativeParent->windowHandle() : nullptr;
    }

    QAccessibleInterface *focusChild() const override { return nullptr; }
    // The only possible child is the submenu, so a point hits either that menu's rectangle or
    // nothing.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *menu = child(0);
        return menu && menu->rect().contains(x, y) ? menu : nullptr;
    }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_owner); }
    // Null for an item without a submenu and for an index other than 0, in agreement with
    // childCount.
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && m_action->menu() ? QAccessible::queryAccessibleInterface(m_action->menu()) : nullptr;
    }
    int childCount() const override { return m_action->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == m_action->menu() ? 0 : -1;
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            // The name is spoken, so the access key marker is removed: "&Open" is read as "Open".
            return withoutAccessKey(m_action->text());
        case QAccessible::Description:
            // Set by describeMenuItem; an action without the property gives an empty description.
            return m_action->property(descriptionProperty).toString();
        case QAccessible::Accelerator:
            return m_action->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        QRect local;
        // actionGeometry is relative to the bar or menu, so the rectangle is moved by the owner's
        // screen position at the end. menuOf hands over only a QMenu or a QMenuBar, so one of the
        // two branches applies.
        if (auto *bar = qobject_cast<QMenuBar *>(m_owner))
            local = bar->actionGeometry(m_action);
        else if (auto *menu = qobject_cast<QMenu *>(m_owner))
            local = menu->actionGeometry(m_action);
        return local.translated(m_owner->mapToGlobal(QPoint()));
    }

    QAccessible::Role role() const override
    {
        return m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!m_owner->isVisible() || !m_action->isVisible())
            state.invisible = true;
        // The highlighted entry is reported as focused, since the items of a menu are not widgets
        // and cannot take the keyboard focus themselves.
        if (auto *menu = qobject_cast<QMenu *>(m_owner); menu && menu->activeAction() == m_action)
            state.focused = true;
        if (auto *bar = qobject_cast<QMenuBar *>(m_owner); bar && bar->activeAction() == m_action)
            state.focused = true;
        // A separator counts as disabled even if its action is enabled, which fits actionNames
        // offering nothing for it.
        if (m_action->isSeparator() || !m_action->isEnabled())
            state.disabled = true;
        if (m_action->isCheckable())
            state.checkable = true;
        if (m_action->isChecked())
            state.checked = true;
        if (m_action->menu())
            state.hasPopup = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        if (m_action->isSeparator())
            return {};
        // An item with a submenu offers to show it instead of being pressed. doAction compares the
        // requested name with these same two.
        return { m_action->menu() ? showMenuAction() : pressAction() };
    }

    // Pressing an item does what choosing it does: the open menus close, then the command runs,
    // after the request has been answered (a command may open a modal window).
    void doAction(const QString &name) override
    {
        if (!m_action->isEnabled())
            return;
        // Works as a switch: an open submenu is hidden, a closed one is opened by making the item
        // the active entry of its bar or menu. This happens at once, unlike a press, as no command
        // runs.
        if (name == showMenuAction() && m_action->menu()) {
            if (m_action->menu()->isVisible())
                m_action->menu()->hide();
            else if (auto *bar = qobject_cast<QMenuBar *>(m_owner))
                bar->setActiveAction(m_action);
            else if (auto *menu = qobject_cast<QMenu *>(m_owner))
                menu->setActiveAction(m_action);
            return;
        }
        if (name != pressAction())
            return;
        // Copies for the queued call, which can outlive this interface. It is bound to the action
        // and dropped with it; the owner may vanish earlier and is then null, which leads to
        // trigger() below.
        QPointer<QAction> action = m_action;
        QPointer<QWidget> owner = m_owner;
        QMetaObject::invokeMethod(
            action,
            [action, owner] {
                auto *menu = qobject_cast<QMenu *>(owner.data());
                // Checked when the call runs and not when it was requested, because the menu may
                // have closed or changed in between.
                if (menu && menu->isVisible() && menu->actions().contains(action.data())) {
                    menu->setActiveAction(action);
                    // Return on the highlighted entry takes the menu's own path, which closes the
                    // open menus before the command starts. A plain trigger() would run the
                    // command with the menus still open.
                    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QCoreApplication::sendEvent(menu, &enter);
                } else {
                    // No open menu shows the action, as with an entry of a menu bar or a menu
                    // closed meanwhile, so there is nothing to close first.
                    action->trigger();
                }
            },
            Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString &name) const override
    {
        // The shortcut belongs to pressing the item; showing a submenu has no key to report.
        if (name == pressAction() && !m_action->shortcut().isEmpty())
            return { m_action->shortcut().toString(QKeySequence::NativeText) };
        return {};
    }

private:
    QPointer<QAction> m_action;
    QPointer<QWidget> m_owner;
};

// The grip in a corner that resizes the window.
class GripInterface final : public QAccessibleWidget
{
public:
    explicit GripInterface(QSizeGrip *grip)
        : QAccessibleWidget(grip, QAccessible::Grip)
    { }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QCoreApplication::translate("ledora::ui::StatusBar", "Size grip");
        return QAccessibleWidget::text(kind);
    }
};

// The menu or menu bar that shows an action.
QWidget *menuOf(QAction *action)
{
    // An action can also belong to a window or a tool bar; these are passed over. With several
    // menus the first one found is used, and with none the result is null and programInterfaces
    // makes no interface.
    for (QObject *associated : action->associatedObjects()) {
        if (qobject_cast<QMenu *>(associated) || qobject_cast<QMenuBar *>(associated))
            return static_cast<QWidget *>(associated);
    }
    return nullptr;
}

// Ignores the class name Qt passes and tests the object itself, so derived classes are covered
// too. Qt takes ownership of the interface returned; null lets it go on to its other factories.
QAccessibleInterface *programInterfaces(const QString &, QObject *object)
{
    if (auto *panel = qobject_cast<StatusPanel *>(object))
        return new StatusPanelInterface(panel);
    // Needs no class of its own: the standard widget interface is enough once it has the status
    // bar role.
    if (auto *bar = qobject_cast<StatusBar *>(object))
        return new QAccessibleWidget(bar, QAccessible::StatusBar);
    if (auto *grip = qobject_cast<QSizeGrip *>(object))
        return new GripInterface(grip);
    if (auto *link = qobject_cast<LinkLabel *>(object))
        return new LinkInterface(link);
    if (auto *action = qobject_cast<QAction *>(object)) {
        if (QWidget *menu = menuOf(action))
            return new MenuItemInterface(menu, action);
    }
    return nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    // A local static is initialized once, so repeated calls, such as one for each described menu
    // item, do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(programInterfaces);
        return true;
    }();
    Q_UNUSED(installed);
}

// Drops each marker and copies the character after it unexamined, so a doubled one yields a single
// "&": "&Open" becomes "Open" and "Save && Close" becomes "Save & Close". A lone "&" at the end is
// dropped.
QString withoutAccessKey(const QString &caption)
{
    QString result;
    result.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 >= caption.size())
                break;
            ++i;
        }
        result += caption.at(i);
    }
    return result;
}

// Turns the caption beside a field into a name for it. "&Size : " loses its marker and outer
// blanks to give "Size :", then the colon, and the second trim removes the blank that stood before
// it. Only one colon is taken off.
QString nameFromLabel(const QString &caption)
{
    QString name = withoutAccessKey(caption).trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

void describeMenuItem(QAction *action, const QString &description)
{
    // Makes sure the factory is in place, since without MenuItemInterface nothing would read the
    // property. Calling again for the same action replaces its description.
    installAccessibleInterfaces();
    action->setProperty(descriptionProperty, description);
}

void announceTextChange(QWidget *control, const QString &before, const QString &after)
{
    // Builds no event while no assistive tool is active, nor for an unchanged text, which a reader
    // would otherwise repeat.
    if (!QAccessible::isActive() || before == after)
        return;
    // Reports the whole text as replaced from position 0. The control should already show the new
    // text, because a tool answering the event reads it from the control.
    QAccessibleTextUpdateEvent event(control, 0, before, after);
    QAccessible::updateAccessibility(&event);
}

} // namespace ledora::ui
