// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayLoss.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace ledora::app {

namespace {

// Turns the toolkit's warning of a broken Wayland connection into a save and an exit with code 0.
// onMessage runs on whichever thread logs the warning: the user-interface thread goes straight
// into endWithSave, another one queues that call there and waits. The two flags are the link
// between the threads.
QtMessageHandler s_previous = nullptr;
void (*s_save)() = nullptr;
// A save has been asked of the user-interface thread.
std::atomic<bool> s_asked { false };
// The user-interface thread is saving; the process ends when it is done.
std::atomic<bool> s_saving { false };

[[noreturn]] void endWithSave()
{
    // Set before the save starts, so that a thread waiting in onMessage stops counting its ten
    // seconds, however long the save takes.
    s_saving = true;
    if (s_save)
        s_save();
    // _Exit runs no exit handlers and need not write out buffered C streams, so they are flushed
    // first.
    std::fflush(nullptr);
    std::_Exit(0);
}

bool onUserInterfaceThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (s_previous)
        s_previous(type, context, message);
    if (!DisplayLoss::reportsLostDisplay(message))
        return;
    if (onUserInterfaceThread())
        endWithSave();
    // exchange returns the old value, so only the first thread to get here queues the save.
    if (!s_asked.exchange(true) && QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &endWithSave, Qt::QueuedConnection);
    using namespace std::chrono_literals;
    for (auto waited = 0ms; !s_saving && waited < 10s; waited += 50ms)
        std::this_thread::sleep_for(50ms);
    // Returning now would let the toolkit end the process in the middle of the save; this thread
    // sleeps until _Exit ends it.
    if (s_saving) {
        for (;;)
            ::pause();
    }
}

} // namespace

void DisplayLoss::install(void (*save)())
{
    s_save = save;
    s_previous = qInstallMessageHandler(onMessage);
}

bool DisplayLoss::reportsLostDisplay(const QString &message)
{
    return message.startsWith(QLatin1String("The Wayland connection broke"))
        || message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

} // namespace ledora::app
