#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures how the program starts and ends, side by side with its floors, on a private Xvfb with openbox.

Each round runs every case once, in an order that changes from round to round, so that other work on the
machine falls on all of them alike; the figures are medians over the rounds, and each is given as a ratio
against its floor measured in the same run:

  start to the first viewable window, 0 tasks      against a bare Qt 6 window (bench/StartUpFloor.cpp)
  start to the first viewable window, 100,000 tasks against the start with 0 tasks
  peak memory (VmHWM), 100,000 tasks               against the start with 0 tasks plus the file's size
  SIGTERM to the end with its save, 100,000 tasks   against cp and sync of the file
  start with a single 50 MiB line                  against reading the file; its peak memory against its size
  the same line active (its minutes do not read)    the same, to the error box that reports it
  start to the first viewable window, 1,000,000 tasks against the start with 0 tasks
  peak memory (VmHWM), 1,000,000 tasks             against the start with 0 tasks plus 1.5 x the file's size
  SIGTERM to the end with its save, 1,000,000 tasks against cp and sync of that file
  start to the main window, 100,000 tasks, with the journal of a day's work that a killed run left
                                                   against the start with 100,000 tasks and no journal; the
                                                   information box that says what was restored shows first,
                                                   and the probe closes it as soon as it is viewable

It is a measurement, not a test: nothing fails on a slow machine.

    python3 bench/startup.py --build build [--rounds 15]
