# SPDX-License-Identifier: GPL-3.0-or-later
"""The Debian package: built with CPack, unpacked into a scratch root with `dpkg -x`, started once.

Runs on a private X server with a window manager (tests/tools/with-x-server --openbox), which
sets DISPLAY. The installed launcher is started in a fresh home, the way the desktop entry starts
it; the first start shows the box about the missing data file, then the main window; SIGTERM
ends the program, which saves its data file in the launcher's folder and exits with 0.
"""

import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from installed_tree import DATA_FOLDER_NAME, InstalledTreeChecks, WORKING_DIRECTORY_DOCUMENTS, setting

# The polling wait of the end-to-end harness, the one home of it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "e2e"))
from waits import wait_until  # noqa: E402

TITLE_PATTERN = "^Quendral Ledora$"
TIMEOUT = 20.0

# The packages the program needs at run time; dpkg-shlibdeps finds the libraries, the rest is named by hand.
REQUIRED_DEPENDENCIES = ("libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6svg6",
                         "libx11-6", "fonts-dejavu-core", "fonts-dejavu-extra",
                         "libqt6network6", "qt6-wayland")


def run(arguments, **options):
    return subprocess.run(arguments, check=True, stdout=subprocess.PIPE, text=True, **options).stdout


class DebianPackageTest(InstalledTreeChecks, unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="ledora package ")
        output = os.path.join(cls.scratch, "out")
        build = setting("LEDORA_BUILD_DIR")
        run([setting("LEDORA_CPACK"), "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
             "-B", output], cwd=build)
        packages = glob.glob(os.path.join(output, "*.deb"))
        if len(packages) != 1:
            raise AssertionError("CPack made %d packages, not one: %s" % (len(packages), packages))
        cls.package = packages[0]
        cls.root = os.path.join(cls.scratch, "root")
        run(["dpkg", "-x", cls.package, cls.root])
        cls.prefix_root = os.path.join(cls.root, "usr")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def test_package_holds_nothing_outside_usr(self):
        self.assertEqual(sorted(os.listdir(self.root)), ["usr"])

    def field(self, name):
        return run(["dpkg-deb", "--field", self.package, name]).strip()

    def test_control_fields(self):
        architecture = run(["dpkg", "--print-architecture"]).strip()
        self.assertEqual(os.path.basename(self.package), "quendral-ledora_0.5_%s.deb" % architecture)
        for name, expected in [("Package", "quendral-ledora"), ("Version", "0.5"), ("Architecture", architecture),
                               ("Section", "utils"), ("Maintainer", "Quendral <support@quendral.example>"),
                               ("Homepage", "https://quendral.example/ledora")]:
            with self.subTest(field=name):
                self.assertEqual(self.field(name), expected)

    def test_depends_names_what_the_program_needs_at_run_time(self):
        depends = self.field("Depends")
        names = [re.match(r"\s*([a-z0-9.+-]+)", item).group(1) for item in depends.split(",")]
        for package in REQUIRED_DEPENDENCIES:
            with self.subTest(package=package):
                self.assertIn(package, names, depends)
        self.assertEqual(len(names), len(set(names)), "a package named twice: " + depends)

    def test_installed_program_starts_and_saves_on_sigterm(self):
        home = os.path.join(self.scratch, "home of user")
        runtime = os.path.join(self.scratch, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": setting("DISPLAY"),
                       "HOME": home, "XDG_RUNTIME_DIR": runtime, "LANG": "C.UTF-8"}
        folder = os.path.join(home, ".local/share", DATA_FOLDER_NAME)

        program = subprocess.Popen([os.path.join(self.prefix_root, "bin/quendral-ledora")], env=environment,
                                   cwd=self.scratch, stdin=subprocess.DEVNULL, start_new_session=True)
        try:
            # The first start has no data file: a box says so before the main window shows.
            box = wait_until(lambda: self.own_window(program.pid, box=True), "the box about the missing data file",
                             TIMEOUT)
            self.assertIsNone(self.own_window(program.pid, box=False), "the main window shows beside the box")
            self.assertEqual(os.path.realpath(os.readlink("/proc/%d/cwd" % program.pid)), os.path.realpath(folder))

            self.dismiss(box, program.pid)
            wait_until(lambda: self.own_window(program.pid, box=False), "the main window", TIMEOUT)
            self.assertFalse(os.path.exists(os.path.join(folder, "lddata.txt")), "the data file was written early")

            program.send_signal(signal.SIGTERM)
            self.assertEqual(program.wait(timeout=TIMEOUT), 0)
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()

        self.assertTrue(os.path.isfile(os.path.join(folder, "lddata.txt")), "no data file after SIGTERM")
        for name in WORKING_DIRECTORY_DOCUMENTS:
            with self.subTest(document=name):
                self.assertEqual(os.path.realpath(os.path.join(folder, name)),
                                 os.path.realpath(os.path.join(self.prefix_root, "share", DATA_FOLDER_NAME, name)))

    # --- windows ---------------------------------------------------------------------------

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool"] + [str(argument) for argument in arguments],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=TIMEOUT)

    def own_window(self, pid, box):
        """A visible window titled "Quendral Ledora" of that process: a box (owned or a dialog) or not."""
        found = self.xdotool("search", "--onlyvisible", "--name", TITLE_PATTERN)
        for window in found.stdout.split():
            properties = subprocess.run(["xprop", "-id", window, "_NET_WM_PID", "WM_TRANSIENT_FOR",
                                         "_NET_WM_WINDOW_TYPE"], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, timeout=TIMEOUT).stdout
            match = re.search(r"^_NET_WM_PID\(CARDINAL\) = (\d+)$", properties, re.MULTILINE)
            if not match or int(match.group(1)) != pid:
                continue
            is_box = "window id #" in properties or "_NET_WM_WINDOW_TYPE_DIALOG" in properties
            if is_box == box:
                return window
        return None

    def dismiss(self, box, pid):
        """Presses Return in the box until it goes; the first key on a fresh server can be lost."""
        deadline = time.monotonic() + TIMEOUT
        while self.own_window(pid, box=True) == box:
            if time.monotonic() >= deadline:
                raise AssertionError("the box does not close on Return")
            self.xdotool("windowactivate", "--sync", box)
            self.xdotool("key", "--clearmodifiers", "Return")
            time.sleep(0.5)


if __name__ == "__main__":
    unittest.main()
