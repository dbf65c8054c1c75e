# SPDX-License-Identifier: GPL-3.0-or-later
"""The program on a Wayland desktop without an X display: Debian's weston on its headless back end, with a
private D-Bus session and the accessibility bus on it, through which the program is driven (no X server, so no
xdotool). The program is started as a Wayland session starts it, with WAYLAND_DISPLAY and no DISPLAY, and
chooses the platform itself.

Each case has its own compositor, runtime folder and working directory.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from desktop_services import AccessibilityBus
from harness import (DATA_FILE, TIMEOUT, TITLE, data_file, end_process, end_tracked, program_path, remove_folder,
                     split_data_file, task_line, track, tracked_processes, wait_until)

TASKS = [("A100", "Design review"), ("B200", "Customer support")]
SOCKET = "wayland-ledora-e2e"


class Compositor:
    """weston on its headless back end, with a runtime folder of its own; it makes no X display."""

    def __init__(self, runtime):
        self.runtime = runtime
        self.socket = os.path.join(runtime, SOCKET)
        self.log = os.path.join(runtime, "weston.log")
        with open(self.log, "wb") as log:
            self.process = track(subprocess.Popen(
                ["weston", "--backend=headless-backend.so", "--socket=" + SOCKET, "--idle-time=0"],
                env=self.environment(), stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True))
        wait_until(lambda: os.path.exists(self.socket) or self.process.poll() is not None, "weston's socket")
        if self.process.poll() is not None:
            raise RuntimeError("weston ended with %s: %s" % (self.process.returncode, self.output()))

    def environment(self):
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY")}
        environment["XDG_RUNTIME_DIR"] = self.runtime
        return environment

    def output(self):
        with open(self.log, "rb") as log:
            return log.read().decode("utf-8", "replace")

    def end(self):
        """Ends the compositor as a session's end does, and waits until it is gone."""
        self.process.terminate()
        self.process.wait(timeout=TIMEOUT)
        if self.process in tracked_processes:
            tracked_processes.remove(self.process)


class WaylandDesktop:
    """What the accessibility bus needs of a desktop: the environment of its clients."""

    def __init__(self, compositor):
        self.compositor = compositor
        self.display = ""

    def environment(self):
        environment = self.compositor.environment()
        environment["WAYLAND_DISPLAY"] = SOCKET
        return environment


class WaylandTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        if not shutil.which("weston"):
            raise unittest.SkipTest("weston is not installed")
        cls.folder = tempfile.mkdtemp(prefix="ledora-e2e-wayland-")
        cls.addClassCleanup(remove_folder, cls.folder)
        # One bus for the module: pyatspi takes the session bus it finds when it is first imported.
        cls.bus_runtime = os.path.join(cls.folder, "bus-runtime")
        os.mkdir(cls.bus_runtime, 0o700)
        cls.bus = AccessibilityBus(_BusDesktop(cls.bus_runtime))
        cls.addClassCleanup(cls.bus.close)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = cls.bus.address
        os.environ.pop("DISPLAY", None)
        try:
            import pyatspi
        except ImportError:
            sys.path.append("/usr/lib/python3/dist-packages")
            import pyatspi
        cls.pyatspi = pyatspi

    def setUp(self):
        self.case = tempfile.mkdtemp(prefix="case-", dir=self.folder)
        self.runtime = os.path.join(self.case, "runtime")
        self.work = os.path.join(self.case, "work")
        self.home = os.path.join(self.case, "home")
        for folder in (self.runtime, self.work, self.home):
            os.mkdir(folder, 0o700)
        self.compositor = Compositor(self.runtime)
        self.addCleanup(self._end_compositor)
        self.programs = []

    def _end_compositor(self):
        for process in self.programs:
            end_process(process)
        if self.compositor.process.poll() is None:
            end_tracked(self.compositor.process)

    # --- the program ---------------------------------------------------------------------------

    def environment(self):
        environment = WaylandDesktop(self.compositor).environment()
        environment.update(self.bus.program_environment())
        environment.update({"HOME": self.home, "LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8",
                            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
                            "XDG_CACHE_HOME": os.path.join(self.home, ".cache")})
        return environment

    def start(self, **extra):
        environment = self.environment()
        environment.update(extra)
        log = open(os.path.join(self.case, "program-%d.log" % (len(self.programs) + 1)), "wb")
        self.addCleanup(log.close)
        process = track(subprocess.Popen([program_path()], cwd=self.work, env=environment, stdin=subprocess.DEVNULL,
                                         stdout=log, stderr=subprocess.STDOUT, start_new_session=True))
        self.programs.append(process)
        return process

    def output(self, index):
        with open(os.path.join(self.case, "program-%d.log" % (index + 1)), "rb") as log:
            return log.read().decode("utf-8", "replace")

    def exit_code(self, process):
        try:
            return process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program (pid %d) still runs after %.0f s" % (process.pid, TIMEOUT)) from None

    def application(self, process):
        """The program's application on the accessibility bus, once it shows its main window there."""
        def found():
            desktop = self.pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                application = desktop.getChildAtIndex(index)
                try:
                    if application is not None and application.get_process_id() == process.pid:
                        application.clear_cache()
                        if any(self.is_main_window(window) for window in application):
                            return application
                except Exception:
                    continue
            return None
        return wait_until(found, "the main window of pid %d on the accessibility bus" % process.pid)

    def find_all(self, root, role, name=None):
        found = []

        def visit(node, depth):
            if node is None or depth > 20:
                return
            if node.getRoleName() == role and (name is None or node.name == name):
                found.append(node)
            for child in node:
                visit(child, depth + 1)
        visit(root, 0)
        return found

    def showing(self, node):
        return node.getState().contains(self.pyatspi.STATE_SHOWING)

    def press(self, node, action="Press"):
        actions = node.queryAction()
        names = [actions.getName(index) for index in range(actions.nActions)]
        self.assertIn(action, names, "%s %r" % (node.getRoleName(), node.name))
        actions.doAction(names.index(action))

    def menu_item(self, frame, menu, name):
        bar = self.find_all(frame, "menu bar")[0]
        title = next(child for child in bar if child.name == menu)
        return next(child for child in title.getChildAtIndex(0) if child.name == name)

    def is_main_window(self, window):
        # The boxes carry the product title as well.
        return window is not None and window.name == TITLE and window.getRoleName() == "frame"

    def frame(self, application):
        return next(window for window in application if self.is_main_window(window))

    def add_task(self, frame, number, description):
        """Add Task from its menu, the two fields filled in through the text interface, then the panel's Add."""
        self.press(self.menu_item(frame, "Ledora", "Add Task"))
        fields = wait_until(lambda: [field for field in self.find_all(frame, "text") if self.showing(field)
                                     and field.name in ("Task Number", "Description")] or None,
                            "the add panel's fields")
        for field in fields:
            field.queryEditableText().setTextContents(number if field.name == "Task Number" else description)
        button = wait_until(lambda: next((button for button in self.find_all(frame, "push button", "Add")
                                          if self.showing(button)), None), "the add panel's button")
        self.press(button)
        tasks = self.find_all(frame, "list", "Tasks")[0]
        wait_until(lambda: any(tasks.getChildAtIndex(index).name.startswith(" %-6s %s" % (number, description))
                               for index in range(tasks.childCount)), "%s in the task list" % number)

    def data_lines(self):
        with open(os.path.join(self.work, DATA_FILE), "rb") as file:
            return split_data_file(file.read())

    def write_data(self):
        lines = [task_line(number, description, 0, "0.00") for number, description in TASKS]
        with open(os.path.join(self.work, DATA_FILE), "wb") as file:
            file.write(data_file(lines, -1, ""))
        return lines

    def uses_wayland(self, process):
        with open("/proc/%d/maps" % process.pid) as maps:
            libraries = maps.read()
        return "libQt6WaylandClient" in libraries and "libQt6XcbQpa" not in libraries

    # --- the cases -----------------------------------------------------------------------------

    def test_runs_natively_hands_over_saves_and_survives_the_compositors_end(self):
        lines = self.write_data()
        running = self.start()
        frame = self.frame(self.application(running))
        self.assertTrue(self.uses_wayland(running), "the program runs on the compositor, not through X11")
        self.assertEqual([window.getRoleName() for window in self.application(running) if window is not None],
                         ["frame"], "a box of the start-up: %s" % self.output(0))

        with self.subTest("a second start in the same folder hands over and ends, touching nothing"):
            before = os.stat(os.path.join(self.work, DATA_FILE))
            files = sorted(os.listdir(self.work))
            second = self.start(XDG_ACTIVATION_TOKEN="launcher-token")
            self.assertEqual(self.exit_code(second), 0, self.output(1))
            after = os.stat(os.path.join(self.work, DATA_FILE))
            self.assertEqual((after.st_mtime_ns, after.st_size), (before.st_mtime_ns, before.st_size))
            self.assertEqual(sorted(os.listdir(self.work)), files)
            self.assertIsNone(running.poll(), "the running copy goes on")

        with self.subTest("an added task is saved"):
            self.add_task(frame, "C300", "Testing")
            self.press(self.menu_item(frame, "File", "Save"))
            wait_until(lambda: any(line.startswith(" C300   Testing") for line in self.data_lines()),
                       "the added task in the data file")

        with self.subTest("the compositor's end saves the run, and the program ends with exit code 0"):
            self.add_task(frame, "D400", "Documentation")
            self.assertFalse(any(line.startswith(" D400") for line in self.data_lines()), "saved before the end")
            self.compositor.end()
            self.assertEqual(self.exit_code(running), 0, self.output(0))
            saved = self.data_lines()
            self.assertEqual(saved[:-2], sorted(lines + [task_line("C300", "Testing", 0, "0.00"),
                                                        task_line("D400", "Documentation", 0, "0.00")]))
            self.assertIn("The Wayland connection broke", self.output(0))
            self.assertNotIn("lddata.txt.lock", os.listdir(self.work), "the data file's lock is given up after the save")

    def test_a_start_after_a_copy_was_killed_runs(self):
        self.write_data()
        killed = self.start()
        self.application(killed)
        killed.kill()
        killed.wait(timeout=TIMEOUT)
        # Its lock and its hand-over socket stay behind; the next copy takes both over.
        self.assertTrue(any(name.endswith(".socket") for name in os.listdir(self.runtime)), os.listdir(self.runtime))
        later = self.start()
        self.application(later)
        self.assertIsNone(later.poll())
        second = self.start()
        self.assertEqual(self.exit_code(second), 0, self.output(2))
        self.assertIsNone(later.poll(), "the copy that took over is found by the next start")


class _BusDesktop:
    """The session bus's desktop: no display of any kind, only a runtime folder."""

    def __init__(self, runtime):
        self.runtime = runtime
        self.display = ""

    def environment(self):
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
        environment["XDG_RUNTIME_DIR"] = self.runtime
        return environment


if __name__ == "__main__":
    unittest.main()
