// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/X11DesktopWindows.h"

#include "app/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace ledora::app {

namespace {

// _NET_ACTIVE_WINDOW source indication: a pager or task bar acting for the user, which window managers
// honour without their focus-stealing prevention.
constexpr long sourceIndicationPager = 2;

// Enough for a title or class name of maxTextLength characters and what follows it.
constexpr long textItems = 1024 / 4;

} // namespace

X11DesktopWindows::X11DesktopWindows(Display *display, unsigned long timestampWindow)
    : m_display(display)
    , m_timestampWindow(timestampWindow)
{ }

unsigned long X11DesktopWindows::atom(const char *name)
{
    if (const auto found = m_atoms.find(name); found != m_atoms.end())
        return found->second;
    const Atom interned = XInternAtom(m_display, name, False);
    m_atoms.emplace(name, interned);
    return interned;
}

// Reads a property of format 8 or 32 whole (up to maxItems 32-bit units). Must run under an error trap.
std::optional<X11DesktopWindows::Property> X11DesktopWindows::readProperty(
    unsigned long window, unsigned long property, long maxItems)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(
        m_display, window, property, 0, maxItems, False, AnyPropertyType, &type, &format, &count, &remaining, &data);
    if (status != Success || type == None) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    Property result;
    result.type = type;
    result.format = format;
    if (data) {
        if (format == 8) {
            result.bytes.assign(data, data + count);
        } else if (format == 32) {
            // Xlib hands format-32 items out as longs, whatever the size of long.
            const auto *items = reinterpret_cast<const unsigned long *>(data);
            result.items.assign(items, items + count);
        }
        XFree(data);
    }
    return result;
}

// A text property of format 8; requiredType 0 takes any type. Must run under an error trap.
std::string X11DesktopWindows::textProperty(unsigned long window, unsigned long property, unsigned long requiredType)
{
    const auto value = readProperty(window, property, textItems);
    if (!value || value->format != 8 || (requiredType != 0 && value->type != requiredType))
        return {};
    return std::string(value->bytes.begin(), value->bytes.end());
}

bool X11DesktopWindows::exists(unsigned long window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(m_display, window, &attributes) != 0;
}

void X11DesktopWindows::enumerateWindows(const WindowVisitor &visitor)
{
    if (!m_display)
        return;
    // One trap for the look at the tree and every request the visitor makes: a window that goes meanwhile fails
    // only its own requests, and the reads of a desktop of many windows cost one round trip each instead of three.
    X11ErrorTrap trap(m_display);
    std::vector<WindowHandle> windows;
    for (int screen = 0; screen < XScreenCount(m_display); ++screen) {
        Window root = None;
        Window parent = None;
        Window *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(m_display, XRootWindow(m_display, screen), &root, &parent, &children, &count) != 0) {
            windows.insert(windows.end(), children, children + count);
        }
        if (children)
            XFree(children);
    }
    for (const WindowHandle window : windows) {
        if (!visitor(window))
            return;
    }
}

std::string X11DesktopWindows::className(WindowHandle window)
{
    if (!m_display || window == 0)
        return {};
    X11ErrorTrap trap(m_display);
    // WM_CLASS holds two NUL-terminated strings: the instance name, then the class name.
    const std::string classHint = textProperty(window, XA_WM_CLASS, XA_STRING);
    const auto split = classHint.find('\0');
    if (split == std::string::npos)
        return {};
    return boundedText(classHint.substr(split + 1));
}

std::string X11DesktopWindows::title(WindowHandle window)
{
    if (!m_display || window == 0)
        return {};
    X11ErrorTrap trap(m_display);
    const unsigned long utf8 = atom("UTF8_STRING");
    if (const auto name = readProperty(window, atom("_NET_WM_NAME"), textItems);
        name && name->format == 8 && name->type == utf8) {
        return boundedText(std::string(name->bytes.begin(), name->bytes.end()));
    }
    return boundedText(textProperty(window, XA_WM_NAME, 0));
}

