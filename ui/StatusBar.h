// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StatusPanel.h"

#include <QWidget>

#include <vector>

class QSizeGrip;

namespace ledora::ui {

// A status bar of panels side by side at their nominal widths, from the left edge, with a
// size grip in its right corner; the last panel always reaches to the right edge.
class StatusBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusBar)

public:
    struct Panel
    {
        int width;
        Qt::Alignment alignment;
        StatusPanel::Border border;
        QString text;
    };

    StatusBar(int height, const std::vector<Panel> &panels, QWidget *parent);

    StatusPanel *panel(std::size_t index) const { return m_panels[index]; }
    std::size_t panelCount() const { return m_panels.size(); }
    QSizeGrip *sizeGrip() const { return m_sizeGrip; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::vector<StatusPanel *> m_panels;
    std::vector<int> m_widths;
    QSizeGrip *m_sizeGrip;
};

} // namespace ledora::ui
