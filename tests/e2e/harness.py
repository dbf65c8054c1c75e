# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the built program on a private X server, the way a user on a desktop would.

A `Desktop` is an Xvfb server with openbox as window manager, one per test class. Every run of
a case is a `Scene` with its own folder (working directory, runtime directory, home), locale and
clock, and starts the program as its own process there (`Program`). Windows are found and driven
with xdotool, xwininfo and xprop; every wait polls at a short interval and gives up after a few
seconds. Everything started here is ended again, also when a case fails or the run is interrupted.

A case that needs exact minutes stops the program's clock at a moment of its choosing and moves it
on by hand (`FixedClock`, libfaketime). The desktop's opener can be replaced by one that only notes
its targets (`Scene.fake_opener`), and screenshots are taken with ImageMagick's `import` and kept as
PNG files under LEDORA_SCREENSHOTS when that is set.

The program to drive is named by the environment variable LEDORA_PROGRAM. CTest sets it; by hand:

    cd tests/e2e && LEDORA_PROGRAM=../../build/ledora python3 -m unittest -v
"""

import atexit
import ctypes
import dataclasses
import datetime
import glob
import grp
import os
import pwd
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest
import zlib
from fractions import Fraction

POLL_INTERVAL = 0.05
TIMEOUT = 10.0
TITLE = "Quendral Ledora"
TITLE_PATTERN = "^Quendral Ledora$"
MAIN_WINDOW_OUTER_SIZE = (454, 329)
SCREEN = (1280, 800)
DATA_FILE = "lddata.txt"
RESCUE_FILE = "lddata.txt.unsaved"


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


def wait_until(condition, what, timeout=TIMEOUT):
    """Polls `condition` until it returns something true and returns that; fails after `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise AssertionError("gave up after %.1f s waiting for %s" % (timeout, what))
        time.sleep(POLL_INTERVAL)


def holds_for(condition, duration):
    """True when `condition` stays true at every poll for `duration` seconds."""
    deadline = time.monotonic() + duration
    while time.monotonic() < deadline:
        if not condition():
            return False
        time.sleep(POLL_INTERVAL)
    return condition()


# ---------------------------------------------------------------------------------------------
# Everything started here, so that an interrupted run still ends it.

_processes = []
_folders = []


def _track(process):
    _processes.append(process)
    return process


def _end_process(process):
    """Ends a process started here (and its process group, which it leads), waiting for it."""
    if process.poll() is not None:
        return
    for number in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, number)
        except ProcessLookupError:
            pass
        except PermissionError:
            process.send_signal(number)
        try:
            process.wait(timeout=3)
            return
        except subprocess.TimeoutExpired:
            continue


def _end_tracked(process):
    """Ends a process started here and forgets it."""
    _end_process(process)
    if process in _processes:
        _processes.remove(process)


def _remove_folder(folder):
    """Removes a folder made here and forgets it."""
    shutil.rmtree(folder, ignore_errors=True)
    if folder in _folders:
        _folders.remove(folder)


def _end_everything():
    while _processes:
        _end_process(_processes.pop())
    while _folders:
        shutil.rmtree(_folders.pop(), ignore_errors=True)


def _interrupted(number, _frame):
    _end_everything()
    os._exit(128 + number)


atexit.register(_end_everything)
signal.signal(signal.SIGTERM, _interrupted)
signal.signal(signal.SIGHUP, _interrupted)

_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # The X server and the window manager go with the test run even when it is killed outright.
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


# ---------------------------------------------------------------------------------------------
# The desktop: X server and window manager.

@dataclasses.dataclass
class Window:
    """What xwininfo and xprop tell about one top-level client window."""
    id: int
    x: int
    y: int
    width: int
    height: int
    viewable: bool
    frame: tuple  # left, right, top, bottom; None before the window manager has framed it
    transient_for: int
    types: tuple
    wm_class: tuple
    pid: int

    @property
    def outer_size(self):
        if self.frame is None:
            return None
        left, right, top, bottom = self.frame
        return (self.width + left + right, self.height + top + bottom)

    @property
    def outer_position(self):
        left, _right, top, _bottom = self.frame or (0, 0, 0, 0)
        return (self.x - left, self.y - top)

    @property
    def is_box(self):
        """A dialog or message box: owned by another window, or typed as a dialog."""
        return self.transient_for is not None or "_NET_WM_WINDOW_TYPE_DIALOG" in self.types

    def __str__(self):
        return "window 0x%x (%s, outer %s at %s, class %s, %s)" % (
            self.id, "box" if self.is_box else "top-level", self.outer_size, self.outer_position,
            self.wm_class, "viewable" if self.viewable else "not viewable")


class Desktop:
    """A private Xvfb server with openbox, for one test module."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="ledora-e2e-desktop-")
        _folders.append(self.folder)
        self.display = None
        self._server = None
        self._manager = None
        try:
            self._start_server()
            self._start_window_manager()
        except BaseException:
            self.close()
            raise

    def _start_server(self):
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.folder, "xvfb.log"), "wb")
        try:
            self._server = _track(subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN,
                 "-nolisten", "tcp", "-ac", "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                start_new_session=True, preexec_fn=_die_with_parent))
        finally:
            os.close(write_end)
            log.close()
        received = b""
        deadline = time.monotonic() + TIMEOUT
        try:
            while not received.endswith(b"\n"):
                if time.monotonic() >= deadline:
                    raise RuntimeError("Xvfb reported no display within %.0f s" % TIMEOUT)
                ready, _, _ = select.select([read_end], [], [], POLL_INTERVAL)
                if ready:
                    chunk = os.read(read_end, 64)
                    if not chunk:
                        raise RuntimeError("Xvfb ended before it reported a display: %s" % self._log("xvfb.log"))
                    received += chunk
                elif self._server.poll() is not None:
                    raise RuntimeError("Xvfb ended with %d: %s" % (self._server.returncode, self._log("xvfb.log")))
        finally:
            os.close(read_end)
        self.display = ":" + received.strip().decode("ascii")

    def _start_window_manager(self):
        environment = self.environment()
        # openbox keeps its session, cache and configuration files here rather than in the user's home.
        for name in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
            environment[name] = os.path.join(self.folder, name.lower())
        environment["HOME"] = self.folder
        # openbox runs the start-up command once it has grabbed its keys and entered its event loop;
        # its check window on the root window exists much earlier than that.
        ready_mark = os.path.join(self.folder, "openbox-ready")
        log = open(os.path.join(self.folder, "openbox.log"), "wb")
        try:
            self._manager = _track(subprocess.Popen(
                ["openbox", "--sm-disable", "--startup", "touch %s" % ready_mark], env=environment,
                stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True,
                preexec_fn=_die_with_parent))
        finally:
            log.close()

        def ready():
            if self._manager.poll() is not None:
                raise RuntimeError("openbox ended with %d: %s" % (self._manager.returncode, self._log("openbox.log")))
            if not os.path.exists(ready_mark):
                return False
            check = self.tool(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
            match = re.search(r"window id # (0x[0-9a-f]+)", check.stdout)
            if not match:
                return False
            # The check window exists once openbox has taken the screen (a stale property would name none).
            return self.tool(["xprop", "-id", match.group(1), "_NET_WM_NAME"], check=False).returncode == 0

        wait_until(ready, "openbox to take the screen")
        self._warm_up_keyboard()

    def _warm_up_keyboard(self):
        """Makes sure the window manager acts on keys typed through XTEST before any case types one.

        The first key typed on a fresh server switches the core keyboard to the XTEST device; the
        window manager is told of a new keyboard mapping and grabs its keys anew, and a key arriving
        meanwhile is lost. So a throw-away window is closed with Alt+F4 here, as often as it takes.
        """
        window = _track(subprocess.Popen(
            ["xmessage", "-title", "Keyboard check", "-geometry", "+0+0", "check"], env=self.environment(),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True))
        try:
            window_id = wait_until(lambda: (self.window_ids("^Keyboard check$") or [None])[0],
                                   "the keyboard check window")
            deadline = time.monotonic() + TIMEOUT
            while window.poll() is None:
                if time.monotonic() >= deadline:
                    raise RuntimeError("openbox does not act on Alt+F4")
                self.activate(window_id)
                self.xdotool("key", "alt+F4")
                try:
                    window.wait(timeout=0.5)
                except subprocess.TimeoutExpired:
                    pass
        finally:
            _end_process(window)
            _processes.remove(window)

    def _log(self, name):
        with open(os.path.join(self.folder, name), "rb") as log:
            return log.read().decode("utf-8", "replace")[-2000:]

    def environment(self):
        environment = {name: value for name, value in os.environ.items()
                       if name in ("PATH", "TZ", "LD_LIBRARY_PATH")}
        environment.setdefault("PATH", "/usr/local/bin:/usr/bin:/bin")
        environment["DISPLAY"] = self.display
        return environment

    def close(self):
        for process in (self._manager, self._server):
            if process is not None:
                _end_tracked(process)
        _remove_folder(self.folder)

    # --- tools -------------------------------------------------------------------------------

    def tool(self, arguments, check=True):
        result = subprocess.run(arguments, env=self.environment(), stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=TIMEOUT)
        if check and result.returncode != 0:
            raise AssertionError("%s failed with %d: %s" % (" ".join(arguments), result.returncode,
                                                             result.stderr.strip()))
        return result

    def xdotool(self, *arguments, check=True):
        return self.tool(["xdotool"] + [str(argument) for argument in arguments], check=check)

    # --- windows -----------------------------------------------------------------------------

    def window_ids(self, title=TITLE_PATTERN, visible=True):
        arguments = ["search"] + (["--onlyvisible"] if visible else []) + ["--name", title]
        result = self.xdotool(*arguments, check=False)
        return [int(line) for line in result.stdout.split()]

    def window(self, window_id):
        """What is known of a window now; None when it no longer exists."""
        info = self.tool(["xwininfo", "-id", str(window_id)], check=False)
        properties = self.tool(["xprop", "-id", str(window_id), "_NET_FRAME_EXTENTS", "WM_TRANSIENT_FOR",
                                "_NET_WM_WINDOW_TYPE", "WM_CLASS", "_NET_WM_PID"], check=False)
        if info.returncode != 0 or properties.returncode != 0:
            return None

        def number(label):
            return int(re.search(r"%s:\s+(-?\d+)" % re.escape(label), info.stdout).group(1))

        def prop(name):
            match = re.search(r"^%s\([A-Z0-9_]+\)(?::| =) ?(.*)$" % name, properties.stdout, re.MULTILINE)
            return match.group(1).strip() if match else None

        frame = prop("_NET_FRAME_EXTENTS")
        transient = prop("WM_TRANSIENT_FOR")
        types = prop("_NET_WM_WINDOW_TYPE")
        wm_class = prop("WM_CLASS")
        pid = prop("_NET_WM_PID")
        return Window(
            id=window_id,
            x=number("Absolute upper-left X"), y=number("Absolute upper-left Y"),
            width=number("Width"), height=number("Height"),
            viewable="IsViewable" in info.stdout,
            frame=tuple(int(part) for part in frame.split(",")) if frame else None,
            transient_for=int(transient.split("#")[1], 16) if transient and "#" in transient else None,
            types=tuple(part.strip() for part in types.split(",")) if types else (),
            wm_class=tuple(re.findall(r'"([^"]*)"', wm_class)) if wm_class else (),
            pid=int(pid) if pid and pid.isdigit() else None)

    def windows(self, title=TITLE_PATTERN):
        """The visible windows with that title that the window manager has framed."""
        found = []
        for window_id in self.window_ids(title):
            window = self.window(window_id)
            if window is not None and window.viewable and window.frame is not None:
                found.append(window)
        return found

    def main_windows(self):
        return [window for window in self.windows() if not window.is_box]

    def boxes(self):
        return [window for window in self.windows() if window.is_box]

    def wait_for_main_window(self, timeout=TIMEOUT):
        def found():
            windows = self.main_windows()
            return windows[0] if len(windows) == 1 else None
        return wait_until(found, "the main window", timeout)

    def wait_for_box(self, timeout=TIMEOUT):
        def found():
            boxes = self.boxes()
            return boxes[0] if len(boxes) == 1 else None
        return wait_until(found, "a message box titled %r" % TITLE, timeout)

    def wait_until_no_window(self, timeout=TIMEOUT):
        wait_until(lambda: not self.window_ids(), "every window titled %r to go" % TITLE, timeout)

    def wait_for_geometry(self, window_id, outer_size, outer_position, timeout=TIMEOUT):
        """Waits until the window has that outer size and place; returns the window as last seen."""
        seen = [None]

        def placed():
            seen[0] = self.window(window_id)
            return seen[0] is not None and (seen[0].outer_size, seen[0].outer_position) == (outer_size, outer_position)

        try:
            wait_until(placed, "outer size %s at %s" % (outer_size, outer_position), timeout)
        except AssertionError:
            pass
        return seen[0]

    def active_window(self):
        result = self.xdotool("getactivewindow", check=False)
        return int(result.stdout) if result.returncode == 0 and result.stdout.strip().isdigit() else None

    def stacking_order(self):
        """The managed windows from bottom to top."""
        result = self.tool(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
        return [int(part, 16) for part in re.findall(r"0x[0-9a-f]+", result.stdout)]

    def is_on_top(self, window_id):
        order = self.stacking_order()
        return bool(order) and order[-1] == window_id

    def activate(self, window_id):
        self.xdotool("windowactivate", window_id, check=False)
        wait_until(lambda: self.active_window() == window_id, "window 0x%x to become active" % window_id)

    def type_keys(self, window_id, *keys):
        """Activates a window and presses keys as the user would, so the window manager sees them too."""
        self.activate(window_id)
        self.xdotool("key", "--clearmodifiers", *keys)

    def type_text(self, window_id, text):
        """Activates a window and types a text into its focused control, character by character."""
        self.activate(window_id)
        if text:
            self.xdotool("type", "--clearmodifiers", "--delay", "5", "--", text)

    def click_at(self, x, y):
        """Clicks the first mouse button at a point of the screen."""
        # (mousemove --sync would wait for ever when the pointer is there already.)
        self.xdotool("mousemove", x, y)
        wait_until(lambda: self.xdotool("getmouselocation").stdout.startswith("x:%d y:%d " % (x, y)),
                   "the pointer to reach %d, %d" % (x, y))
        self.xdotool("click", "1")

    def park_pointer(self):
        """Moves the pointer to the screen's bottom right corner, away from every window (no hover, no tooltip)."""
        x, y = SCREEN[0] - 1, SCREEN[1] - 1
        self.xdotool("mousemove", x, y)
        wait_until(lambda: self.xdotool("getmouselocation").stdout.startswith("x:%d y:%d " % (x, y)),
                   "the pointer to reach the corner")

    def wait_for_window(self, title, timeout=TIMEOUT):
        """The one framed, visible window with exactly that title, once it is there."""
        pattern = "^%s$" % re.escape(title)

        def found():
            windows = self.windows(pattern)
            return windows[0] if len(windows) == 1 else None
        return wait_until(found, "a window titled %r" % title, timeout)

    def wait_for_no_window(self, title, timeout=TIMEOUT):
        pattern = "^%s$" % re.escape(title)
        wait_until(lambda: not self.window_ids(pattern), "the window titled %r to go" % title, timeout)

    def screenshot(self):
        """The whole screen as it is shown now."""
        result = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.environment(),
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=TIMEOUT)
        if result.returncode != 0:
            raise AssertionError("import -window root failed: %s" % result.stderr.decode("utf-8", "replace"))
        return Image.from_ppm(result.stdout)

    def settled_screenshot(self, condition=None, timeout=TIMEOUT):
        """A screenshot taken once the screen has stopped changing and `condition(image)` holds; a text
        cursor that blinks in a field may still differ by a few pixels."""
        previous = [None]

        def settled():
            image = self.screenshot()
            steady = previous[0] is not None and image.differing_pixels(previous[0]) <= CURSOR_PIXELS
            previous[0] = image
            return image if steady and (condition is None or condition(image)) else None
        return wait_until(settled, "the screen to settle", timeout)

    def click_close_box(self, window_id):
        """Clicks the close button at the right end of the window's title bar (openbox layout NLIMC)."""
        window = self.window(window_id)
        left, top = window.outer_position
        width, _height = window.outer_size
        title_bar = window.frame[2]
        x, y = left + width - 10, top + title_bar // 2
        if not (0 <= x < SCREEN[0] and 0 <= y < SCREEN[1]):
            raise AssertionError("the close box of %s is off the screen" % window)
        # (mousemove --sync would wait for ever when the pointer is there already.)
        self.xdotool("mousemove", x, y)
        wait_until(lambda: self.xdotool("getmouselocation").stdout.startswith("x:%d y:%d " % (x, y)),
                   "the pointer to reach the close box")
        self.xdotool("click", "1")

    def minimize(self, window_id):
        self.xdotool("windowminimize", window_id)
        wait_until(lambda: not getattr(self.window(window_id), "viewable", True),
                   "window 0x%x to be minimized" % window_id)

    def open_other_window(self, scene):
        """An unrelated window (xmessage) that takes the focus away from the program."""
        process = scene.track(subprocess.Popen(
            ["xmessage", "-title", "Other window", "-geometry", "+20+20", "unrelated window"],
            env=self.environment(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True))
        window_id = wait_until(lambda: (self.window_ids("^Other window$") or [None])[0], "the xmessage window")
        self.activate(window_id)
        return window_id, process


# ---------------------------------------------------------------------------------------------
# A case's folders and the program's processes.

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
            self.process = _track(subprocess.Popen(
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
            raise AssertionError("the program (pid %d) still runs after %.1f s" % (self.pid, timeout)) from None

    def signal(self, number):
        self.process.send_signal(number)

    def output(self):
        with open(self.log_path, "rb") as log:
            return log.read().decode("utf-8", "replace")

    def end(self):
        _end_process(self.process)
        if self.process in _processes:
            _processes.remove(self.process)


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
        _folders.append(self.folder)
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
            _end_tracked(process)
        _remove_folder(self.folder)
        return False

    def program_copy(self):
        copy = os.path.join(self.folder, "bin", os.path.basename(program_path()))
        if not os.path.exists(copy):
            os.mkdir(os.path.dirname(copy), 0o755)
            shutil.copy2(program_path(), copy)
            os.chmod(copy, 0o755)
        return copy

    def track(self, process):
        self.helpers.append(_track(process))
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


HEADER_COLOUR = (0, 128, 128)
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


def header_rows(client):
    """The rows of a client-area picture that are the teal column header at its left edge."""
    return [y for y in range(client.height) if client.pixel(2, y) == HEADER_COLOUR]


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


# ---------------------------------------------------------------------------------------------
# Pictures of the screen.

CURSOR_PIXELS = 40


class Image:
    """An RGB picture of the screen or of a part of it, for looking at pixels and keeping as PNG."""

    def __init__(self, width, height, pixels):
        self.width = width
        self.height = height
        self.pixels = pixels  # bytes, 3 per pixel, row after row

    @classmethod
    def from_ppm(cls, data):
        match = re.match(rb"P6\s+(?:#[^\n]*\s+)*(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not match or int(match.group(3)) != 255:
            raise AssertionError("not an 8-bit PPM picture: %r" % data[:40])
        width, height = int(match.group(1)), int(match.group(2))
        pixels = data[match.end():match.end() + width * height * 3]
        if len(pixels) != width * height * 3:
            raise AssertionError("a PPM picture of %dx%d is cut short" % (width, height))
        return cls(width, height, pixels)

    def pixel(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self.pixels[offset:offset + 3])

    def row(self, y, x=0, width=None):
        width = self.width - x if width is None else width
        offset = (y * self.width + x) * 3
        return [tuple(self.pixels[i:i + 3]) for i in range(offset, offset + width * 3, 3)]

    def column(self, x, y=0, height=None):
        height = self.height - y if height is None else height
        return [self.pixel(x, row) for row in range(y, y + height)]

    def crop(self, x, y, width, height):
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + width), min(self.height, y + height)
        rows = [self.pixels[(row * self.width + x0) * 3:(row * self.width + x1) * 3] for row in range(y0, y1)]
        return Image(x1 - x0, y1 - y0, b"".join(rows))

    def differing_pixels(self, other):
        if (self.width, self.height) != (other.width, other.height):
            return self.width * self.height
        mine, theirs = self.pixels, other.pixels
        return sum(1 for i in range(0, len(mine), 3) if mine[i:i + 3] != theirs[i:i + 3]) \
            if mine != theirs else 0

    def png(self):
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        stride = self.width * 3
        raw = b"".join(b"\x00" + self.pixels[row * stride:(row + 1) * stride] for row in range(self.height))
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)) \
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")

    def save(self, path):
        os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
        with open(path + ".new", "wb") as file:
            file.write(self.png())
        os.replace(path + ".new", path)


def screenshot_folder():
    """Where the screenshots of a run are kept (LEDORA_SCREENSHOTS); None when they are not kept."""
    return os.environ.get("LEDORA_SCREENSHOTS") or None


# ---------------------------------------------------------------------------------------------
# The program's clock and regional settings, as the tests compute the texts it writes.

class ProgramClock:
    """The local clock the program sees.

    It is the real clock, except in the hours around midnight: there the program runs under
    libfaketime three hours behind, so that "two hours ago" and the moments of a case fall on
    one calendar day. The tests read the same shifted clock through `now`. Setting
    LEDORA_E2E_SHIFT_CLOCK=1 shifts it always (to try that path at any hour).
    """

    SHIFT = datetime.timedelta(hours=-3)

    def __init__(self, shift):
        self.shift = shift

    @classmethod
    def for_now(cls):
        now = datetime.datetime.now()
        since_midnight = now - now.replace(hour=0, minute=0, second=0, microsecond=0)
        near_midnight = since_midnight < datetime.timedelta(hours=2, minutes=10) or \
            since_midnight > datetime.timedelta(hours=23, minutes=50)
        if near_midnight or os.environ.get("LEDORA_E2E_SHIFT_CLOCK") == "1":
            return cls(cls.SHIFT)
        return cls(datetime.timedelta(0))

    def now(self):
        return datetime.datetime.now() + self.shift

    def environment(self):
        if not self.shift:
            return {}
        return {
            "LD_PRELOAD": _faketime_library(),
            "FAKETIME": "%+d" % int(self.shift.total_seconds()),
            # Timers run on the monotonic clock, which stays real.
            "FAKETIME_DONT_FAKE_MONOTONIC": "1",
        }


def _faketime_library():
    libraries = glob.glob("/usr/lib/*/faketime/libfaketimeMT.so.1") or \
        glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
    if not libraries:
        raise AssertionError("libfaketime is needed to set the program's clock and is not installed")
    return libraries[0]


class FixedClock:
    """A local clock that stands still at a moment the case chooses and moves only when the case moves it.

    The program runs under libfaketime, which reads the moment from a file at every reading of the
    clock, so a case can let minutes pass at once and know the exact seconds every accrual sees.
    Timers run on the monotonic clock, which stays real: the minute tick still comes every 60 s,
    and with the clock standing still it credits nothing.
    """

    def __init__(self, folder, moment):
        self.path = os.path.join(folder, "clock")
        self.moment = None
        self.set(moment)

    def set(self, moment):
        self.moment = moment.replace(microsecond=0)
        # Written whole and put in place in one step: the program reads the file at any moment.
        partial = self.path + ".new"
        with open(partial, "w") as file:
            file.write(self.moment.strftime("%Y-%m-%d %H:%M:%S") + "\n")
        os.chmod(partial, 0o644)
        os.replace(partial, self.path)

    def advance(self, **delta):
        self.set(self.moment + datetime.timedelta(**delta))

    def now(self):
        return self.moment

    def environment(self):
        return {
            "LD_PRELOAD": _faketime_library(),
            "FAKETIME_TIMESTAMP_FILE": self.path,
            "FAKETIME_NO_CACHE": "1",
            "FAKETIME_DONT_FAKE_MONOTONIC": "1",
        }


MONTH_ABBREVIATIONS = ("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec")


@dataclasses.dataclass(frozen=True)
class Regional:
    """The regional settings of one locale, as they shape the stamp text and the hours."""
    locale: str
    date_pattern: str  # a regular expression with groups day, month, year
    time_separator: str
    decimal_separator: str
    format_date: object

    def stamp(self, moment):
        """The stamp text of a moment: the short date, then the time unless it is 00:00:00."""
        text = self.format_date(moment)
        if (moment.hour, moment.minute, moment.second) != (0, 0, 0):
            text += " " + self.time_separator.join("%02d" % part for part in
                                                   (moment.hour, moment.minute, moment.second))
        return text

    def parse_stamp(self, text):
        separator = re.escape(self.time_separator)
        match = re.fullmatch(r"%s(?: (\d\d)%s(\d\d)%s(\d\d))?" % (self.date_pattern, separator, separator), text)
        if not match:
            raise AssertionError("%r is not a stamp text under %s" % (text, self.locale))
        month = match.group("month")
        month = MONTH_ABBREVIATIONS.index(month) + 1 if month in MONTH_ABBREVIATIONS else int(month)
        year = int(match.group("year"))
        if year < 100:
            year += 2000
        hour, minute, second = (int(match.group(i) or 0) for i in (4, 5, 6))
        return datetime.datetime(year, month, int(match.group("day")), hour, minute, second)

    def hours(self, minutes):
        """The hours text the clock writes for a number of minutes: two decimals, the locale's separator."""
        return self.hours_of_seconds(minutes * 60)

    def hours_of_seconds(self, seconds):
        """The hours text of an accrual whose total is that many seconds (ten-thousandths, then hundredths)."""
        ten_thousandths = round(Fraction(seconds * 10000, 3600))
        hundredths = abs(ten_thousandths) // 100 + (1 if abs(ten_thousandths) % 100 >= 50 else 0)
        sign = "-" if ten_thousandths < 0 and hundredths else ""
        return "%s%d%s%02d" % (sign, hundredths // 100, self.decimal_separator, hundredths % 100)


REGIONAL = {
    "en_US.UTF-8": Regional("en_US.UTF-8", r"(?P<month>\d{1,2})/(?P<day>\d{1,2})/(?P<year>\d\d)", ":", ".",
                            lambda d: "%d/%d/%02d" % (d.month, d.day, d.year % 100)),
    "de_DE.UTF-8": Regional("de_DE.UTF-8", r"(?P<day>\d\d)\.(?P<month>\d\d)\.(?P<year>\d\d)", ":", ",",
                            lambda d: "%02d.%02d.%02d" % (d.day, d.month, d.year % 100)),
    "fi_FI.UTF-8": Regional("fi_FI.UTF-8", r"(?P<day>\d{1,2})\.(?P<month>\d{1,2})\.(?P<year>\d{4})", ".", ",",
                            lambda d: "%d.%d.%d" % (d.day, d.month, d.year)),
    "C.UTF-8": Regional("C.UTF-8", r"(?P<day>\d{1,2}) (?P<month>[A-Z][a-z]{2}) (?P<year>\d{4})", ":", ".",
                        lambda d: "%d %s %d" % (d.day, MONTH_ABBREVIATIONS[d.month - 1], d.year)),
}


def task_line(number, description, minutes, hours):
    """A task line: blank, number (6), blank, description (38), two blanks, minutes (4), two blanks, hours (5)."""
    return " %-6.6s %-38.38s  %4s  %5s" % (number, description, str(minutes)[-4:], hours[-5:])


def data_file(lines, index, stamp):
    """The bytes of a data file: the task lines, the index line and the stamp line, each ending in CR LF."""
    return b"".join(line.encode("utf-8") + b"\r\n" for line in list(lines) + [str(index), stamp])


def split_data_file(data):
    """The lines of a data file written by the program; fails unless every line ends in CR LF."""
    if not data.endswith(b"\r\n"):
        raise AssertionError("the data file does not end in CR LF: %r" % data)
    lines = data[:-2].split(b"\r\n")
    for line in lines:
        if b"\r" in line or b"\n" in line:
            raise AssertionError("a line end other than CR LF in the data file: %r" % data)
    return [line.decode("utf-8") for line in lines]
