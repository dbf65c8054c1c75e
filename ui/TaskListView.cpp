// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskListView.h"

#include "TaskListModel.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

#include <climits>

namespace ledora::ui {

TaskListView::TaskListView(TaskListModel *model, QWidget *parent)
    : QListView(parent)
    , m_model(model)
{
    setModel(model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
    connect(model, &TaskListModel::listSelectionChanged, this, &TaskListView::showSelection);
    connect(model, &QAbstractItemModel::modelReset, this, [this] { showSelection(m_model->list().selection()); });
    // A selection made neither by the ledger nor by the mouse or the keys here comes from assistive
    // technology (a screen reader's selection of a row): it is the user's selection as well. It is
    // looked at once the change is over, and left alone when the rows changed meanwhile (the view
    // moves its selection itself when the selected row goes).
    const auto rowsChanged = [this] { ++m_rowChanges; };
    connect(model, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(model, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, rowsChanged);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_showing || m_handlingInput)
            return;
        QTimer::singleShot(0, this, [this, rowChanges = m_rowChanges] {
            if (rowChanges != m_rowChanges)
                return;
            const int row = selectedRow();
            if (row >= 0 && row != m_model->list().selection())
                Q_EMIT userSelected(row);
            else if (row != m_model->list().selection())
                showSelection(m_model->list().selection());
        });
    });
}

int TaskListView::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TaskListView::showSelection(int row)
{
    const QScopedValueRollback showing(m_showing, true);
    if (row < 0) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_model->index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // A view not yet shown scrolls to its current line when it is shown, after its one layout of the lines;
    // scrolling now would lay out every line an extra time before the window is there.
    if (isVisible())
        scrollTo(index);
}

// The mouse selects the line under it and nothing else: no deselection by Ctrl+click and
// no change by a click below the last line.
void TaskListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        Q_EMIT userSelected(index.row());
}

void TaskListView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index.row() != m_model->list().selection())
        Q_EMIT userSelected(index.row());
}

void TaskListView::mouseReleaseEvent(QMouseEvent *) { }

// The second press of a double click selects nothing new.
void TaskListView::mouseDoubleClickEvent(QMouseEvent *) { }

void TaskListView::keyPressEvent(QKeyEvent *event)
{
    const QScopedValueRollback handling(m_handlingInput, true);
    QListView::keyPressEvent(event);
    const int row = selectedRow();
    if (row >= 0 && row != m_model->list().selection())
        Q_EMIT userSelected(row);
    else if (row != m_model->list().selection())
        showSelection(m_model->list().selection());
}

// Taking the focus, a view makes its first line current, which the style marks much like a
// selection; without an active task no line is current, and the keyboard starts at the first.
void TaskListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    if (m_model->list().selection() < 0 && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

int TaskListView::rows() const
{
    return m_model->rowCount();
}

QSize TaskListView::itemSize() const
{
    if (m_itemSize.isValid())
        return m_itemSize;
    const int count = rows();
    if (count == 0)
        return {};
    const QModelIndex last = m_model->index(count - 1);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    m_itemSize = itemDelegateForIndex(last)->sizeHint(option, last);
    return m_itemSize;
}

int TaskListView::rowAt(int y) const
{
    const qint64 contentsY = qint64(y) + verticalOffset();
    if (contentsY < 0)
        return -1;
    const qint64 row = contentsY / rowHeight();
    return row < rows() ? static_cast<int>(row) : -1;
}

// Rows that fit into the viewport whole, at least one: the page of a scroll bar that moves by rows.
int TaskListView::visibleRowSteps() const
{
    return std::max(1, viewport()->height() / rowHeight());
}

QRect TaskListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != m_model || index.row() >= rows())
        return {};
    const QSize size = itemSize();
    const int width = std::max(size.width(), viewport()->width());
    return { -horizontalOffset(), index.row() * rowHeight() - verticalOffset(), width, size.height() };
}

QModelIndex TaskListView::indexAt(const QPoint &point) const
{
    const int row = rowAt(point.y());
    if (row < 0)
        return {};
    const QModelIndex index = m_model->index(row);
    return visualRect(index).contains(point) ? index : QModelIndex();
}

