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

#include "ProcessWindow.h"

#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace ledora::bench;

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
    ignoreWindowErrors();
    watchTopLevelWindows(display);

    const Clock::time_point start = Clock::now();
    const pid_t pid = startProgram(argv + first);
    bool ended = false;
    // The first `past` windows are closed as soon as they show, as the user closes a box; the time is the next
    // window's.
    std::vector<Window> passed;
    std::vector<double> boxes;
    Window shown = None;
    while ((shown = waitForWindowOf(display, pid, start, timeout, ended, passed)) != None
        && passed.size() < static_cast<std::size_t>(past)) {
        boxes.push_back(millisecondsSince(start));
        passed.push_back(shown);
        closeWindow(display, shown);
    }
    const double window = shown != None ? millisecondsSince(start) : -1;
    if (ended) {
        std::printf("{\"window_ms\": null, \"error\": \"the program ended before it showed a window\"}\n");
        return 1;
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
