# SPDX-License-Identifier: GPL-3.0-or-later
"""The desktop the program runs on: a private Xvfb server with openbox as window manager, its windows
as xwininfo and xprop see them, and the keyboard and mouse driven with xdotool.
"""

import dataclasses
import os
import re
import select
import subprocess
import tempfile
import time

from waits import POLL_INTERVAL, TIMEOUT, wait_until
from processes import (die_with_parent, end_process, end_tracked,
    remove_folder, track, tracked_folders, tracked_processes)
from screen import CURSOR_PIXELS, Image


TITLE = "Quendral Ledora"
TITLE_PATTERN = "^Quendral Ledora$"
SCREEN = (1280, 800)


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
        tracked_folders.append(self.folder)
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
            self._server = track(subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN,
                 "-nolisten", "tcp", "-ac", "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                start_new_session=True, preexec_fn=die_with_parent))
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
            self._manager = track(subprocess.Popen(
                ["openbox", "--sm-disable", "--startup", "touch %s" % ready_mark], env=environment,
                stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True,
                preexec_fn=die_with_parent))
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
        window = track(subprocess.Popen(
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
            end_process(window)
            tracked_processes.remove(window)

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
                end_tracked(process)
        remove_folder(self.folder)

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

    def move_pointer(self, x, y):
        # (mousemove --sync would wait for ever when the pointer is there already.)
        self.xdotool("mousemove", x, y)
        wait_until(lambda: self.xdotool("getmouselocation").stdout.startswith("x:%d y:%d " % (x, y)),
                   "the pointer to reach %d, %d" % (x, y))

    def click_at(self, x, y):
        """Clicks the first mouse button at a point of the screen."""
        self.move_pointer(x, y)
        self.xdotool("click", "1")

    def click_in(self, window_id, x, y):
        """Clicks the first mouse button at a point of a window's client area."""
        window = self.looked_at(window_id)
        self.click_at(window.x + x, window.y + y)

    def park_pointer(self):
        """Moves the pointer to the screen's bottom right corner, away from every window (no hover, no tooltip)."""
        self.move_pointer(SCREEN[0] - 1, SCREEN[1] - 1)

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
        window = self.looked_at(window_id)
        left, top = window.outer_position
        width, _height = window.outer_size
        title_bar = window.frame[2]
        x, y = left + width - 10, top + title_bar // 2
        if not (0 <= x < SCREEN[0] and 0 <= y < SCREEN[1]):
            raise AssertionError("the close box of %s is off the screen" % window)
        self.click_at(x, y)

    def looked_at(self, window_id):
        """The window made the active one, once two looks in a row find it at the same place and size: a user's
        eye is on the window they click into, so a click meets a window that the window manager has finished
        taking on, where it stays."""
        self.activate(window_id)
        seen = [None]

        def unmoved():
            before, seen[0] = seen[0], self.window(window_id)
            return before is not None and seen[0] is not None and (before.outer_position, before.outer_size) == (
                seen[0].outer_position, seen[0].outer_size)

        wait_until(unmoved, "window 0x%x to stay in place" % window_id)
        return seen[0]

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
