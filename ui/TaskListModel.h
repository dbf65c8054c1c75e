// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ledger/TaskList.h"

#include <QAbstractListModel>

namespace ledora::ui {

// Shows the ledger's task list to a view; the list stays the one copy of the lines.
class TaskListModel final : public QAbstractListModel, private TaskListObserver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaskListModel)

public:
    TaskListModel(TaskList &list, QObject *parent);
    ~TaskListModel() override;

    TaskList &list() const { return m_list; }
    // The model as the list's observer, for whoever stands between the list and the model and passes the
    // list's events on.
    TaskListObserver *listObserver() { return this; }
    // The characters of a line that its row shows at most, far more than any window is wide.
    static constexpr std::size_t shownCharacters = 4096;

    int rowCount(const QModelIndex &parent = {}) const override;
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

Q_SIGNALS:
    // The list's selection changed; the view follows it.
    void listSelectionChanged(int row);

private:
    void aboutToInsert(std::size_t index) override;
    void inserted() override;
    void aboutToRemove(std::size_t index) override;
    void removed() override;
    void changed(std::size_t first, std::size_t last) override;
    void aboutToReset() override;
    void reset() override;
    void selectionChanged() override;

    TaskList &m_list;
};

} // namespace ledora::ui
