// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and measures it as a user sees it start: the time from exec to the first viewable
// top-level window of its process (found by _NET_WM_PID), its peak memory (VmHWM) once that window is there
// and has settled, and the time from SIGTERM to the end of the process. Prints one line of JSON.
//
// With --past N the first N windows that show are boxes of the start before its window: each is closed (as its
// title bar's close button closes it) as soon as it is viewable, the moments they showed are given as "boxes_ms",
// and the window measured is the next one.
//
//     ledora_startup_probe [--settle MS] [--timeout MS] [--past N] -- PROGRAM [ARGUMENT...]

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int ignoreErrors(Display *, XErrorEvent *)
{
    return 0; // windows come and go while they are looked at
}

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
        if (type == XA_CARDINAL && format == 32 && count == 1)
            pid = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
        XFree(data);
    }
    return pid;
}

// A window of the process that is viewable and not among those passed, among the top-level windows and the
// clients the window manager has put into its frames; None where there is none.
Window viewableWindowOf(
    Display *display, Window window, Atom pidAtom, long pid, const std::vector<Window> &passed, int depth)
{
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return None;
    if (depth > 0 && windowPid(display, window, pidAtom) == pid
        && std::find(passed.begin(), passed.end(), window) == passed.end())
        return window;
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

// Asks the window to close, as the close button of its title bar does.
void closeWindow(Display *display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

long peakMemoryKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    int settle = 500;
    int timeout = 30000;
    int past = 0;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string argument = argv[first];
        if (argument == "--settle" && first + 1 < argc)
            settle = std::atoi(argv[++first]);
        else if (argument == "--timeout" && first + 1 < argc)
            timeout = std::atoi(argv[++first]);
        else if (argument == "--past" && first + 1 < argc)
            past = std::atoi(argv[++first]);
        else if (argument == "--") {
            ++first;
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--settle MS] [--timeout MS] [--past N] -- PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[first], argv + first);
        _exit(127);
    }

    double window = -1;
    std::vector<Window> passed;
    std::vector<double> boxes;
    pollfd connection { ConnectionNumber(display), POLLIN, 0 };
    while (millisecondsSince(start) < timeout) {
        // Every change among the top-level windows, and a look now and then in case one was missed.
        poll(&connection, 1, 20);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify)
                XSelectInput(display, event.xcreatewindow.window, SubstructureNotifyMask | StructureNotifyMask);
        }
        if (const Window shown = viewableWindowOf(display, root, pidAtom, pid, passed, 0); shown != None) {
            if (passed.size() < static_cast<std::size_t>(past)) {
                boxes.push_back(millisecondsSince(start));
                passed.push_back(shown);
                closeWindow(display, shown);
                continue;
            }
            window = millisecondsSince(start);
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::printf("{\"window_ms\": null, \"error\": \"the program ended before it showed a window\"}\n");
            return 1;
        }
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(settle));
    const long peak = peakMemoryKib(pid);
    const Clock::time_point terminated = Clock::now();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    const double exit = millisecondsSince(terminated);
    XCloseDisplay(display);

    std::string shownBoxes;
    for (const double box : boxes)
        shownBoxes += (shownBoxes.empty() ? "" : ", ") + std::to_string(box);
    std::printf("{\"window_ms\": %s, \"vmhwm_kib\": %ld, \"exit_ms\": %.3f, \"exit_code\": %d, \"boxes_ms\": [%s]}\n",
        window < 0 ? "null" : std::to_string(window).c_str(), peak, exit,
        WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status), shownBoxes.c_str());
    return window < 0 ? 1 : 0;
}
