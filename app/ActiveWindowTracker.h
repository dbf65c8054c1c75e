// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/DesktopWindows.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace ledora::app {

class ApplicationWindow;

/// Keeps the application window's record of this copy's most recently active window up to date, so that a
/// second start brings that window to the front: the main window, or a dialog or message box open in it, or
/// a box shown before the main window is visible.
///
/// It watches every event of the application (it installs itself as the QApplication's event filter). When a
/// top-level window of ours (a window or dialog, not a menu or tool tip) is shown or activated, it becomes the
/// most recent one and its native id is recorded. When the most recent one is hidden or destroyed, the one
/// active before it that is still shown takes its place, or none. A window that is merely minimized stays
/// recorded, so that a second start restores it.
class ActiveWindowTracker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActiveWindowTracker)

public:
    /// Receives the native id of the most recently active window, 0 for none, each time it changes.
    using Recorder = std::function<void(WindowHandle)>;

    /// Records into the application window.
    explicit ActiveWindowTracker(ApplicationWindow &applicationWindow, QObject *parent = nullptr);
    explicit ActiveWindowTracker(Recorder recorder, QObject *parent = nullptr);
    ~ActiveWindowTracker() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bringForward(QWidget *window);
    void forget(QObject *window);
    void record();

    Recorder m_recorder;
    /// Our shown top-level windows, the most recently active last.
    std::vector<QPointer<QWidget>> m_recent;
    WindowHandle m_recorded = 0;
};

} // namespace ledora::app
