# SPDX-License-Identifier: GPL-3.0-or-later
"""The first start in a folder without a data file."""

import unittest

from harness import DATA_FILE, JOURNAL_FILE, LOCK_FILE, MAIN_WINDOW_OUTER_SIZE, SCREEN, DesktopTestCase


class FirstStartTest(DesktopTestCase):

    def test_missing_data_file_is_reported_before_the_main_window_and_created_at_the_close(self):
        """Without lddata.txt an error box comes first, then the main window; the close writes an empty file."""
        with self.scene() as scene:
            program = scene.start()
            box = self.desktop.wait_for_box()
            self.assertEqual(box.pid, program.pid)
            self.assertEqual(self.desktop.main_windows(), [], "a main window is shown beside the error box")
            self.assertNotIn(MAIN_WINDOW_OUTER_SIZE, [window.outer_size for window in self.desktop.windows()],
                             "a window of the main window's size is shown beside the error box")
            self.assertNotIn(DATA_FILE, scene.work_files())

            self.desktop.type_keys(box.id, "Return")
            window = self.desktop.wait_for_main_window()
            self.assertEqual(window.pid, program.pid)
            self.assertEqual(self.desktop.boxes(), [], "the error box is still shown")
            self.assertEqual(window.wm_class, ("ledora", "ledora"))
            # The program may still be fitting its size to the frame just after the window manager framed it.
            width, height = MAIN_WINDOW_OUTER_SIZE
            centred = ((SCREEN[0] - width) // 2, (SCREEN[1] - height) // 2)
            placed = self.desktop.wait_for_geometry(window.id, MAIN_WINDOW_OUTER_SIZE, centred, timeout=3)
            with self.subTest("outer size and place of the main window"):
                self.assertEqual(placed.outer_size, MAIN_WINDOW_OUTER_SIZE)
                self.assertEqual(placed.outer_position, centred)
            self.assertTrue(program.running())
            self.assertEqual(scene.work_files(), [JOURNAL_FILE, LOCK_FILE],
                             "a file other than the journal and the lock was written before the close")

            self.desktop.click_close_box(window.id)
            self.assert_exit_code(program)
            self.assertEqual(scene.read_file(), b"-1\r\n\r\n")
            self.assertEqual(scene.work_files(), [DATA_FILE])


if __name__ == "__main__":
    unittest.main()
