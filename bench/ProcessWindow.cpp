// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessWindow.h"

#include <algorithm>

#include <X11/Xatom.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ledora::bench {
namespace {

// Xlib's default handler ends the process on such an error; this one returns, and the failed call
// reports to its caller.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

// Gives -1 where the window does not carry the property as a single 32-bit cardinal.
long windowPid(Display *display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data) {
        // Xlib hands over items of format 32 as longs, even where a long has 64 bits.
        if (type == XA_CARDINAL && format == 32 && count == 1)
            pid = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
        XFree(data);
    }
    return pid;
}

// A window of the process that is viewable and not among those passed, among the top-level windows and the
// clients the window manager has put into its frames.
Window viewableWindowOf(
    Display *display, Window window, Atom pidAtom, long pid, const std::vector<Window> &passed, int depth)
{
    // An unviewable window ends the branch, as nothing inside it can be viewable.
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return None;
    if (depth > 0 && windowPid(display, window, pidAtom) == pid
        && std::find(passed.begin(), passed.end(), window) == passed.end())
        return window;
    // The root is depth 0 and a top-level window depth 1; windows at depth 3 are still tested,
    // their children are not.
    if (depth >= 3)
        return None;
    Window root = None;
    Window parent = None;
    Window *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return None;
    Window found = None;
    for (unsigned i = 0; i < count && found == None; ++i)
        found = viewableWindowOf(display, children[i], pidAtom, pid, passed, depth + 1);
    if (children)
        XFree(children);
    return found;
}

} // namespace

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void ignoreWindowErrors()
{
    XSetErrorHandler(ignoreErrors);
}

pid_t startProgram(char **argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv);
        // Skips the exit handlers and the stdio buffers copied from the parent, which could
        // otherwise be written twice.
        _exit(127);
    }
    return pid;
}

void watchTopLevelWindows(Display *display)
{
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    // Waits until the server has taken the request, so that it is in force before a program is
    // started.
    XSync(display, False);
}

Window waitForWindowOf(
    Display *display, pid_t pid, Clock::time_point start, int timeout, bool &ended, const std::vector<Window> &passed)
{
    ended = false;
    const Window root = DefaultRootWindow(display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    pollfd connection { ConnectionNumber(display), POLLIN, 0 };
    while (millisecondsSince(start) < timeout) {
        // Every change among the top-level windows, and a look now and then in case one was missed.
        poll(&connection, 1, 20);
        // Events only wake the loop; the search below decides. The queue is emptied because events
        // Xlib has already read no longer wake poll.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            // A new top-level window may be a frame, so its children are watched too: the client
            // put into it then wakes the loop.
            if (event.type == CreateNotify)
                XSelectInput(display, event.xcreatewindow.window, SubstructureNotifyMask | StructureNotifyMask);
        }
        if (const Window window = viewableWindowOf(display, root, pidAtom, pid, passed, 0); window != None)
            return window;
        // This reaps the child, so the caller must not wait for the pid again once `ended` is set.
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            ended = true;
            return None;
        }
    }
    return None;
}

} // namespace ledora::bench
