// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSize>

#include <optional>

class QWidget;

namespace ledora::ui {

// Puts a top-level window at the centre of the desktop each time it is shown, counting the
// window manager's frame, and (when given) gives it an outer size and minimum outer size. The
// frame is known only once the window manager has framed the window, without an event to the
// window, so the placement checks until frame and place have held for a moment; after a few
// seconds at most the place is the user's.
class Placement final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Placement)

public:
    struct Sizes
    {
        QSize outer;
        QSize minimumOuter;
    };

    // `firstShowOnly`: the main window is placed when first shown; dialogs at every showing.
    Placement(QWidget &window, std::optional<Sizes> sizes, bool firstShowOnly);

    // Whether the last showing has found its place.
    bool isPlaced() const { return m_placed; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();
    bool place();

    QWidget &m_window;
    std::optional<Sizes> m_sizes;
    bool m_firstShowOnly;
    bool m_placing = false;
    bool m_placed = false;
    bool m_shownBefore = false;
};

} // namespace ledora::ui
