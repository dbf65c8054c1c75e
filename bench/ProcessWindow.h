// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the probes on the X display share: starting the program measured, and finding its window as the user
// sees it, the first viewable top-level window of its process (by _NET_WM_PID).

#include <X11/Xlib.h>

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace ledora::bench {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start);

// Errors of windows that go while they are looked at are ignored.
void ignoreWindowErrors();

// Starts `argv` (the program and its arguments) in a process of its own; the child ends with 127 where it
// cannot be run.
pid_t startProgram(char **argv);

// Asks the display for the top-level windows' changes, so that a window is seen as soon as it shows; called
// before the program starts.
void watchTopLevelWindows(Display *display);

// Waits until the process shows a viewable top-level window other than those `passed` and returns it (the
// client window, inside the window manager's frame where there is one), or None when the process has ended
// first (`ended` is set then) or `timeout` milliseconds after `start` have passed.
Window waitForWindowOf(Display *display, pid_t pid, Clock::time_point start, int timeout, bool &ended,
    const std::vector<Window> &passed = {});

} // namespace ledora::bench
