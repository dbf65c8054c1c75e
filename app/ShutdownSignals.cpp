// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ShutdownSignals.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace ledora::app {

namespace {

// The end of the socket pair the signal handler writes to; -1 while no object is alive.
volatile std::sig_atomic_t s_writeSocket = -1;

extern "C" void onShutdownSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // Non-blocking: when the pair is full, a quit is pending anyway.
    [[maybe_unused]] const auto written = ::write(s_writeSocket, &byte, 1);
    errno = savedErrno;
}

} // namespace

ShutdownSignals::ShutdownSignals(QObject *parent)
    : QObject(parent)
{
    Q_ASSERT(s_writeSocket == -1);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_sockets.data()) != 0) {
        m_sockets = { -1, -1 };
        return;
    }
    s_writeSocket = m_sockets[0];
    m_notifier = new QSocketNotifier(m_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::takeSignals);

    struct sigaction action
    {
    };
    action.sa_handler = onShutdownSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < s_signals.size(); ++i)
        ::sigaction(s_signals[i], &action, &m_previous[i]);
    m_installed = true;
}

ShutdownSignals::~ShutdownSignals()
{
    if (m_installed) {
        for (std::size_t i = 0; i < s_signals.size(); ++i)
            ::sigaction(s_signals[i], &m_previous[i], nullptr);
    }
    s_writeSocket = -1;
    delete m_notifier;
    for (const int socket : m_sockets) {
        if (socket != -1)
            ::close(socket);
    }
}

void ShutdownSignals::takeSignals()
{
    char buffer[64];
    while (::read(m_sockets[1], buffer, sizeof buffer) > 0) { }
    m_requested = true;
    // In the message loop this ends it, with any box open in it.
    QCoreApplication::quit();
    // Before it, that does nothing: the only loop running is that of a box of the start-up, which is closed.
    QWidget *box = QApplication::activeModalWidget();
    if (box && QThread::currentThread()->loopLevel() == 1) {
        if (auto *dialog = qobject_cast<QDialog *>(box))
            dialog->reject();
        else
            box->close();
    }
}

} // namespace ledora::app
