// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>

#include <algorithm>

namespace ledora::ui {

class TaskListModel;

// The task list as a list box: every selection the user makes with the mouse or the keyboard
// is reported, also a click on the line already selected; a selection set from code
// (the ledger's) is shown and never reported.
//
// All rows have the height of one line of text, so the view places row r at r times that height and
// draws, finds and scrolls to rows by arithmetic: a change of one line, an inserted or a removed line, a
// key or a new size of the window costs the same at a thousand lines as at a million. (The base class
// would lay out every row again for each of them, even with uniform item sizes.) Rows are as wide as the
// last row's text or the view, whichever is wider, as in the base class.
class TaskListView final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaskListView)

public:
    TaskListView(TaskListModel *model, QWidget *parent);

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;
    void reset() override;

Q_SIGNALS:
    void userSelected(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    void scrollContentsBy(int dx, int dy) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;

private:
    void showSelection(int row);
    int selectedRow() const;
    int rows() const;
    // The size of every row as the last row's text asks for it, kept until the lines or the font change.
    QSize itemSize() const;
    int rowHeight() const { return std::max(1, itemSize().height()); }
    // The row at this height of the viewport, or -1 outside the rows.
    int rowAt(int y) const;
    int visibleRowSteps() const;

    TaskListModel *m_model;
    bool m_showing = false;
    bool m_handlingInput = false;
    unsigned m_rowChanges = 0;
    mutable QSize m_itemSize;
    int m_hoverRow = -1;
};

} // namespace ledora::ui
