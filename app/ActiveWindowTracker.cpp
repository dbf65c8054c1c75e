// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ActiveWindowTracker.h"

#include "app/ApplicationWindow.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace ledora::app {

namespace {

bool isTrackedWindow(const QWidget *widget)
{
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

} // namespace

ActiveWindowTracker::ActiveWindowTracker(ApplicationWindow &applicationWindow, QObject *parent)
    : ActiveWindowTracker(
        [&applicationWindow](WindowHandle window) { applicationWindow.setLastActivePopup(window); }, parent)
{ }

ActiveWindowTracker::ActiveWindowTracker(Recorder recorder, QObject *parent)
    : QObject(parent)
    , m_recorder(std::move(recorder))
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

ActiveWindowTracker::~ActiveWindowTracker() = default;

bool ActiveWindowTracker::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::WindowActivate && type != QEvent::Hide)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!isTrackedWindow(widget))
        return false;

    if (type == QEvent::Hide) {
        // Minimizing sends a Hide too, but leaves the window shown (not hidden) as far as the widget goes.
        if (widget->isHidden())
            forget(widget);
    } else {
        bringForward(widget);
    }
    return false;
}

void ActiveWindowTracker::bringForward(QWidget *window)
{
    std::erase_if(m_recent, [window](const QPointer<QWidget> &recent) { return recent.isNull() || recent == window; });
    m_recent.emplace_back(window);
    connect(window, &QObject::destroyed, this, &ActiveWindowTracker::forget, Qt::UniqueConnection);
    record();
}

void ActiveWindowTracker::forget(QObject *window)
{
    std::erase_if(m_recent, [window](const QPointer<QWidget> &recent) { return recent.isNull() || recent == window; });
    record();
}

void ActiveWindowTracker::record()
{
    WindowHandle window = 0;
    for (auto recent = m_recent.rbegin(); recent != m_recent.rend(); ++recent) {
        if (!recent->isNull() && !(*recent)->isHidden()) {
            window = static_cast<WindowHandle>((*recent)->winId());
            break;
        }
    }
    if (window == m_recorded)
        return;
    m_recorded = window;
    m_recorder(window);
}

} // namespace ledora::app
