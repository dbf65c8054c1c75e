# SPDX-License-Identifier: GPL-3.0-or-later
"""What a desktop offers beyond the X server, for the end-to-end cases that need it: a private D-Bus
session bus with the accessibility bus on it (at-spi-bus-launcher, with at-spi2-registryd started on
demand), read through pyatspi as a screen reader reads it; a clock that also holds the program's timers,
so that a case makes the minute tick come at once; and a system tray on the X server (Debian's trayer,
an XEmbed tray).

Everything started here is tracked by the harness and ended with the desktop or the scene.
"""

import datetime
import os
import re
import select
import subprocess
import sys
import time

from harness import (POLL_INTERVAL, TIMEOUT, FixedClock, Scene, end_tracked, track, wait_until)

ACCESSIBILITY_SERVICE = "org.a11y.Bus"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def _read_line(read_end, process, what):
    received = b""
    deadline = time.monotonic() + TIMEOUT
    while not received.endswith(b"\n"):
        if time.monotonic() >= deadline:
            raise RuntimeError("%s reported nothing within %.0f s" % (what, TIMEOUT))
        ready, _, _ = select.select([read_end], [], [], POLL_INTERVAL)
        if ready:
            chunk = os.read(read_end, 256)
            if not chunk:
                raise RuntimeError("%s ended with %s before it reported" % (what, process.poll()))
            received += chunk
    return received.decode("utf-8").strip()


class AccessibilityBus:
    """A private session bus for one desktop, with the accessibility bus launched on it.

    The test process itself becomes a client of this bus (pyatspi reads DBUS_SESSION_BUS_ADDRESS when it
    is first imported), so one test module has one bus."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.address = None
        self._bus = None
        self._launcher = None
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    def _start(self):
        read_end, write_end = os.pipe()
        environment = self.desktop.environment()
        try:
            self._bus = track(subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=%d" % write_end],
                pass_fds=(write_end,), env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, start_new_session=True))
        finally:
            os.close(write_end)
        try:
            self.address = _read_line(read_end, self._bus, "dbus-daemon")
        finally:
            os.close(read_end)
        environment = self.environment()
        self._launcher = track(subprocess.Popen(
            [BUS_LAUNCHER, "--launch-immediately"], env=environment, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True))

        def registered():
            result = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.NameHasOwner", "string:" + ACCESSIBILITY_SERVICE],
                env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                text=True, timeout=TIMEOUT)
            return "boolean true" in result.stdout
        wait_until(registered, "the accessibility bus launcher")

    def environment(self):
        environment = self.desktop.environment()
        environment["DBUS_SESSION_BUS_ADDRESS"] = self.address
        return environment

    def program_environment(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                "QT_ACCESSIBILITY": "1"}

    def close(self):
        for process in (self._launcher, self._bus):
            if process is not None:
                end_tracked(process)


def import_pyatspi(bus):
    """pyatspi, as a client of `bus`. Debian installs it for its own python3; a python3 of the same
    version elsewhere on the PATH is given that package folder."""
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.address
    os.environ["DISPLAY"] = bus.desktop.display
    try:
        import pyatspi
    except ImportError:
        sys.path.append("/usr/lib/python3/dist-packages")
        import pyatspi
    return pyatspi


class StandingClock(FixedClock):
    """A fixed clock (see FixedClock) that holds the program's timers as well: its monotonic clock stands
    with the wall clock, so no timer fires until the case moves the clock on, and moving it on by a minute
    brings the minute tick at once (and the clock tick of the second)."""

    def environment(self):
        environment = super().environment()
        del environment["FAKETIME_DONT_FAKE_MONOTONIC"]
        return environment


class ServicesScene(Scene):
    """A scene whose program also reaches the given session bus, and whose clock may hold the timers."""

    def __init__(self, desktop, bus=None, at=None, standing=False, **arguments):
        super().__init__(desktop, at=at, **arguments)
        self.bus = bus
        if standing:
            self.clock = StandingClock(self.folder, at or datetime.datetime(2026, 3, 10, 9, 0, 0))

    def program_environment(self):
        environment = super().program_environment()
        if self.bus is not None:
            environment.update(self.bus.program_environment())
        return environment

    def let_time_pass(self, condition, what, step=1, timeout=TIMEOUT):
        """Moves a standing clock on a second at a time until `condition()` holds (the program's timers
        run only as the clock moves); returns what the condition returned."""
        def after_a_step():
            result = condition()
            if not result:
                self.clock.advance(seconds=step)
                time.sleep(0.05)
            return result

        return wait_until(after_a_step, what, timeout)


# ---------------------------------------------------------------------------------------------
# Reading the accessibility tree.

class Reader:
    """A screen reader's view of one run of the program: its application on the accessibility bus."""

    def __init__(self, pyatspi, program, timeout=TIMEOUT):
        self.pyatspi = pyatspi
        self.program = program
        self.events = []
        self.application = wait_until(self._find_application, "the program on the accessibility bus", timeout)

    def _find_application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            try:
                if application is not None and application.get_process_id() == self.program.pid \
                        and application.childCount > 0:
                    return application
            except Exception:
                continue
        return None

    def windows(self):
        # The client's cache of the application's windows is not told of every short-lived one
        # (a tooltip), so it is read afresh.
        self.application.clear_cache()
        return [window for window in self.application if window is not None]

    def window(self, name):
        return wait_until(lambda: next((window for window in self.windows() if window.name == name), None),
                          "a window named %r on the accessibility bus" % name)

    def find_all(self, root, role=None, name=None, showing=None):
        found = []

        def visit(node, depth):
            if node is None or depth > 20:
                return
            if (role is None or node.getRoleName() == role) and (name is None or node.name == name) and \
                    (showing is None or self.is_showing(node) == showing):
                found.append(node)
            for child in node:
                visit(child, depth + 1)
        visit(root, 0)
        return found

    def find(self, root, role, name, showing=None):
        """The one object of that role and name below `root`, once there is exactly one."""
        def one():
            found = self.find_all(root, role, name, showing)
            return found[0] if len(found) == 1 else None
        return wait_until(one, "one %s named %r" % (role, name))

    def is_showing(self, node):
        return node.getState().contains(self.pyatspi.STATE_SHOWING)

    def text(self, node):
        text = node.queryText()
        return text.getText(0, -1)

    def press(self, node, action="Press"):
        actions = node.queryAction()
        names = [actions.getName(index) for index in range(actions.nActions)]
        if action not in names:
            raise AssertionError("%s %r offers %s, not %r" % (node.getRoleName(), node.name, names, action))
        actions.doAction(names.index(action))

    # --- events -------------------------------------------------------------------------------

    def listen(self, *kinds):
        self.pyatspi.Registry.registerEventListener(self._record, *kinds)

    def _record(self, event):
        try:
            source = event.source.name
        except Exception:
            source = None
        self.events.append((event.type, source, event.any_data))

    def pump(self):
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def wait_for_event(self, matches, what, timeout=TIMEOUT):
        def seen():
            self.pump()
            return next((event for event in self.events if matches(event)), None)
        return wait_until(seen, what, timeout)