int TaskListView::horizontalOffset() const
{
    const QScrollBar *bar = horizontalScrollBar();
    return isRightToLeft() ? bar->maximum() - bar->value() : bar->value();
}

int TaskListView::verticalOffset() const
{
    const int value = verticalScrollBar()->value();
    return verticalScrollMode() == ScrollPerItem ? value * rowHeight() : value;
}

void TaskListView::scrollContentsBy(int dx, int dy)
{
    QAbstractItemView::scrollContentsBy(dx, verticalScrollMode() == ScrollPerItem ? dy * rowHeight() : dy);
}

void TaskListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    if (hint == EnsureVisible)
        hint = rect.top() < area.top() ? PositionAtTop : rect.bottom() > area.bottom() ? PositionAtBottom : hint;
    if (hint == EnsureVisible)
        return;
    const int row = index.row();
    const int height = rowHeight();
    QScrollBar *bar = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerItem) {
        // The rows that fit above and with the row in the viewport, as the base class counts them.
        const int shown = std::min(row + 1, visibleRowSteps());
        const int top = hint == PositionAtTop ? row : hint == PositionAtBottom ? row - shown + 1 : row - shown / 2;
        bar->setValue(top);
        return;
    }
    const int y = row * height;
    const int top = hint == PositionAtTop ? y
        : hint == PositionAtBottom        ? y + height - area.height()
                                          : y + height / 2 - area.height() / 2;
    bar->setValue(top);
}

QModelIndex TaskListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int count = rows();
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return count > 0 ? m_model->index(0) : QModelIndex();
    const int row = current.row();
    // A page moves by the rows that fit into the viewport, less one, and by one row at least.
    const int page = viewport()->height() / rowHeight();
    int target = row;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        target = row - 1;
        break;
    case MoveDown:
    case MoveNext:
        target = row + 1;
        break;
    case MovePageUp:
        target = std::min(std::max(row + 1 - page, 0), row - 1);
        break;
    case MovePageDown:
        target = std::max(std::min(row + page - 1, count - 1), row + 1);
        break;
    case MoveHome:
        target = 0;
        break;
    case MoveEnd:
        target = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return target >= 0 && target < count ? m_model->index(target) : current;
}

void TaskListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    const QRect area = rect.normalized();
    int first = rowAt(area.top());
    int last = rowAt(area.bottom());
    if (first < 0 && last < 0) {
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    if (first < 0)
        first = 0;
    if (last < 0)
        last = rows() - 1;
    if (area.width() == 1 && area.height() == 1)
        last = first;
    selectionModel()->select(QItemSelection(m_model->index(first), m_model->index(last)), command);
}

QRegion TaskListView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const QRect area = viewport()->rect();
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.model() != m_model)
            continue;
        const QRect rect = visualRect(range.topLeft()).united(visualRect(range.bottomRight()));
        if (area.intersects(rect))
            region += rect.intersected(area);
    }
    return region;
}

void TaskListView::updateGeometries()
{
    QScrollBar *horizontal = horizontalScrollBar();
    QScrollBar *vertical = verticalScrollBar();
    const int count = rows();
    if (geometry().isEmpty() || count == 0) {
        horizontal->setRange(0, 0);
        vertical->setRange(0, 0);
        QAbstractItemView::updateGeometries();
        return;
    }
    const QSize step = itemSize();
    const QSize contents(step.width(), static_cast<int>(std::min<qint64>(qint64(count) * rowHeight(), INT_MAX)));
    const QSize room = maximumViewportSize();
    // With both bars shown as needed, one bar taking room may call for the other, which then need not show:
    // a bar is shown only where its contents really go past the room.
    const bool bothAsNeeded
        = verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded;
    const bool verticalWanted = contents.height() > room.height();
    const bool horizontalWanted = contents.width() > room.width() - (verticalWanted ? vertical->sizeHint().width() : 0);

    horizontal->setSingleStep(step.width());
    horizontal->setPageStep(viewport()->width());
    horizontal->setRange(
        0, bothAsNeeded && !horizontalWanted ? 0 : std::max(0, contents.width() - viewport()->width()));

    if (verticalScrollMode() == ScrollPerItem) {
        const int page = contents.height() <= viewport()->height() ? count : visibleRowSteps();
        vertical->setSingleStep(1);
        vertical->setPageStep(page);
        vertical->setRange(0, std::max(0, count - page));
    } else {
        vertical->setSingleStep(step.height());
        vertical->setPageStep(viewport()->height());
        vertical->setRange(
            0, bothAsNeeded && !verticalWanted ? 0 : std::max(0, contents.height() - viewport()->height()));
    }
    QAbstractItemView::updateGeometries();
}