"""

import argparse
import json
import os
import random
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TASKS = 100000
MILLION = 1000000
HUGE_LINE = 50 * 1024 * 1024


def task_line(number, description, minutes, hours):
    """A task line as the program builds it: 59 characters in fixed columns."""
    return " %-6.6s %-38.38s  %4s  %5s" % (number, description, minutes, hours)


def large_file(tasks):
    """Tasks in the order a save writes them (numbers of one width sort alike in every collation),
    one of them active with its clock started at the load."""
    rng = random.Random(42)
    lines = []
    for i in range(tasks):
        minutes = rng.randrange(6000)
        lines.append(task_line("%06d" % i, "Task %06d of the measurement" % i, str(minutes), "%.2f" % (minutes / 60)))
    return ("\r\n".join(lines) + "\r\n%d\r\n\r\n" % (tasks // 2)).encode("ascii")


class Desktop:
    """Xvfb with openbox, as the end-to-end tests run the program."""

    def __init__(self, folder):
        self.folder = folder
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-ac",
             "-noreset"], pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_end)
        received = b""
        deadline = time.monotonic() + 10
        while not received.endswith(b"\n"):
            if time.monotonic() > deadline or not select.select([read_end], [], [], 10)[0]:
                raise RuntimeError("Xvfb reported no display")
            chunk = os.read(read_end, 64)
            if not chunk:
                raise RuntimeError("Xvfb ended")
            received += chunk
        os.close(read_end)
        self.display = ":" + received.strip().decode("ascii")
        environment = self.environment(folder)
        marker = os.path.join(folder, "openbox-ready")
        self.manager = subprocess.Popen(["openbox", "--sm-disable", "--startup", "touch %s" % marker],
                                        env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + 10
        while not os.path.exists(marker):
            if time.monotonic() > deadline:
                raise RuntimeError("openbox did not start")
            time.sleep(0.05)

    def environment(self, home):
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.display,
                       "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                       "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_DATA_HOME": os.path.join(home, ".local"),
                       "XDG_RUNTIME_DIR": home, "LC_ALL": "en_US.UTF-8", "LANG": "en_US.UTF-8",
                       "QT_QPA_PLATFORM": "xcb"}
        if "TZ" in os.environ:
            environment["TZ"] = os.environ["TZ"]
        return environment

    def close(self):
        for process in (self.manager, self.server):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()


def probe(arguments, desktop, folder, command, past=0):
    """One start: exec to the first viewable window (past that many boxes, each closed at once), VmHWM, SIGTERM
    to the end."""
    result = subprocess.run([arguments.probe, "--settle", str(arguments.settle), "--past", str(past), "--"]
                            + command, cwd=folder,
                            env=desktop.environment(folder), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, timeout=120)
    figures = json.loads(result.stdout.strip().splitlines()[-1])
    if figures.get("window_ms") is None:
        raise RuntimeError("%s showed no window: %s" % (command[0], figures))
    return figures


def day_journal(arguments, desktop, top, source):
    """The journal that a day of work on the data file leaves when the run is killed at its end (written by
    bench/DayJournalWriter.cpp under the regional settings the program starts with), as bytes."""
    folder = tempfile.mkdtemp(dir=top)
    try:
        shutil.copyfile(source, os.path.join(folder, "lddata.txt"))
        subprocess.run([arguments.day_journal, folder], env=desktop.environment(folder), check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        with open(os.path.join(folder, "lddata.txt.journal"), "rb") as file:
            return file.read()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def journal_start(arguments, desktop, folder, source, journal, program):
    """The start with the day's journal beside the data file, to the main window past the box that says what
    was restored."""
    shutil.copyfile(source, os.path.join(folder, "lddata.txt"))
    with open(os.path.join(folder, "lddata.txt.journal"), "wb") as file:
        file.write(journal)
    os.sync()
    figures = probe(arguments, desktop, folder, [program], past=1)
    if len(figures.get("boxes_ms", [])) != 1:
        raise RuntimeError("the start did not replay the journal: %s" % figures)
    return figures


def timed(command, folder):
    start = time.monotonic()
    subprocess.run(command, cwd=folder, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    return (time.monotonic() - start) * 1000


def median(values):
    return statistics.median(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="the build folder (default: build)")
    parser.add_argument("--program", help="the program to measure (default: ledora of the build folder), for "
                        "setting another build of it against the same floors")
    parser.add_argument("--against", help="another build of the program, run in the same rounds beside this one "
                        "(its cases are named with '@against'), so that a change is measured before and after in one run")
    parser.add_argument("--rounds", type=int, default=15, help="rounds of every case (default: 15)")
    parser.add_argument("--settle", type=int, default=500,
                        help="milliseconds after the window before the peak memory is read (default: 500)")
    parser.add_argument("--no-huge", action="store_true", help="leave out the single 50 MiB line")
    parser.add_argument("--no-million", action="store_true", help="leave out the 1,000,000 tasks")
    parser.add_argument("--no-journal", action="store_true", help="leave out the start with a day's journal")
    parser.add_argument("--cases", help="only these cases, separated by commas (floor, empty, large, copy, read, "
                        "huge, hugeactive, million, copy-million, journal), for a quick look; the table then shows "
                        "what they allow")
    arguments = parser.parse_args()
    build = os.path.abspath(arguments.build)
    arguments.program = os.path.abspath(arguments.program) if arguments.program else os.path.join(build, "ledora")
    arguments.floor = os.path.join(build, "bench", "ledora_startup_floor")
    arguments.probe = os.path.join(build, "bench", "ledora_startup_probe")
    arguments.day_journal = os.path.join(build, "bench", "ledora_day_journal")
    arguments.against = os.path.abspath(arguments.against) if arguments.against else None
    for path in (arguments.program, arguments.floor, arguments.probe, arguments.day_journal) + ((arguments.against,) if arguments.against else ()):
        if not os.access(path, os.X_OK):
            sys.exit("%s is not built (make build)" % path)

    # Ended from outside, the run still takes its X server and window manager down with it.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(1))
    top = tempfile.mkdtemp(prefix="ledora-startup-")
    desktop = None
    try:
        desktop = Desktop(top)
        files = {"empty": b"-1\r\n\r\n", "large": large_file(TASKS)}
        if not arguments.no_huge:
            files["huge"] = b"x" * HUGE_LINE + b"\r\n-1\r\n\r\n"
            files["hugeactive"] = b"x" * HUGE_LINE + b"\r\n0\r\n\r\n"
        if not arguments.no_million:
            files["million"] = large_file(MILLION)
        sources = {}
        for name, data in files.items():
            sources[name] = os.path.join(top, name + ".txt")
            with open(sources[name], "wb") as file:
                file.write(data)

        cases = ["floor", "empty", "large", "copy", "read"] + ([] if arguments.no_huge else ["huge", "hugeactive"]) \
            + ([] if arguments.no_million else ["million", "copy-million"])
        journal = None
        if not arguments.no_journal:
            cases.append("journal")
            journal = day_journal(arguments, desktop, top, sources["large"])
        if arguments.cases:
            cases = [case for case in cases if case in arguments.cases.split(",")]
        if arguments.against:
            cases += [case + "@against" for case in cases if case not in ("floor", "copy", "read", "copy-million")]
        figures = {case: [] for case in cases}
        for round_number in range(arguments.rounds):
            order = cases[:]
            random.Random(round_number).shuffle(order)
            for case in order:
                folder = tempfile.mkdtemp(dir=top)
                try:
                    if case == "floor":
                        figures[case].append(probe(arguments, desktop, folder, [arguments.floor]))
                    elif case in ("copy", "copy-million"):
                        source = sources["large" if case == "copy" else "million"]
                        figures[case].append(timed(["sh", "-c", "cp '%s' lddata.txt && sync lddata.txt"
                                                    % source], folder))
                    elif case.partition("@")[0] == "journal":
                        figures[case].append(journal_start(arguments, desktop, folder, sources["large"], journal,
                                                           arguments.against if "@" in case else arguments.program))
                    elif case == "read":
                        figures[case].append(timed(["cat", sources["huge" if "huge" in files else "large"]], folder))
                    else:
                        name, _, against = case.partition("@")
                        shutil.copyfile(sources[name], os.path.join(folder, "lddata.txt"))
                        os.sync()
                        figures[case].append(probe(arguments, desktop, folder,
                                                   [arguments.against if against else arguments.program]))
                finally:
                    shutil.rmtree(folder, ignore_errors=True)
            print("round %d of %d done" % (round_number + 1, arguments.rounds), file=sys.stderr)
    finally:
        if desktop:
            desktop.close()
        shutil.rmtree(top, ignore_errors=True)

    if arguments.cases or arguments.against:
        for case in cases:
            print("%s: %s" % (case, figures[case] if case in ("copy", "read", "copy-million") else
                              {key: median([run[key] for run in figures[case]]) for key in figures[case][0]}))
        for suffix in ("", "@against"):
            if "journal" + suffix in figures and "large" + suffix in figures:
                print("journal%s: start to the main window %.2f x the start without a journal" % (suffix, median(
                    [run["window_ms"] for run in figures["journal" + suffix]]) / median(
                    [run["window_ms"] for run in figures["large" + suffix]])))
        for suffix in ("", "@against") if arguments.against else ():
            def of(case, key):
                return median([run[key] for run in figures[case + suffix]])
            for name, copy in (("large", "copy"), ("million", "copy-million")):
                if name + suffix in figures and "empty" + suffix in figures:
                    print("%s%s: start %.2f x the empty start" % (name, suffix, of(name, "window_ms")
                                                                  / of("empty", "window_ms")))
                if name + suffix in figures and copy in figures:
                    print("%s%s: end %.2f x cp + sync" % (name, suffix, of(name, "exit_ms") / median(figures[copy])))
        return

    def of(case, key):
        return median([run[key] for run in figures[case]])

    large_size = len(files["large"]) / 1024
    rows = [
        ("start to window, 0 tasks", "%.0f ms" % of("empty", "window_ms"), "%.0f ms bare Qt window"
         % of("floor", "window_ms"), "%.2f x" % (of("empty", "window_ms") / of("floor", "window_ms")), "<= 1.2 x"),
        ("start to window, 100,000 tasks", "%.0f ms" % of("large", "window_ms"), "%.0f ms 0 tasks"
         % of("empty", "window_ms"), "%.2f x" % (of("large", "window_ms") / of("empty", "window_ms")), "<= 1.3 x"),
        ("peak memory, 0 tasks", "%.1f MiB" % (of("empty", "vmhwm_kib") / 1024), "%.1f MiB bare Qt window"
         % (of("floor", "vmhwm_kib") / 1024), "%.2f x" % (of("empty", "vmhwm_kib") / of("floor", "vmhwm_kib")), ""),
        ("peak memory, 100,000 tasks", "%.1f MiB" % (of("large", "vmhwm_kib") / 1024),
         "%.1f MiB 0 tasks + %.1f MiB file" % (of("empty", "vmhwm_kib") / 1024, large_size / 1024),
         "%.2f x the file on top" % ((of("large", "vmhwm_kib") - of("empty", "vmhwm_kib")) / large_size),
         "<= 2 x on top"),
        ("SIGTERM to exit with its save, 100,000 tasks", "%.0f ms" % of("large", "exit_ms"), "%.0f ms cp + sync"
         % median(figures["copy"]), "%.2f x" % (of("large", "exit_ms") / median(figures["copy"])), "<= 2 x"),
    ]
    if "huge" in files:
        huge_size = len(files["huge"]) / 1024
        rows.append(("start to window, one 50 MiB line", "%.0f ms" % of("huge", "window_ms"),
                     "%.0f ms 0 tasks, %.0f ms reading the file" % (of("empty", "window_ms"), median(figures["read"])),
                     "+%.0f ms over 0 tasks" % (of("huge", "window_ms") - of("empty", "window_ms")), "<= 1 s"))
        rows.append(("peak memory, one 50 MiB line", "%.1f MiB" % (of("huge", "vmhwm_kib") / 1024),
                     "%.1f MiB file" % (huge_size / 1024), "%.2f x the file" % (of("huge", "vmhwm_kib") / huge_size),
                     "<= 3 x"))
        rows.append(("start to its error box, one 50 MiB active line", "%.0f ms" % of("hugeactive", "window_ms"),
                     "%.0f ms 0 tasks" % of("empty", "window_ms"),
                     "+%.0f ms over 0 tasks" % (of("hugeactive", "window_ms") - of("empty", "window_ms")), "<= 1 s"))
        rows.append(("peak memory, one 50 MiB active line", "%.1f MiB" % (of("hugeactive", "vmhwm_kib") / 1024),
                     "%.1f MiB file" % (huge_size / 1024),
                     "%.2f x the file" % (of("hugeactive", "vmhwm_kib") / huge_size), "<= 3 x"))
    if "million" in files:
        million_size = len(files["million"]) / 1024
        rows.append(("start to window, 1,000,000 tasks", "%.0f ms" % of("million", "window_ms"), "%.0f ms 0 tasks"
                     % of("empty", "window_ms"), "%.2f x" % (of("million", "window_ms") / of("empty", "window_ms")),
                     "<= 2 x"))
        rows.append(("peak memory, 1,000,000 tasks", "%.1f MiB" % (of("million", "vmhwm_kib") / 1024),
                     "%.1f MiB 0 tasks + %.1f MiB file" % (of("empty", "vmhwm_kib") / 1024, million_size / 1024),
                     "%.2f x the file on top" % ((of("million", "vmhwm_kib") - of("empty", "vmhwm_kib")) / million_size),
                     "<= 1.5 x on top"))
        rows.append(("SIGTERM to exit with its save, 1,000,000 tasks", "%.0f ms" % of("million", "exit_ms"),
                     "%.0f ms cp + sync" % median(figures["copy-million"]),
                     "%.2f x" % (of("million", "exit_ms") / median(figures["copy-million"])), "<= 2 x"))
    if "journal" in figures:
        rows.append(("start to the main window, 100,000 tasks, a day's journal replayed",
                     "%.0f ms (its box at %.0f ms)" % (of("journal", "window_ms"),
                                                       median([run["boxes_ms"][0] for run in figures["journal"]])),
                     "%.0f ms 100,000 tasks" % of("large", "window_ms"),
                     "%.2f x" % (of("journal", "window_ms") / of("large", "window_ms")), "<= 1.2 x"))
    print("\nStart-up and exit, medians of %d interleaved rounds:\n" % arguments.rounds)
    print("| what | ledora | floor (same run) | ratio | goal |")
    print("|---|---|---|---|---|")
    for row in rows:
        print("| %s |" % " | ".join(row))


if __name__ == "__main__":
    main()
