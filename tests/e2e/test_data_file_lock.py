# SPDX-License-Identifier: GPL-3.0-or-later
"""The data file's lock as a user meets it: a copy that was killed leaves no lock that stops the next start, and
a folder that takes no new file still runs and saves, with the data file itself locked."""

import os
import signal
import unittest

from harness import (DATA_FILE, JOURNAL_FILE, LOCK_FILE, RESCUE_FILE, TITLE, DesktopTestCase, MainWindow, data_file,
                     holds_for, task_line, unprivileged_user, wait_until)


class DataFileLockTest(DesktopTestCase):

    def test_the_lock_of_a_killed_copy_is_taken_over(self):
        """A copy killed outright leaves its lock file and its journal; the next start takes the lock over without
        a word about it, restores the killed run from its journal, and saves."""
        with self.scene() as scene:
            scene.write_data(data_file([task_line("100", "Planning", 30, scene.hours(30))], 0, ""))
            killed, _window = scene.start_to_main_window()
            self.assertIn(LOCK_FILE, scene.work_files())
            killed.signal(signal.SIGKILL)
            killed.wait()
            self.desktop.wait_until_no_window()
            self.assertEqual(scene.work_files(), [DATA_FILE, JOURNAL_FILE, LOCK_FILE],
                             "the killed copy left no lock file and no journal")

            program = scene.start()
            box = self.desktop.wait_for_window("Information")
            self.box_text_contains(box, "did not end as it should", "are restored.")
            self.desktop.type_keys(box.id, "Return")
            window = self.desktop.wait_for_main_window()
            self.assertEqual(window.pid, program.pid)
            self.assertEqual(self.desktop.boxes(), [])
            MainWindow(scene, window).add_task("200", "Design review")
            program.signal(signal.SIGTERM)
            self.assert_exit_code(program)
            self.assertIn(b"Design review", scene.read_file())
            self.assertEqual(scene.work_files(), [DATA_FILE])

    def test_a_folder_that_takes_no_new_file_runs_and_saves_in_place(self):
        """Where the user may write lddata.txt but add no file beside it, the program starts without a box and the
        end of the run saves in place."""
        with self.scene(user=unprivileged_user()) as scene:
            scene.write_data(data_file([task_line("100", "Planning", 30, scene.hours(30))], 0, ""), mode=0o644)
            os.chmod(scene.work, 0o555)
            program, window = scene.start_to_main_window()
            self.assertTrue(holds_for(lambda: not self.desktop.boxes(), 0.5), "a box came up at the start")
            MainWindow(scene, window).add_task("200", "Design review")
            self.desktop.click_close_box(window.id)
            self.assert_exit_code(program)
            self.assertEqual(self.desktop.windows(), [], "a window is left after the end")
            written = scene.read_file()
            self.assertIn(b"Planning", written)
            self.assertIn(b"Design review", written)
            self.assertEqual(scene.work_files(), [DATA_FILE])

    def box_text_contains(self, box, *texts):
        """Copies an open box's text with Ctrl+C until the clipboard holds every one of `texts`."""
        def copied():
            self.desktop.type_keys(box.id, "ctrl+c")
            result = self.desktop.tool(["xclip", "-o", "-selection", "clipboard"], check=False)
            return result.stdout if result.returncode == 0 and all(text in result.stdout for text in texts) else None
        return wait_until(copied, "the box's text to name %s" % ", ".join(texts))

    def test_a_lock_that_cannot_be_made_is_told_and_the_run_goes_on_only_where_nothing_can_be_written(self):
        """A folder that takes no new file, with a read-only lddata.txt: the error box names the lock file and
        why it was not made; since no save can write lddata.txt there, the run goes on, and its end keeps the
        tasks in the rescue file at home."""
        with self.scene(user=unprivileged_user()) as scene:
            old = data_file([task_line("100", "Planning", 30, scene.hours(30))], 0, "")
            scene.write_data(old, mode=0o444)
            os.chmod(scene.work, 0o555)
            program = scene.start()
            box = self.desktop.wait_for_box()
            self.assertEqual(box.pid, program.pid)
            text = self.box_text_contains(box, "Cannot create file %s: Permission denied." % scene.path(LOCK_FILE),
                                          "Quendral Ledora runs without the lock")
            self.assertIn(TITLE, text)
            self.assertEqual(self.desktop.main_windows(), [], "the main window came before the box")
            self.desktop.type_keys(box.id, "Return")
            window = self.desktop.wait_for_main_window()
            MainWindow(scene, window).add_task("200", "Design review")
            self.desktop.click_close_box(window.id)
            failed = self.desktop.wait_for_box()
            self.box_text_contains(failed, os.path.join(scene.home, RESCUE_FILE))
            self.desktop.type_keys(failed.id, "Return")
            self.assert_exit_code(program)
            self.assertEqual(scene.read_file(), old)
            self.assertEqual(scene.work_files(), [DATA_FILE])
            with open(os.path.join(scene.home, RESCUE_FILE), "rb") as rescued:
                self.assertIn(b"Design review", rescued.read())


if __name__ == "__main__":
    unittest.main()
