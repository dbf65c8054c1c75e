// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

typedef struct _XDisplay Display;

namespace ledora::app {

/// While it lives, X errors caused by requests on one display connection are counted instead of ending the
/// process (Xlib's default handler exits on an error). Windows of other programs may vanish at any moment,
/// so every request that names a foreign window runs under a trap. Errors of other connections go on to the
/// handler that was installed before. A trap made while another one of the same display lives is part of that
/// one: it costs no round trip to the server, and its errors are counted by both.
class X11ErrorTrap final
{
public:
    explicit X11ErrorTrap(Display *display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap &) = delete;
    X11ErrorTrap &operator=(const X11ErrorTrap &) = delete;

    /// Waits until the server has handled every request made so far and tells whether any of those made while
    /// this trap lives failed.
    bool failed();

    /// Closes the connection with the errors of its last requests counted as a trap counts them: the close waits
    /// for the server to handle every request made so far, and that one round trip serves the trap as well. Every
    /// earlier request on the connection that could fail was made under a trap of its own, which has waited for
    /// it; no trap of the display may live. Returns whether any of the last requests failed.
    static bool closeDisplay(Display *display);

private:
    Display *m_display;
    bool m_outermost = true;
    unsigned long m_errorsBefore = 0;
};

} // namespace ledora::app
