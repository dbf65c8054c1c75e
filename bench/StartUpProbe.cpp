// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and measures it as a user sees it start: the time from exec to the first viewable
// top-level window of its process (found by _NET_WM_PID), its peak memory (VmHWM) once that window is there
// and has settled, and the time from SIGTERM to the end of the process. Prints one line of JSON.
//
//     ledora_startup_probe [--settle MS] [--timeout MS] -- PROGRAM [ARGUMENT...]

#include "ProcessWindow.h"

#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace ledora::bench;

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
    int first = 1;
    for (; first < argc; ++first) {
        const std::string argument = argv[first];
        if (argument == "--settle" && first + 1 < argc)
            settle = std::atoi(argv[++first]);
        else if (argument == "--timeout" && first + 1 < argc)
            timeout = std::atoi(argv[++first]);
        else if (argument == "--") {
            ++first;
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--settle MS] [--timeout MS] -- PROGRAM [ARGUMENT...]\n", argv[0]);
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
    const double window = waitForWindowOf(display, pid, start, timeout, ended) != None ? millisecondsSince(start) : -1;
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

    std::printf("{\"window_ms\": %s, \"vmhwm_kib\": %ld, \"exit_ms\": %.3f, \"exit_code\": %d}\n",
        window < 0 ? "null" : std::to_string(window).c_str(), peak, exit,
        WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
    return window < 0 ? 1 : 0;
}
