// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ActiveWindowTracker.h"

#include "app/ApplicationWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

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

// Whether the toolkit's native window ids are windows of the desktop the application window lives on.
bool nativeIdsAreDesktopWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("windows");
}

} // namespace

ActiveWindowTracker::ActiveWindowTracker(ApplicationWindow &applicationWindow, QObject *parent)
    : ActiveWindowTracker(
        [&applicationWindow, record = nativeIdsAreDesktopWindows()](WindowHandle window) {
            if (record)
                applicationWindow.setLastActivePopup(window);
        },
        parent)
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

QWidget *ActiveWindowTracker::mostRecentWindow() const
{
    for (auto recent = m_recent.rbegin(); recent != m_recent.rend(); ++recent) {
        if (!recent->isNull() && !(*recent)->isHidden())
            return recent->data();
    }
    return nullptr;
}

void ActiveWindowTracker::bringMostRecentForward(const QByteArray &activationToken)
{
    QWidget *window = mostRecentWindow();
    if (!window)
        return;
    // A box in front of a minimized main window shows only once the main window is back.
    for (QWidget *owner = window; owner; owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr) {
        if (owner->isMinimized())
            owner->setWindowState((owner->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    }
    window->show();
    window->raise();
    // The compositor's activation takes the token from the environment, once, as at a program's start.
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    window->activateWindow();
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

void ActiveWindowTracker::record()
{
    QWidget *recent = mostRecentWindow();
    const WindowHandle window = recent ? static_cast<WindowHandle>(recent->winId()) : 0;
    if (window == m_recorded)
        return;
    m_recorded = window;
    m_recorder(window);
}

} // namespace ledora::app
