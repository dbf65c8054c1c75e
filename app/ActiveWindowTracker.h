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
///
/// A native id means something to a second copy only where it names a window of the desktop the application
/// window lives on (X11, Windows); on another platform (a Wayland compositor) nothing is recorded into the
/// application window, and a second start reaches the window through bringMostRecentForward instead.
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

    /// The most recently active of our shown windows; none before the first is shown.
    QWidget *mostRecentWindow() const;
    /// Brings the most recently active window to the front, as a second start asks: the windows it belongs to are
    /// restored where minimized, and it is shown, raised and activated, as far as the desktop lets a program do
    /// that; a launcher's activation token, where one is given, is handed to the compositor with the request.
    void bringMostRecentForward(const QByteArray &activationToken);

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
