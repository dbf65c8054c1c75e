// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusBar.h"

#include <QSizeGrip>

namespace ledora::ui {
namespace {

// Places the panels by hand on each resize, from the nominal widths the constructor keeps; these
// stay as given however wide the last panel grows.
constexpr int gap = 2; // between panels, and above and below them

} // namespace

StatusBar::StatusBar(int height, const std::vector<Panel> &panels, QWidget *parent)
    : QWidget(parent)
    , m_sizeGrip(new QSizeGrip(this))
{
    setFixedHeight(height);
    for (const Panel &panel : panels) {
        m_panels.push_back(new StatusPanel(panel.width, panel.alignment, panel.border, panel.text, this));
        m_widths.push_back(panel.width);
    }
}

void StatusBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    int left = 0;
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        const bool last = i + 1 == m_panels.size();
        // With widths 100 and 50, a bar 300 wide gives the last panel 200, one 120 wide still 50.
        const int width = last ? std::max(m_widths[i], this->width() - left) : m_widths[i];
        // The fixed width bounds what setGeometry can do, so it has to change first.
        m_panels[i]->setFixedWidth(width - gap);
        m_panels[i]->setGeometry(left, gap, width - gap, height() - 2 * gap);
        left += width;
    }
    const QSize grip = m_sizeGrip->sizeHint();
    m_sizeGrip->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(), grip.height());
    // The panels were created after the grip and would otherwise lie over it.
    m_sizeGrip->raise();
}

} // namespace ledora::ui
