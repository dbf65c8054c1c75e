#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures the commands as the user feels them: from the key to the repaint of the window, on a private Xvfb
with openbox, at 1,000 and at 1,000,000 tasks (one of them active), each against the same at 1,000 tasks.

The program is started by bench/RepaintProbe.cpp in a folder of its own holding the data file. The probe types
the keys through XTest and takes the time from the key's press to the first repaint of the part of the window that
the command changes, as the X server reports it (XDamage): the list for the arrow keys, the add, rename, adjust
and delete done through their panels (the time of the last key: Enter, or the Delete button's access key), and
the minute tick; the band container under the tool bar for the opening of each command panel by its shortcut.
Between two commands the window comes to rest.

The minute tick runs in a start of its own under libfaketime, with a clock that stands still, the timers' clock
too: the probe moves the clock on by a minute and wakes the program, whose minute tick is then due.

Each round starts the program once for the keys and once for the minute tick at each size, in an order that
changes from round to round, so that other work on the machine falls on all of them alike; the figures are
medians over every repaint of every round.

It is a measurement, not a test: nothing fails on a slow machine.

    python3 bench/repaint.py --build build [--rounds 5] [--repeats 12] [--only delete,add]
"""

import argparse
import datetime
import glob
import json
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile

# The start-up measurement's X server and data files, without leaving its compiled module in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from startup import Desktop, large_file  # noqa: E402

SIZES = (1000, 1000000)
START = datetime.datetime(2026, 3, 10, 9, 0, 0)
# A minute and a little more: the minute tick is due whatever the timer's leeway.
TICK = datetime.timedelta(seconds=65)

# The command panels with the shortcuts that open them, in an order in which each opening changes the band.
PANELS = [("add", "ctrl+a"), ("rename", "ctrl+n"), ("adjust", "ctrl+t"), ("delete", "ctrl+d"), ("reset", "ctrl+r")]
# Panels that put the focus into one of their fields.
FOCUSING = {"add", "rename", "adjust"}

GROUPS = ["arrows", "panels", "adjust", "rename", "add", "delete", "tick"]
COMMANDS = ["Down", "Up"] + ["open the %s panel" % name for name, _ in PANELS] + \
    ["adjust (Enter)", "rename (Enter)", "add (Enter)", "delete (Alt+D)", "minute tick"]


def key_names(text):
    """The X key names that type a text."""
    names = {" ": "space", "+": "plus", "-": "minus"}
    return [names.get(character, character) for character in text]


def faketime_library():
    libraries = glob.glob("/usr/lib/*/faketime/libfaketimeMT.so.1") or glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
    if not libraries:
        sys.exit("libfaketime is needed for the minute tick (apt-get install faketime); --only leaves it out")
    return libraries[0]


class Run:
    """One start of the program under the probe, driven line by line."""

    def __init__(self, arguments, desktop, folder, command):
        self.process = subprocess.Popen([arguments.probe, "--quiet", str(arguments.quiet), "--"] + command,
                                        cwd=folder, env=desktop.environment(folder), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.clicks = 0
        self.missed = 0
        self.take_parts(self.answer())

    def take_parts(self, window):
        if "error" in window:
            self.close()
            raise RuntimeError("the program's window is not to be measured: %s" % window["error"])
        x, y, width, height = window["list"]
        # Two points in the middle of the list, far enough apart that two clicks are never taken for a double click.
        self.spots = [(x + width // 2 - 40, y + height // 2), (x + width // 2 + 40, y + height // 2)]

    def parts(self):
        """The window's parts found again, once it has its last size."""
        self.take_parts(self.send("parts"))

    def answer(self):
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError("the probe ended")
        return json.loads(line)

    def send(self, line):
        self.process.stdin.write(line + "\n")
        return self.answer()

    def key(self, part, name):
        """The milliseconds from the key to the repaint of `part`, or None."""
        answer = self.send("key %s %s" % (part, name))
        if part != "-" and answer.get("ms") is None:
            self.missed += 1
        return answer.get("ms")

    def type(self, text):
        for name in key_names(text):
            self.key("band", name)

    def click(self, part):
        spot = self.spots[self.clicks % 2]
        self.clicks += 1
        return self.send("click %s %d %d" % (part, spot[0], spot[1])).get("ms")

    def tick(self, part, clock, moment):
        answer = self.send("tick %s %s %s" % (part, clock, moment.strftime("%Y-%m-%d %H:%M:%S")))
        if part != "-" and answer.get("ms") is None:
            self.missed += 1
        return answer.get("ms")

    def warm_up(self):
        """The first key typed on a fresh server can be lost while the window manager takes XTest's keyboard: the
        arrow keys are pressed until one repaints the list."""
        self.send("timeout 1000")
        for _ in range(20):
            if self.send("key list Down").get("ms") is not None:
                break
        else:
            raise RuntimeError("the list never took an arrow key")
        self.send("key list Up")
        self.send("timeout 10000")

    def close(self):
        try:
            self.process.stdin.write("end\n")
            self.process.stdin.close()
            self.process.wait(60)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


def keys(run, tasks, repeats, figures, only):
    """The commands typed into one start of the program, `repeats` times each."""
    def note(command, ms):
        if ms is not None:
            figures[command].append(ms)

    run.click("-")  # the list takes the focus; the line under the pointer is active
    run.warm_up()
    run.parts()
    if "arrows" in only:
        for _ in range(repeats):
            note("Down", run.key("list", "Down"))
            note("Up", run.key("list", "Up"))

    if "panels" in only:
        # Before each opening the list takes the focus again (a field's blinking cursor would repaint the band).
        previous = None
        for _ in range(repeats):
            for name, shortcut in PANELS:
                run.click("band" if previous in FOCUSING else "-")
                note("open the %s panel" % name, run.key("band", shortcut))
                previous = name

    if "adjust" in only:
        run.key("band", "ctrl+t")
        for repeat in range(repeats):
            run.type("+1" if repeat % 2 == 0 else "-1")
            note("adjust (Enter)", run.key("list", "Return"))

    if "rename" in only:
        # The description of the active task gains a letter and loses it again.
        run.key("band", "ctrl+n")
        run.key("band", "Return")
        for repeat in range(repeats):
            run.key("band", "x" if repeat % 2 == 0 else "BackSpace")
            note("rename (Enter)", run.key("list", "Return"))

    if "add" in only:
        # The number of the task active at the start: the new line takes its place beside it, in view.
        run.key("band", "ctrl+a")
        for _ in range(repeats):
            run.type("%06d" % (tasks // 2))
            run.key("band", "Return")
            run.type("added")
            note("add (Enter)", run.key("list", "Return"))

    if "delete" in only:
        # The line under the pointer is selected, then deleted with the panel's button.
        run.key("band", "ctrl+d")
        for _ in range(repeats):
            run.click("list")
            note("delete (Alt+D)", run.key("list", "alt+d"))


def ticks(run, clock, repeats, figures):
    # The window takes its last size and place on timers, which run only as the clock moves: a few seconds.
    moment = START
    for _ in range(5):
        moment += datetime.timedelta(seconds=1)
        run.tick("-", clock, moment)
    run.parts()
    run.click("-")
    for _ in range(repeats):
        moment += TICK
        ms = run.tick("list", clock, moment)
        if ms is not None:
            figures["minute tick"].append(ms)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="the build folder (default: build)")
    parser.add_argument("--program", help="the program to measure (default: ledora of the build folder)")
    parser.add_argument("--rounds", type=int, default=5, help="starts of the program at each size (default: 5)")
    parser.add_argument("--repeats", type=int, default=12, help="each command in each start (default: 12)")
    parser.add_argument("--quiet", type=int, default=40,
                        help="milliseconds without a repaint after which the window is at rest (default: 40)")
    parser.add_argument("--only", help="only these commands, separated by commas (%s), for a closer look"
                        % ", ".join(GROUPS))
    arguments = parser.parse_args()
    build = os.path.abspath(arguments.build)
    arguments.program = os.path.abspath(arguments.program) if arguments.program else os.path.join(build, "ledora")
    arguments.probe = os.path.join(build, "bench", "ledora_repaint_probe")
    for path in (arguments.program, arguments.probe):
        if not os.access(path, os.X_OK):
            sys.exit("%s is not built (make build)" % path)
    only = set(arguments.only.split(",")) if arguments.only else set(GROUPS)
    if only - set(GROUPS):
        sys.exit("no such commands: %s" % ", ".join(sorted(only - set(GROUPS))))
    faketime = faketime_library() if "tick" in only else None

    # Ended from outside, the run still takes its X server and window manager down with it.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(1))
    top = tempfile.mkdtemp(prefix="ledora-repaint-")
    desktop = None
    figures = {size: {command: [] for command in COMMANDS} for size in SIZES}
    missed = {size: 0 for size in SIZES}
    try:
        desktop = Desktop(top)
        sources = {}
        for size in SIZES:
            sources[size] = os.path.join(top, "%d.txt" % size)
            with open(sources[size], "wb") as file:
                file.write(large_file(size))

        kinds = (("keys",) if only - {"tick"} else ()) + (("tick",) if "tick" in only else ())
        cases = [(size, kind) for size in SIZES for kind in kinds]
        for round_number in range(arguments.rounds):
            order = cases[:]
            random.Random(round_number).shuffle(order)
            for size, kind in order:
                folder = tempfile.mkdtemp(dir=top)
                try:
                    shutil.copyfile(sources[size], os.path.join(folder, "lddata.txt"))
                    os.sync()
                    command = [arguments.program]
                    clock = os.path.join(folder, "clock")
                    if kind == "tick":
                        with open(clock, "w") as file:
                            file.write(START.strftime("%Y-%m-%d %H:%M:%S") + "\n")
                        # Both clocks stand still: no timer runs until the probe moves the clock on.
                        command = ["env", "LD_PRELOAD=" + faketime, "FAKETIME_TIMESTAMP_FILE=" + clock,
                                   "FAKETIME_NO_CACHE=1"] + command
                    run = Run(arguments, desktop, folder, command)
                    try:
                        if kind == "keys":
                            keys(run, size, arguments.repeats, figures[size], only)
                        else:
                            ticks(run, clock, arguments.repeats, figures[size])
                    finally:
                        run.close()
                        missed[size] += run.missed
                finally:
                    shutil.rmtree(folder, ignore_errors=True)
            print("round %d of %d done" % (round_number + 1, arguments.rounds), file=sys.stderr)
    finally:
        if desktop:
            desktop.close()
        shutil.rmtree(top, ignore_errors=True)

    small, large = SIZES
    print("\nKey to repaint on Xvfb with openbox, medians of %d interleaved rounds of %d each:\n"
          % (arguments.rounds, arguments.repeats))
    print("| command | 1,000 tasks | 1,000,000 tasks | ratio | goal |")
    print("|---|---|---|---|---|")
    for command in COMMANDS:
        if not figures[small][command] or not figures[large][command]:
            continue
        at_small = statistics.median(figures[small][command])
        at_large = statistics.median(figures[large][command])
        print("| %s | %.2f ms | %.2f ms | %.2f x | <= 2 x |" % (command, at_small, at_large, at_large / at_small))
    for size in SIZES:
        if missed[size]:
            print("\n%d commands at %d tasks showed no repaint within the timeout" % (missed[size], size))


if __name__ == "__main__":
    main()
