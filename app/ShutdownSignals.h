// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <array>
#include <csignal>

class QSocketNotifier;

namespace ledora::app {

/// Ends the program the normal way on SIGTERM, SIGHUP and SIGINT: the signal asks the application to quit,
/// so the message loop ends and the shutdown runs to its end, the save included. The handler only writes one
/// byte into a socket pair (which is safe inside a signal handler); the notifier on the other end quits the
/// application from the message loop. Signals that come once the loop has ended are swallowed, so a second
/// Ctrl+C cannot cut the save short.
///
/// Before the message loop runs, quitting the application does nothing; a signal that comes while a box of the
/// start-up is open (the load's error box) closes that box instead, and requested() tells the start-up to end
/// the run rather than open the main window, so that the run ends with the save of its end as at any other
/// moment.
///
/// One object at a time; create it once the QApplication exists. Its destruction restores the handlers that
/// were there before.
class ShutdownSignals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShutdownSignals)

public:
    explicit ShutdownSignals(QObject *parent = nullptr);
    ~ShutdownSignals() override;

    /// Whether a termination signal has come.
    bool requested() const { return m_requested; }

private:
    void takeSignals();

    static constexpr std::array<int, 3> s_signals { SIGTERM, SIGHUP, SIGINT };

    std::array<int, 2> m_sockets { -1, -1 };
    QSocketNotifier *m_notifier = nullptr;
    std::array<struct sigaction, 3> m_previous {};
    bool m_installed = false;
    bool m_requested = false;
};

} // namespace ledora::app
