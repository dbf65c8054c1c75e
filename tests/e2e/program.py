# SPDX-License-Identifier: GPL-3.0-or-later
"""The program under test: its runs as processes of their own, the folders, locale and clock of one run
of a case (`Scene`), its main window as a user at the keyboard meets it, and the test case class.
"""

import grp
import os
import pwd
import shutil
import subprocess
import tempfile
import unittest

from waits import TIMEOUT, wait_until
from processes import end_process, end_tracked, remove_folder, track, tracked_folders, tracked_processes
from x_desktop import Desktop
from program_clock import FixedClock, ProgramClock
from program_files import DATA_FILE, REGIONAL


MAIN_WINDOW_OUTER_SIZE = (454, 329)


def program_path():
    path = os.environ.get("LEDORA_PROGRAM", "")
    if not path:
        raise RuntimeError("set LEDORA_PROGRAM to the program to test (the built ledora)")
    if not os.access(path, os.X_OK):
        raise RuntimeError("LEDORA_PROGRAM=%s is not an executable file" % path)
    return os.path.abspath(path)


def unprivileged_user():
    """The user and group to run the program as where a file must be closed to it: nobody when the tests
    run as root (who may write any file), else None (ourselves)."""
    if os.geteuid() != 0:
        return None
    return pwd.getpwnam("nobody").pw_uid, grp.getgrnam("nogroup").gr_gid


class Program:
    """One run of the program, as its own process (and process group)."""

    def __init__(self, scene):
        self.scene = scene
        prefix = []
        program = program_path()
        environment = scene.program_environment()
        if scene.user is not None:
            prefix = ["setpriv", "--reuid=%s" % scene.user[0], "--regid=%s" % scene.user[1], "--clear-groups", "--"]
            # The clock is shifted for the program only, not for setpriv, which runs as root in the same
            # process before it executes the program (libfaketime's shared state would be root's).
            clock = scene.clock.environment()
            for name in clock:
                del environment[name]
            prefix += ["env"] + ["%s=%s" % item for item in sorted(clock.items())]
            # The build tree need not be open to that user; a copy in the scene's folder is.
            program = scene.program_copy()
        self.log_path = os.path.join(scene.folder, "program-%d.log" % (len(scene.programs) + 1))
        with open(self.log_path, "wb") as log:
            self.process = track(subprocess.Popen(
                prefix + [program], cwd=scene.work, env=environment,
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, start_new_session=True))
        scene.programs.append(self)

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout=TIMEOUT):
        """Waits for the end of the process and returns its exit code."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program (pid %d) still runs after %.1f s%s" % (
                self.pid, timeout, self.stacks())) from None

    def stacks(self):
        """Where the threads of the running program are, where gdb is at hand to tell; else nothing."""
        if not shutil.which("gdb"):
            return ""
        try:
            result = subprocess.run(["gdb", "--batch", "-p", str(self.pid), "-ex", "thread apply all bt 20"],
                                    stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
        except subprocess.TimeoutExpired:
            return ""
        frames = [line[:160] for line in result.stdout.splitlines() if line.startswith(("Thread ", "#"))]
        return "; its threads:\n" + "\n".join(frames) if frames else ""

    def signal(self, number):
        self.process.send_signal(number)

    def output(self):
        with open(self.log_path, "rb") as log:
            return log.read().decode("utf-8", "replace")

    def end(self):
        end_process(self.process)
        if self.process in tracked_processes:
            tracked_processes.remove(self.process)


class Opener:
    """A stand-in for the desktop's opener (`xdg-open`) that notes every target it is handed, one line each."""

    def __init__(self, folder, user=None):
        self.folder = folder
        self.log = os.path.join(folder, "opened.txt")
        os.mkdir(folder, 0o755)
        script = os.path.join(folder, "xdg-open")
        with open(script, "w") as file:
            file.write("#!/bin/sh\n"
                       "# Notes the call's arguments, separated by tabs, and opens nothing.\n"
                       "(IFS='\t'; printf '%%s\\n' \"$*\") >> '%s'\n" % self.log)
        os.chmod(script, 0o755)
        with open(self.log, "wb"):
            pass
        os.chmod(self.log, 0o666)
        if user is not None:
            shutil.chown(self.log, *user)

    def calls(self):
        """Every call so far, each as the list of its arguments."""
        with open(self.log, "rb") as file:
            text = file.read().decode("utf-8", "replace")
        return [line.split("\t") for line in text.splitlines()]

    def wait_for_calls(self, count, timeout=TIMEOUT):
        return wait_until(lambda: self.calls() if len(self.calls()) >= count else None,
                          "%d call(s) of the opener" % count, timeout)


