// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskListView.h"

#include "TaskListModel.h"

#include <QMouseEvent>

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
}

int TaskListView::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TaskListView::showSelection(int row)
{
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
    QListView::keyPressEvent(event);
    const int row = selectedRow();
    if (row >= 0 && row != m_model->list().selection())
        Q_EMIT userSelected(row);
    else if (row != m_model->list().selection())
        showSelection(m_model->list().selection());
}

} // namespace ledora::ui
