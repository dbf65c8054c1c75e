// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#ifdef _WIN32

#include <QAbstractNativeEventFilter>

#include <functional>

namespace ledora::app {

/// The end of a Windows session, which on Windows takes the place of the termination signals. The system
/// sends WM_ENDSESSION to every top-level window and may end the process as soon as they have answered, so
/// the message loop never reaches its end and the shutdown's save would not run. The save handed in runs
/// instead, once, while the first of those messages is handled. A session end that was called off (wParam
/// FALSE) changes nothing. Closing the program from outside (taskkill without /F) sends WM_CLOSE to the main
/// window, which ends the run the normal way.
///
/// It installs itself as the application's native event filter; create it once the QApplication exists.
class SessionEnd final : public QAbstractNativeEventFilter
{
public:
    explicit SessionEnd(std::function<void()> save);
    ~SessionEnd() override;
    SessionEnd(const SessionEnd &) = delete;
    SessionEnd &operator=(const SessionEnd &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    std::function<void()> m_save;
    bool m_saved = false;
};

} // namespace ledora::app

#endif // _WIN32
