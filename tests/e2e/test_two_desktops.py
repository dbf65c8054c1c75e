# SPDX-License-Identifier: GPL-3.0-or-later
"""One working folder, two desktops (a second login, a remote session): only one copy works on lddata.txt;
the other tells who holds it and ends without touching anything."""

import os
import signal
import socket
import unittest

from harness import (DATA_FILE, Desktop, DesktopTestCase, MainWindow, Program, Scene, data_file,
                     holds_for, task_line, wait_until)

INFORMATION = "^Information$"
ROUNDS = 4


class Elsewhere:
    """A scene's working folder as a session on another desktop meets it: that desktop's display, a runtime
    folder and home of its own; everything else is the scene's, its processes included."""

    def __init__(self, scene, desktop, name="elsewhere"):
        self._scene = scene
        self.desktop = desktop
        self.runtime = os.path.join(scene.folder, "runtime-" + name)
        self.home = os.path.join(scene.folder, "home-" + name)
        for folder in (self.runtime, self.home):
            os.mkdir(folder, 0o700)

    def __getattr__(self, name):
        return getattr(self._scene, name)

    def program_environment(self):
        environment = self._scene.program_environment()
        environment.update({
            "DISPLAY": self.desktop.display,
            "XDG_RUNTIME_DIR": self.runtime,
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
        })
        return environment

    def start(self):
        return Program(self)

    def save_and_read(self, window_id):
        return Scene.save_and_read(self, window_id)


class TwoDesktopsTest(DesktopTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.other = Desktop()
        cls.addClassCleanup(cls.other.close)

    def setUp(self):
        self.other.wait_until_no_window()

    def snapshot(self, scene, *folders):
        """Every file below the working folder and the given ones, with its bytes and modification time."""
        files = {}
        for top in (scene.work,) + folders:
            for folder, _subfolders, names in os.walk(top):
                for name in names:
                    path = os.path.join(folder, name)
                    with open(path, "rb") as file:
                        files[path] = (file.read(), os.stat(path).st_mtime_ns)
        return files

    def held_box(self, desktop, program):
        """The box of a copy that found the file held, once it shows; it belongs to that copy."""
        box = wait_until(lambda: (desktop.windows(INFORMATION) or [None])[0], "the box of the copy that ends")
        self.assertEqual(box.pid, program.pid)
        return box

    def box_text(self, desktop, box, *texts):
        """Copies the box's text with Ctrl+C until the clipboard holds every one of `texts`."""
        def copied():
            desktop.type_keys(box.id, "ctrl+c")
            result = desktop.tool(["xclip", "-o", "-selection", "clipboard"], check=False)
            return result.stdout if result.returncode == 0 and all(text in result.stdout for text in texts) else None
        return wait_until(copied, "the box's text to name %s" % ", ".join(texts))

    def test_a_start_on_another_desktop_names_the_holder_and_changes_nothing(self):
        """While a copy runs on one desktop, a start in the same folder on another desktop shows which host,
        desktop and process hold lddata.txt, ends with exit code 0 and writes nothing; every task added in the
        running copy, before and after, is in the file at its end."""
        with self.scene() as scene:
            scene.write_data(data_file([task_line("100", "Planning", 30, scene.hours(30))], 0, ""))
            first, window = scene.start_to_main_window()
            main = MainWindow(scene, window)
            main.add_task("200", "Design review")
            self.assertIn(b"Design review", main.save())

            elsewhere = Elsewhere(scene, self.other)
            before = self.snapshot(scene, elsewhere.home)
            second = elsewhere.start()
            box = self.held_box(self.other, second)
            text = self.box_text(self.other, box, "lddata.txt is in use by Quendral Ledora on host %s, desktop %s, "
                                 "process %d." % (socket.gethostname(), self.desktop.display, first.pid))
            self.assertIn("this one ends without reading or changing anything", text)
            self.assertEqual(self.other.main_windows(), [], "a main window came up on the other desktop")
            self.assertEqual(self.snapshot(scene, elsewhere.home), before, "the start elsewhere changed a file")
            self.other.type_keys(box.id, "Return")
            self.assert_exit_code(second)
            self.assertEqual(self.snapshot(scene, elsewhere.home), before, "the start elsewhere changed a file")
            self.assertEqual(self.other.windows(), [])

            main.add_task("300", "Customer call")
            self.desktop.click_close_box(window.id)
            self.assert_exit_code(first)
            written = scene.read_file()
            for description in (b"Planning", b"Design review", b"Customer call"):
                self.assertIn(description, written)
            self.assertEqual(scene.work_files(), [DATA_FILE])

    def test_both_ended_at_the_same_moment_lose_nothing(self):
        """Copies started together on the two desktops: one runs, the other shows its box; both ended at the
        same moment, as at the end of a session, leave the running copy's tasks in lddata.txt and no other file."""
        for number in range(1, ROUNDS + 1):
            with self.subTest(round=number), self.scene() as scene:
                scene.write_data(data_file([task_line("100", "Planning", 30, scene.hours(30))], 0, ""))
                elsewhere = Elsewhere(scene, self.other)
                copies = {self.desktop: scene.start(), self.other: elsewhere.start()}

                def settled():
                    mains = [(desktop, desktop.main_windows()) for desktop in copies]
                    boxes = [(desktop, desktop.windows(INFORMATION)) for desktop in copies]
                    running = [desktop for desktop, windows in mains if len(windows) == 1]
                    held = [desktop for desktop, windows in boxes if len(windows) == 1]
                    if len(running) == 1 and len(held) == 1 and running != held:
                        return running[0], held[0]
                    return None
                runs_on, held_on = wait_until(settled, "one copy's main window and the other's box")
                self.assertTrue(holds_for(lambda: settled() == (runs_on, held_on), 0.3),
                                "the two copies did not stay as they were")
                running, ending = copies[runs_on], copies[held_on]
                ending_home = scene.home if held_on is self.desktop else elsewhere.home
                before = self.snapshot(scene, ending_home)

                main = MainWindow(scene if runs_on is self.desktop else elsewhere, runs_on.main_windows()[0])
                main.add_task("200", "Design review %d" % number)
                wait_until(lambda: b"Design review %d" % number in main.save(), "the added task saved")
                main.add_task("300", "Customer call %d" % number)

                for copy in (running, ending):
                    copy.signal(signal.SIGTERM)
                for copy in (running, ending):
                    self.assert_exit_code(copy)
                written = scene.read_file()
                for description in (b"Planning", b"Design review %d" % number, b"Customer call %d" % number):
                    self.assertIn(description, written)
                self.assertEqual(scene.work_files(), [DATA_FILE])
                self.assertEqual({path: content for path, content in self.snapshot(scene, ending_home).items()
                                  if path.startswith(ending_home)},
                                 {path: content for path, content in before.items() if path.startswith(ending_home)},
                                 "the copy that ended wrote a file at its home")


if __name__ == "__main__":
    unittest.main()
