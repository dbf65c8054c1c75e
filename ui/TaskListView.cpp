// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskListView.h"

#include "TaskListModel.h"

#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimer>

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

} // namespace ledora::ui
