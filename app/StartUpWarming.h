// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>

#include <future>
#include <vector>

namespace ledora::app {

// What the toolkit would make ready on the main thread at its first use, made ready on threads of their own
// from the toolkit's start on, while the main thread waits for the desktop's and the data file's locks: the
// font database (read from the system's font configuration at the first text laid out), the session bus's
// connection (asked for by the menu bar, which waits for it), and the sizes of the window icon. What each
// thread makes is what the main thread would have made: every window looks and behaves the same.
//
// A thread that cannot be started leaves its work to the main thread, as before. The end waits for every
// thread, so that none outlives the toolkit.
class StartUpWarming final
{
public:
    // Needs the application object.
    StartUpWarming();
    // Waits for the threads still at work (a future of std::async waits in its destructor).
    ~StartUpWarming() = default;
    StartUpWarming(const StartUpWarming &) = delete;
    StartUpWarming &operator=(const StartUpWarming &) = delete;

    // The window icon, once its sizes are drawn; asked for once.
    QIcon windowIcon();

private:
    std::future<std::vector<QImage>> m_windowIconImages;
    std::vector<std::future<void>> m_ready;
};

} // namespace ledora::app
