// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartUpWarming.h"

#include "ui/Pictures.h"

#include <QFontDatabase>
#ifndef _WIN32
#include <QDBusConnection>
#endif

#include <functional>
#include <system_error>
#include <utility>

namespace ledora::app {
namespace {

// The work started on a thread of its own; where none can be started, the work is done when its result is asked
// for, on the thread that asks (and not at all where no one asks).
template<typename Result> std::future<Result> startOnThread(std::function<Result()> work)
{
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error &) {
        return std::async(std::launch::deferred, std::move(work));
    }
}

} // namespace

StartUpWarming::StartUpWarming()
{
    m_windowIconImages = startOnThread<std::vector<QImage>>(ui::windowIconImages);
    // Every function of the font database may be called on any thread; the first one reads the fonts.
    m_ready.push_back(startOnThread<void>([] { (void)QFontDatabase::families(); }));
#ifndef _WIN32
    // The connection is made once and kept by the toolkit: the menu bar's question to the bus then waits for no
    // connection (nor, where the session has no bus, for the attempt to start one).
    m_ready.push_back(startOnThread<void>([] { (void)QDBusConnection::sessionBus(); }));
#endif
}

QIcon StartUpWarming::windowIcon()
{
    return ui::iconOf(m_windowIconImages.get());
}

} // namespace ledora::app
