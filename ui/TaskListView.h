// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>

namespace ledora::ui {

class TaskListModel;

// The task list as a list box: every selection the user makes with the mouse or the keyboard
// is reported, also a click on the line already selected; a selection set from code
// (the ledger's) is shown and never reported.
class TaskListView final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaskListView)

public:
    TaskListView(TaskListModel *model, QWidget *parent);

Q_SIGNALS:
    void userSelected(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void showSelection(int row);
    int selectedRow() const;

    TaskListModel *m_model;
    bool m_showing = false;
    bool m_handlingInput = false;
    unsigned m_rowChanges = 0;
};

} // namespace ledora::ui
