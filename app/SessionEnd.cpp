// SPDX-License-Identifier: GPL-3.0-or-later
#ifdef _WIN32

#include "app/SessionEnd.h"

#include <QCoreApplication>

#include <windows.h>

namespace ledora::app {

// Runs the save from inside the handling of WM_ENDSESSION, on the thread that dispatches the
// message. The filter is registered here and taken out by the destructor, each only if an
// application object exists at that moment.
SessionEnd::SessionEnd(std::function<void()> save)
    : m_save(std::move(save))
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
}

SessionEnd::~SessionEnd()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool SessionEnd::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_saved || eventType != "windows_generic_MSG")
        return false;
    const auto *windowsMessage = static_cast<const MSG *>(message);
    if (windowsMessage->message == WM_ENDSESSION && windowsMessage->wParam != FALSE) {
        // Set before the save, so that a further message handled while it runs cannot start it
        // again.
        m_saved = true;
        m_save();
    }
    // The toolkit still sees the message and answers it.
    return false;
}

} // namespace ledora::app

#endif // _WIN32