# ---------------------------------------------------------------------------------------------
# A system tray on the X server.

class Tray:
    """Debian's trayer, an XEmbed system tray, on the desktop's X server."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.process = track(subprocess.Popen(
            ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "200",
             "--heighttype", "pixel", "--height", "24", "--SetDockType", "true", "--expand", "false"],
            env=desktop.environment(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True))
        try:
            wait_until(self.has_manager, "trayer to take the system tray")
        except BaseException:
            self.close()
            raise

    def manager(self):
        """The window that owns the tray selection, or None."""
        script = ("import ctypes, sys\n"
                  "x = ctypes.CDLL('libX11.so.6'); x.XOpenDisplay.restype = ctypes.c_void_p\n"
                  "d = x.XOpenDisplay(None)\n"
                  "x.XInternAtom.restype = ctypes.c_ulong\n"
                  "x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]\n"
                  "x.XGetSelectionOwner.restype = ctypes.c_ulong\n"
                  "x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]\n"
                  "print(x.XGetSelectionOwner(d, x.XInternAtom(d, b'_NET_SYSTEM_TRAY_S0', 0)))\n")
        result = subprocess.run([sys.executable, "-c", script], env=self.desktop.environment(),
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                text=True, timeout=TIMEOUT)
        owner = int(result.stdout.strip() or 0) if result.returncode == 0 else 0
        return owner or None

    def has_manager(self):
        if self.process.poll() is not None:
            raise RuntimeError("trayer ended with %d" % self.process.returncode)
        return self.manager() is not None

    def icons(self, window_class="ledora"):
        """The windows of that class docked in the tray, each as (id, x, y, width, height) on the screen: the
        windows whose parent trayer made (X gives each client's windows numbers from a range of its own)."""
        trayer = [int(window, 0) for window in
                  self.desktop.xdotool("search", "--class", "trayer", check=False).stdout.split()]
        ranges = {window & ~0x1FFFFF for window in trayer}
        docked = []
        for window in self.desktop.xdotool("search", "--class", window_class, check=False).stdout.split():
            info = self.desktop.tool(["xwininfo", "-children", "-id", window], check=False).stdout
            parent = re.search(r"Parent window id: (0x[0-9a-f]+)", info)
            if not parent or int(parent.group(1), 16) & ~0x1FFFFF not in ranges:
                continue
            geometry = self.desktop.tool(["xwininfo", "-id", window], check=False).stdout
            numbers = [int(re.search(r"%s:\s+(-?\d+)" % label, geometry).group(1)) for label in
                       ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
            if "IsViewable" in geometry:
                docked.append((int(window, 0),) + tuple(numbers))
        return docked

    def close(self):
        end_tracked(self.process)
