# SPDX-License-Identifier: GPL-3.0-or-later
"""A second start while a copy runs hands over to that copy and ends."""

import os
import signal
import unittest

from harness import DATA_FILE, JOURNAL_FILE, LOCK_FILE, DesktopTestCase, data_file, task_line, wait_until

HAND_OVER_TIME = 5.0


class SecondStartTest(DesktopTestCase):

    def start_second(self, scene):
        """Starts a second copy in the same folder and checks that it ends at once with exit code 0."""
        second = scene.start()
        self.assertEqual(second.wait(HAND_OVER_TIME), 0, "exit code of the second start; output:\n%s" % second.output())
        return second

    def snapshot(self, scene):
        """The working directory's files with their bytes and modification times."""
        files = {}
        for name in scene.work_files():
            status = os.stat(scene.path(name))
            files[name] = (scene.read_file(name), status.st_mtime_ns, status.st_mode)
        return files

    def test_second_start_brings_the_running_copy_to_the_front(self):
        """The running copy's main window becomes active and topmost; the second start touches no file."""
        with self.scene() as scene:
            scene.write_data(data_file([task_line("100", "Planning", 30, scene.hours(30))], 0, ""))
            first, window = scene.start_to_main_window()
            other, _ = self.desktop.open_other_window(scene)
            before = self.snapshot(scene)

            self.start_second(scene)
            wait_until(lambda: self.desktop.active_window() == window.id, "the running copy's main window to be active",
                       HAND_OVER_TIME)
            self.assertTrue(self.desktop.is_on_top(window.id), "the main window is not at the top of the stacking order")
            self.assertNotEqual(self.desktop.active_window(), other)
            self.assertEqual([found.id for found in self.desktop.main_windows()], [window.id])
            self.assertEqual(self.snapshot(scene), before, "the second start changed the working directory")
            self.assertTrue(first.running())

            first.signal(signal.SIGTERM)
            self.assert_exit_code(first)

    def test_second_start_restores_a_minimized_copy(self):
        """A minimized running copy is restored and made active by a second start."""
        with self.scene() as scene:
            scene.write_data(b"-1\r\n\r\n")
            first, window = scene.start_to_main_window()
            self.desktop.minimize(window.id)
            before = self.snapshot(scene)

            self.start_second(scene)
            wait_until(lambda: getattr(self.desktop.window(window.id), "viewable", False),
                       "the minimized main window to be restored", HAND_OVER_TIME)
            wait_until(lambda: self.desktop.active_window() == window.id, "the restored main window to be active",
                       HAND_OVER_TIME)
            self.assertEqual(self.snapshot(scene), before, "the second start changed the working directory")
            self.assertTrue(first.running())

            first.signal(signal.SIGTERM)
            self.assert_exit_code(first)

    def test_second_start_brings_the_running_copys_open_window_to_the_front(self):
        """With the About window, the options window or an information box open over the running copy's main
        window, the second start makes that window active; a signal then still ends the copy with its save."""
        for name, keys, title in (("About window", "ctrl+h", "About Quendral Ledora"),
                                  ("options window", "ctrl+alt+o", "Quendral Ledora Options"),
                                  ("information box", "ctrl+n", "Information")):
            with self.subTest(name), self.scene() as scene:
                scene.write_data(data_file([task_line("100", "Planning", 30, scene.hours(30))], -1, ""))
                first, window = scene.start_to_main_window()
                self.desktop.type_keys(window.id, keys)
                shown = self.desktop.wait_for_window(title)
                self.assertEqual(shown.pid, first.pid)
                other, _ = self.desktop.open_other_window(scene)
                before = self.snapshot(scene)

                self.start_second(scene)
                wait_until(lambda: self.desktop.active_window() == shown.id,
                           "the running copy's %s to be active" % name, HAND_OVER_TIME)
                self.assertNotEqual(self.desktop.active_window(), other)
                self.assertEqual(self.snapshot(scene), before, "the second start changed the working directory")
                self.assertTrue(first.running())

                first.signal(signal.SIGTERM)
                self.assert_exit_code(first)
                self.assertEqual(scene.read_file(), data_file([task_line("100", "Planning", 30, scene.hours(30))], -1, ""))

    def test_second_start_brings_the_start_up_error_box_to_the_front(self):
        """While the running copy still shows its start-up error box, the second start makes that box active."""
        with self.scene() as scene:
            first = scene.start()
            box = self.desktop.wait_for_box()
            self.assertEqual(box.pid, first.pid)
            other, _ = self.desktop.open_other_window(scene)

            self.start_second(scene)
            wait_until(lambda: self.desktop.active_window() == box.id, "the running copy's error box to be active",
                       HAND_OVER_TIME)
            self.assertNotEqual(self.desktop.active_window(), other)
            self.assertEqual(self.desktop.main_windows(), [], "a main window came up while the error box is open")
            self.assertEqual(scene.work_files(), [JOURNAL_FILE, LOCK_FILE],
                             "a file other than the running copy's journal and lock was written")

            # The running copy goes on as if nothing had happened.
            self.desktop.type_keys(box.id, "Return")
            self.desktop.wait_for_main_window()
            first.signal(signal.SIGTERM)
            self.assert_exit_code(first)
            self.assertEqual(scene.read_file(), b"-1\r\n\r\n")
            self.assertEqual(scene.work_files(), [DATA_FILE])


if __name__ == "__main__":
    unittest.main()