void TaskListView::doItemsLayout()
{
    // Nothing to lay out: rows are placed by their number. The base of all item views brings the scroll bars
    // up to date and repaints.
    QAbstractItemView::doItemsLayout();
}

void TaskListView::reset()
{
    m_itemSize = {};
    m_hoverRow = -1;
    QAbstractItemView::reset();
}

void TaskListView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_itemSize = {};
    QListView::changeEvent(event);
}

// The current line that was wholly in view stays in view when the viewport shrinks: when the scroll bars that the
// rows call for take their room, or the window ends up smaller than it was first shown (as on Windows, where the
// window's size is settled after the view scrolled to its line on showing).
void TaskListView::resizeEvent(QResizeEvent *event)
{
    const QModelIndex current = currentIndex();
    const QRect before = visualRect(current);
    const bool wasInView = before.isValid() && !event->oldSize().isEmpty() && before.top() >= 0
        && before.bottom() < event->oldSize().height();
    QListView::resizeEvent(event);
    if (wasInView && isVisible()) {
        const QRect after = visualRect(current);
        if (after.top() < 0 || after.bottom() >= viewport()->height())
            scrollTo(current);
    }
}

bool TaskListView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        m_hoverRow = indexAt(static_cast<QHoverEvent *>(event)->position().toPoint()).row();
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        m_hoverRow = -1;
        break;
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

void TaskListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (bottomRight.row() == rows() - 1)
        m_itemSize = {};
    // One row repaints its rectangle, many the viewport; nothing is laid out.
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void TaskListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    m_itemSize = {};
    QAbstractItemView::rowsInserted(parent, start, end);
    scheduleDelayedItemsLayout();
}

void TaskListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    m_itemSize = {};
    if (m_hoverRow >= start)
        m_hoverRow = -1;
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    scheduleDelayedItemsLayout();
}

// Assistive technology is told the row, which is the child's number in a list of one column.
void TaskListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (QAccessible::isActive()) {
        const QModelIndex added = selected.indexes().value(0);
        if (added.isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionAdd);
            event.setChild(added.row());
            QAccessible::updateAccessibility(&event);
        }
        const QModelIndex removed = deselected.indexes().value(0);
        if (removed.isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionRemove);
            event.setChild(removed.row());
            QAccessible::updateAccessibility(&event);
        }
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

void TaskListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void TaskListView::paintEvent(QPaintEvent *event)
{
    const int count = rows();
    if (count == 0)
        return;
    const QRect area = event->rect();
    const int first = std::max(0, rowAt(area.top()));
    const int below = rowAt(area.bottom());
    const int last = below < 0 ? count - 1 : below;
    if (qint64(first) * rowHeight() - verticalOffset() > area.bottom())
        return;

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const int widest = std::max(viewport()->width(), itemSize().width());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row);
        option.rect = visualRect(index);
        option.rect.setWidth(std::min(widest, option.rect.width()));
        option.state = state;
        if (selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (enabled) {
            const bool itemEnabled = (m_model->flags(index) & Qt::ItemIsEnabled) != 0;
            if (!itemEnabled)
                option.state &= ~QStyle::State_Enabled;
            option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal : QPalette::Disabled);
        }
        if (focus && current == index)
            option.state |= QStyle::State_HasFocus;
        if (row == m_hoverRow)
            option.state |= QStyle::State_MouseOver;
        else
            option.state &= ~QStyle::State_MouseOver;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

} // namespace ledora::ui