WindowHandle X11DesktopWindows::lastActivePopup(WindowHandle window)
{
    if (!m_display || window == 0)
        return window;
    X11ErrorTrap trap(m_display);
    const auto active = readProperty(window, atom(activeWindowProperty), 1);
    if (!active || active->type != XA_WINDOW || active->format != 32 || active->items.empty())
        return window;
    const unsigned long named = active->items.front();
    if (named == 0 || named == window || !exists(named) || trap.failed())
        return window;
    return named;
}

void X11DesktopWindows::bringToTop(WindowHandle window)
{
    if (!m_display || window == 0)
        return;
    X11ErrorTrap trap(m_display);
    XRaiseWindow(m_display, window);
}

bool X11DesktopWindows::isIconic(WindowHandle window)
{
    if (!m_display || window == 0)
        return false;
    X11ErrorTrap trap(m_display);
    const unsigned long wmState = atom("WM_STATE");
    if (const auto state = readProperty(window, wmState, 2); state && state->type == wmState && state->format == 32
        && !state->items.empty() && state->items.front() == IconicState) {
        return true;
    }
    if (const auto netState = readProperty(window, atom("_NET_WM_STATE"), 64);
        netState && netState->type == XA_ATOM && netState->format == 32) {
        const unsigned long hidden = atom("_NET_WM_STATE_HIDDEN");
        return std::find(netState->items.begin(), netState->items.end(), hidden) != netState->items.end();
    }
    return false;
}

void X11DesktopWindows::restore(WindowHandle window)
{
    if (!m_display || window == 0)
        return;
    {
        // Mapping an iconic window asks the window manager to bring it back to the normal state.
        X11ErrorTrap trap(m_display);
        XMapWindow(m_display, window);
    }
    requestActivation(window);
}

void X11DesktopWindows::setForeground(WindowHandle window)
{
    if (!m_display || window == 0)
        return;
    requestActivation(window);
    X11ErrorTrap trap(m_display);
    XRaiseWindow(m_display, window);
}

// The server's current time, learnt from the PropertyNotify of a zero-length change on our own window.
unsigned long X11DesktopWindows::serverTime()
{
    if (m_timestampWindow == 0)
        return CurrentTime;
    X11ErrorTrap trap(m_display);
    const unsigned long property = atom("_QUENDRAL_LEDORA_TIMESTAMP");
    XSelectInput(m_display, m_timestampWindow, PropertyChangeMask);
    XChangeProperty(m_display, m_timestampWindow, property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XSelectInput(m_display, m_timestampWindow, NoEventMask);
    // After the round trip the event, sent before the reply, is in the queue.
    if (trap.failed())
        return CurrentTime;
    struct Wanted
    {
        unsigned long window;
        unsigned long property;
    } wanted { m_timestampWindow, property };
    XEvent event;
    const auto matches = [](Display *, XEvent *candidate, XPointer argument) -> Bool {
        const auto *w = reinterpret_cast<const Wanted *>(argument);
        return candidate->type == PropertyNotify && candidate->xproperty.window == w->window
            && candidate->xproperty.atom == w->property;
    };
    if (XCheckIfEvent(m_display, &event, matches, reinterpret_cast<XPointer>(&wanted)) == False)
        return CurrentTime;
    return event.xproperty.time;
}

// Asks the window manager to activate the window (_NET_ACTIVE_WINDOW): it switches to the window's desktop,
// restores it when minimized, raises it and gives it the focus.
void X11DesktopWindows::requestActivation(unsigned long window)
{
    const unsigned long time = serverTime();
    X11ErrorTrap trap(m_display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(m_display, window, &attributes) == 0)
        return;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.serial = 0;
    event.xclient.send_event = True;
    event.xclient.display = m_display;
    event.xclient.window = window;
    event.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = sourceIndicationPager;
    event.xclient.data.l[1] = static_cast<long>(time);
    event.xclient.data.l[2] = None;
    XSendEvent(m_display, attributes.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace ledora::app