class Scene:
    """One run of a case: a working directory with its own runtime directory and home, the locale and
    clock the program runs with, and the processes started for it. Used as a context manager; at its
    end every process is ended, the desktop has no window of the program left, and the folder goes.
    """

    def __init__(self, desktop, locale="en_US.UTF-8", user=None, at=None):
        self.desktop = desktop
        self.locale = locale
        self.regional = REGIONAL[locale]
        self.user = user
        self.programs = []
        self.helpers = []
        self.folder = tempfile.mkdtemp(prefix="ledora-e2e-case-")
        tracked_folders.append(self.folder)
        self.work = os.path.join(self.folder, "work")
        self.runtime = os.path.join(self.folder, "runtime")
        self.home = os.path.join(self.folder, "home")
        for folder in (self.work, self.runtime, self.home):
            os.mkdir(folder, 0o700)
        if user is not None:
            os.chmod(self.folder, 0o755)
            for folder in (self.work, self.runtime, self.home):
                shutil.chown(folder, *user)
        # A case that needs exact minutes stops the program's clock at a moment of its choosing.
        self.clock = FixedClock(self.folder, at) if at is not None else ProgramClock.for_now()
        self.path_prefix = []

    def __enter__(self):
        # The previous scene's windows are gone, so every window seen here belongs to this one.
        self.desktop.wait_until_no_window()
        return self

    def __exit__(self, kind, _value, _traceback):
        for program in self.programs:
            program.end()
            if kind is not None:
                output = program.output().strip()
                if output:
                    print("\n--- output of program run %d (pid %d) ---\n%s"
                          % (self.programs.index(program) + 1, program.pid, output))
        for process in self.helpers:
            end_tracked(process)
        remove_folder(self.folder)
        return False

    def program_copy(self):
        copy = os.path.join(self.folder, "bin", os.path.basename(program_path()))
        if not os.path.exists(copy):
            os.mkdir(os.path.dirname(copy), 0o755)
            shutil.copy2(program_path(), copy)
            os.chmod(copy, 0o755)
        return copy

    def track(self, process):
        self.helpers.append(track(process))
        return process

    def program_environment(self):
        environment = self.desktop.environment()
        environment.update({
            "LC_ALL": self.locale,
            "LANG": self.locale,
            "QT_QPA_PLATFORM": "xcb",
            "XDG_RUNTIME_DIR": self.runtime,
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
        })
        environment.update(self.clock.environment())
        if self.path_prefix:
            environment["PATH"] = os.pathsep.join(self.path_prefix + [environment["PATH"]])
        return environment

    def start(self):
        return Program(self)

    def fake_opener(self):
        """Puts an `xdg-open` first in the program's PATH that only notes what it is asked to open."""
        opener = Opener(os.path.join(self.folder, "opener"), self.user)
        self.path_prefix.insert(0, opener.folder)
        return opener

    # --- files -------------------------------------------------------------------------------

    def path(self, name=DATA_FILE):
        return os.path.join(self.work, name)

    def write_data(self, data, mode=None):
        self.write_file(DATA_FILE, data, mode)

    def write_file(self, name, data, mode=None):
        """Writes a file below the working directory as the program's user would own it."""
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(data)
        if self.user is not None:
            shutil.chown(path, *self.user)
        if mode is not None:
            os.chmod(path, mode)

    def read_file(self, name=DATA_FILE):
        with open(self.path(name), "rb") as file:
            return file.read()

    def work_files(self):
        return sorted(os.listdir(self.work))

    def now(self):
        return self.clock.now()

    def stamp(self, moment):
        return self.regional.stamp(moment)

    def hours(self, minutes):
        return self.regional.hours(minutes)

    def hours_of_seconds(self, seconds):
        return self.regional.hours_of_seconds(seconds)

    # --- common steps ------------------------------------------------------------------------

    def start_to_main_window(self):
        """Starts the program with a data file in place and waits for its main window."""
        program = self.start()
        try:
            window = self.desktop.wait_for_main_window()
        except AssertionError:
            boxes = self.desktop.boxes()
            if boxes:
                raise AssertionError("a box came up instead of the main window: %s" % boxes[0]) from None
            raise
        if window.pid != program.pid:
            raise AssertionError("the main window %s belongs to pid %s, not to %d" % (window, window.pid, program.pid))
        return program, window

    def save_and_read(self, window_id):
        """Saves with Ctrl+S and returns what the program wrote: the data file is taken away first and
        waited for, so that what is read is this save's file, whole (the program puts it in place at once)."""
        if os.path.exists(self.path()):
            os.remove(self.path())
        self.desktop.type_keys(window_id, "ctrl+s")
        wait_until(lambda: os.path.exists(self.path()), "the data file written by Ctrl+S")
        return self.read_file()


