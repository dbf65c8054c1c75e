// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskListModel.h"

#include "LocalText.h"

#include "ledger/Characters.h"

namespace ledora::ui {

TaskListModel::TaskListModel(TaskList &list, QObject *parent)
    : QAbstractListModel(parent)
    , m_list(list)
{
    m_list.setObserver(this);
}

TaskListModel::~TaskListModel()
{
    m_list.setObserver(nullptr);
}

int TaskListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_list.count());
}

QModelIndex TaskListModel::index(int row, int column, const QModelIndex &parent) const
{
    // The view asks for every row's index when it lays out the list: answered at once, without the base class's
    // round of virtual calls.
    if (parent.isValid() || column != 0 || row < 0 || static_cast<std::size_t>(row) >= m_list.count())
        return {};
    return createIndex(row, column);
}

QVariant TaskListModel::data(const QModelIndex &index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::AccessibleTextRole) || !index.isValid() || index.row() >= rowCount())
        return {};
    const std::string_view line = m_list.lines()[static_cast<std::size_t>(index.row())];
    // Assistive technology reads a row as it reads any value the system shows; a row of a task line's
    // length is read as it is shown.
    if (role == Qt::AccessibleTextRole)
        return line.size() > shownValueCharacters ? QVariant(fromLocal8Bit(shownValue(line))) : QVariant();
    // A line far longer than any task line (a damaged file) shows its start only: laying out megabytes of
    // text in one row would hold up the window for seconds and take many times the line's size.
    if (line.size() > shownCharacters)
        return fromLocal8Bit(characters(line, 0, shownCharacters));
    return fromLocal8Bit(line);
}

void TaskListModel::aboutToInsert(std::size_t index)
{
    const int row = static_cast<int>(index);
    beginInsertRows({}, row, row);
}

void TaskListModel::inserted()
{
    endInsertRows();
}

void TaskListModel::aboutToRemove(std::size_t index)
{
    const int row = static_cast<int>(index);
    beginRemoveRows({}, row, row);
}

void TaskListModel::removed()
{
    endRemoveRows();
}

void TaskListModel::changed(std::size_t first, std::size_t last)
{
    Q_EMIT dataChanged(index(static_cast<int>(first)), index(static_cast<int>(last)), { Qt::DisplayRole });
}

void TaskListModel::aboutToReset()
{
    beginResetModel();
}

void TaskListModel::reset()
{
    endResetModel();
}

void TaskListModel::selectionChanged()
{
    Q_EMIT listSelectionChanged(m_list.selection());
}

} // namespace ledora::ui
