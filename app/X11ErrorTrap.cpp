// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/X11ErrorTrap.h"

#include <X11/Xlib.h>

#include <cassert>

namespace ledora::app {

namespace {

using ErrorHandler = int (*)(Display *, XErrorEvent *);

Display *s_trappedDisplay = nullptr;
ErrorHandler s_previousHandler = nullptr;
unsigned long s_errorCount = 0;

int trapError(Display *display, XErrorEvent *error)
{
    if (display == s_trappedDisplay) {
        ++s_errorCount;
        return 0;
    }
    return s_previousHandler ? s_previousHandler(display, error) : 0;
}

// From here on the display's errors are counted, from none.
void startCounting(Display *display)
{
    assert(!s_trappedDisplay);
    s_trappedDisplay = display;
    s_errorCount = 0;
    s_previousHandler = XSetErrorHandler(trapError);
}

// Errors go to the handler in place before again.
void stopCounting()
{
    XSetErrorHandler(s_previousHandler);
    s_previousHandler = nullptr;
    s_trappedDisplay = nullptr;
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display *display)
    : m_display(display)
{
    if (s_trappedDisplay == display) {
        // Within the outer trap, whose synchronisations serve this one as well.
        m_outermost = false;
        m_errorsBefore = s_errorCount;
        return;
    }
    // Errors of requests made before the trap belong to whoever made them: they are waited for, unless the server
    // has handled every request made so far (the last trap waited for them), whose errors have then all arrived.
    if (LastKnownRequestProcessed(m_display) != NextRequest(m_display) - 1)
        XSync(m_display, False);
    startCounting(m_display);
}

X11ErrorTrap::~X11ErrorTrap()
{
    if (!m_outermost)
        return;
    XSync(m_display, False);
    stopCounting();
}

bool X11ErrorTrap::failed()
{
    XSync(m_display, False);
    return s_errorCount != m_errorsBefore;
}

bool X11ErrorTrap::closeDisplay(Display *display)
{
    startCounting(display);
    XCloseDisplay(display);
    const bool failed = s_errorCount != 0;
    stopCounting();
    return failed;
}

} // namespace ledora::app
