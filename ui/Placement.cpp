// SPDX-License-Identifier: GPL-3.0-or-later
#include "Placement.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ledora::ui {
namespace {

// Watches a window's Show event, then corrects its size and position by polling until they hold.
// Each poll measures the frame afresh, and one that had to correct something counts as unsteady.
// Five steady polls in a row, at least 100 ms, end the watch, as do the deadline and the window
// being hidden.
constexpr int placingTime = 3000; // ms
constexpr int placingPoll = 20; // ms
constexpr int placingSteadyPolls = 5;
constexpr int maximumFrameSide = 64; // pixels; a larger one is a frame not yet known

} // namespace

Placement::Placement(QWidget &window, std::optional<Sizes> sizes, bool firstShowOnly)
    : QObject(&window)
    , m_window(window)
    , m_sizes(sizes)
    , m_firstShowOnly(firstShowOnly)
{
    // The frame is not known yet, so the outer sizes serve as a first guess that place() corrects.
    if (m_sizes) {
        m_window.setMinimumSize(m_sizes->minimumOuter);
        m_window.resize(m_sizes->outer);
    }
    m_window.installEventFilter(this);
}

bool Placement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::Show && !(m_firstShowOnly && m_shownBefore)) {
        m_shownBefore = true;
        start();
    }
    return QObject::eventFilter(watched, event);
}

void Placement::start()
{
    // A second showing during a watch leaves the running timer in charge.
    if (m_placing)
        return;
    m_placing = true;
    m_placed = false;
    place();
    auto *watch = new QTimer(this);
    watch->setInterval(placingPoll);
    connect(watch, &QTimer::timeout, this, [this, watch, deadline = QDeadlineTimer(placingTime), steady = 0]() mutable {
        steady = place() ? steady + 1 : 0;
        if (steady >= placingSteadyPolls || deadline.hasExpired() || !m_window.isVisible()) {
            m_placed = true;
            m_placing = false;
            // The timer is still emitting its signal here, so it is deleted later, from the event
            // loop.
            watch->deleteLater();
        }
    });
    watch->start();
}

// True when the window stands at its place with a frame that makes sense.
bool Placement::place()
{
    if (m_window.isMaximized() || m_window.isMinimized() || !m_window.windowHandle())
        return false;
    const QMargins margins = m_window.windowHandle()->frameMargins();
    const auto plausible = [](int side) { return side >= 0 && side <= maximumFrameSide; };
    const bool framed = !margins.isNull() && plausible(margins.left()) && plausible(margins.top())
        && plausible(margins.right()) && plausible(margins.bottom());
    // Margins of 1 left, 1 right, 30 top and 1 bottom make a frame of 2 × 31; an outer size of 400
    // × 300 then leaves a client of 398 × 269.
    const QSize frame = framed ? QSize(margins.left() + margins.right(), margins.top() + margins.bottom()) : QSize();

    bool inPlace = true;
    if (m_sizes) {
        const QSize client = m_sizes->outer - frame;
        if (m_window.minimumSize() != m_sizes->minimumOuter - frame)
            m_window.setMinimumSize(m_sizes->minimumOuter - frame);
        inPlace = m_window.size() == client;
        if (!inPlace)
            m_window.resize(client);
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->virtualGeometry();
        const QSize outer = m_window.size() + frame;
        // Centres on the desktop of all screens together. The lower bound of 0 keeps the top left
        // corner of an oversized window on it.
        const QPoint centre(desktop.left() + std::max(0, (desktop.width() - outer.width()) / 2),
            desktop.top() + std::max(0, (desktop.height() - outer.height()) / 2));
        if (m_window.pos() != centre) {
            inPlace = false;
            m_window.move(centre);
        }
    }
    return framed && inPlace;
}

} // namespace ledora::ui
