// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ApplicationWindow.h"

#include "app/X11DesktopWindows.h"
#include "app/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <iterator>

namespace ledora::app {

ApplicationWindow::ApplicationWindow(std::string_view provisionalTitle)
    : m_display(XOpenDisplay(nullptr))
{
    m_desktop = std::make_unique<X11DesktopWindows>(m_display);
    if (!m_display)
        return;

    const std::string title(provisionalTitle);
    Window window = None;
    {
        // One trap for the window and its properties: each round trip to the server delays the start.
        X11ErrorTrap trap(m_display);
        // The names of the properties this window carries, interned in one round trip to the server: Xlib keeps
        // what it interned, and each later use of one of these names asks the server nothing.
        const char *names[] = { "UTF8_STRING", "WM_NAME", "_NET_WM_NAME", activeWindowProperty };
        Atom atoms[std::size(names)] {};
        XInternAtoms(m_display, const_cast<char **>(names), static_cast<int>(std::size(names)), False, atoms);
        XSetWindowAttributes attributes {};
        window = XCreateWindow(m_display, XDefaultRootWindow(m_display), -100, -100, 1, 1, 0, CopyFromParent, InputOnly,
            nullptr, 0, &attributes);
        if (!trap.failed()) {
            m_window = window;
            std::string classHint = title;
            classHint.push_back('\0');
            classHint.append(windowClass);
            classHint.push_back('\0');
            XChangeProperty(m_display, m_window, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                reinterpret_cast<const unsigned char *>(classHint.data()), static_cast<int>(classHint.size()));
            setTitle(title);
        }
    }
    if (m_window == 0) {
        XCloseDisplay(m_display);
        m_display = nullptr;
        m_desktop = std::make_unique<X11DesktopWindows>(nullptr);
        return;
    }
    m_desktop = std::make_unique<X11DesktopWindows>(m_display, m_window);
}

ApplicationWindow::ApplicationWindow(Absent)
    : m_desktop(std::make_unique<X11DesktopWindows>(nullptr))
{ }

ApplicationWindow::~ApplicationWindow()
{
    m_desktop.reset();
    if (!m_display)
        return;
    // One round trip: the close waits until the server has destroyed the window, so that a copy started after this
    // finds it gone, and an error of the destruction is trapped rather than ending the process.
    XDestroyWindow(m_display, m_window);
    X11ErrorTrap::closeDisplay(m_display);
}

std::string ApplicationWindow::displayName() const
{
    return m_display ? std::string(XDisplayString(m_display)) : std::string();
}

void ApplicationWindow::setText(const char *property, std::string_view text, bool utf8Only)
{
    X11ErrorTrap trap(m_display);
    const bool ascii
        = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const Atom type = ascii && !utf8Only ? XA_STRING : XInternAtom(m_display, "UTF8_STRING", False);
    XChangeProperty(m_display, m_window, XInternAtom(m_display, property, False), type, 8, PropModeReplace,
        reinterpret_cast<const unsigned char *>(text.data()), static_cast<int>(text.size()));
}

void ApplicationWindow::setTitle(std::string_view title)
{
    if (!m_display)
        return;
    // WM_NAME is Latin-1 by type STRING; a title beyond ASCII goes there as UTF8_STRING, as most programs do.
    X11ErrorTrap trap(m_display);
    setText("WM_NAME", title, false);
    setText("_NET_WM_NAME", title, true);
}

void ApplicationWindow::setLastActivePopup(WindowHandle window)
{
    if (!m_display)
        return;
    X11ErrorTrap trap(m_display);
    const Atom property = XInternAtom(m_display, activeWindowProperty, False);
    if (window == 0) {
        XDeleteProperty(m_display, m_window, property);
        return;
    }
    const unsigned long value = window;
    XChangeProperty(m_display, m_window, property, XA_WINDOW, 32, PropModeReplace,
        reinterpret_cast<const unsigned char *>(&value), 1);
}

DesktopWindows &ApplicationWindow::desktopWindows()
{
    return *m_desktop;
}

} // namespace ledora::app