STATUS_BAR_HEIGHT = 26


class MainWindow:
    """The program's main window as a user at the keyboard meets it."""

    def __init__(self, scene, window):
        self.scene = scene
        self.desktop = scene.desktop
        self.id = window.id

    def window(self):
        return self.desktop.window(self.id)

    def press(self, *keys):
        self.desktop.type_keys(self.id, *keys)

    def type(self, text):
        self.desktop.type_text(self.id, text)

    def enter(self, *texts):
        """Types each text and presses Enter after it."""
        for text in texts:
            self.type(text)
            self.press("Return")

    def replace_field(self, text):
        """Types a text over the whole content of the focused field."""
        self.press("Home", "shift+End")
        self.type(text)

    def add_task(self, number, description):
        self.press("ctrl+a")
        self.enter(number, description)

    def focus_list(self):
        """Gives the task list the focus with a click below its lines, which selects nothing."""
        window = self.window()
        self.desktop.click_at(window.x + window.width // 2, window.y + window.height - STATUS_BAR_HEIGHT - 12)

    def save(self):
        return self.scene.save_and_read(self.id)

    def save_until(self, expected, timeout=TIMEOUT):
        """Saves again and again until the file is `expected` (a button pressed by its access key clicks
        a moment later, after showing itself pressed); returns the last file written."""
        written = [None]

        def matches():
            written[0] = self.save()
            return written[0] == expected
        try:
            wait_until(matches, "the data file to become %r" % expected, timeout)
        except AssertionError:
            pass
        return written[0]

    def client_image(self, image=None):
        """The client area of the main window in a screenshot (a new one unless given)."""
        window = self.window()
        image = image or self.desktop.screenshot()
        return image.crop(window.x, window.y, window.width, window.height)

    def framed_image(self, image):
        window = self.window()
        left, right, top, bottom = window.frame
        return image.crop(window.x - left, window.y - top, window.width + left + right, window.height + top + bottom)


class DesktopTestCase(unittest.TestCase):
    """Test cases that share one desktop per class; each run of a case is a `Scene`."""

    desktop = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        program_path()
        cls.desktop = Desktop()
        cls.addClassCleanup(cls.desktop.close)

    def scene(self, locale="en_US.UTF-8", user=None, at=None):
        return Scene(self.desktop, locale, user, at)

    def assert_exit_code(self, program, expected=0, timeout=TIMEOUT):
        try:
            code = program.wait(timeout)
        except AssertionError as failure:
            active = self.desktop.active_window()
            raise AssertionError("%s; windows: %s; active window: %s" % (
                failure, "; ".join(str(window) for window in self.desktop.windows()) or "none",
                "0x%x" % active if active else "none")) from None
        self.assertEqual(code, expected, "exit code; output:\n%s" % program.output())
