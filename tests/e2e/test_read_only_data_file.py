# SPDX-License-Identifier: GPL-3.0-or-later
"""A data file that cannot be written at the end of the run."""

import datetime
import grp
import os
import pwd
import stat
import unittest

from harness import DATA_FILE, RESCUE_FILE, DesktopTestCase, data_file, split_data_file, task_line

ONE_SECOND = datetime.timedelta(seconds=1)


def unprivileged_user():
    """The user and group to run as: nobody when the tests run as root (who may write any file), else ourselves."""
    if os.geteuid() != 0:
        return None
    return pwd.getpwnam("nobody").pw_uid, grp.getgrnam("nogroup").gr_gid


class ReadOnlyDataFileTest(DesktopTestCase):

    def test_failed_save_keeps_the_old_file_and_rescues_the_state(self):
        """A read-only lddata.txt is reported at the close, stays as it was, and the state goes to the rescue file."""
        with self.scene(user=unprivileged_user()) as scene:
            first = task_line("100", "Planning", 30, scene.hours(30))
            second = task_line("200", "Customer support", 75, scene.hours(75))
            old = data_file([first, second], 1, scene.stamp(scene.now().replace(microsecond=0)
                                                            - datetime.timedelta(hours=2)))
            scene.write_data(old, mode=0o444)

            started = scene.now()
            program, window = scene.start_to_main_window()
            if scene.user is not None:
                self.assertEqual(os.stat("/proc/%d" % program.pid).st_uid, scene.user[0], "not run as that user")
            self.desktop.click_close_box(window.id)
            box = self.desktop.wait_for_box()
            self.assertEqual(box.pid, program.pid)
            self.assertNotEqual(box.outer_size, window.outer_size)
            self.assertEqual(self.desktop.main_windows(), [], "the main window is still shown beside the error box")
            self.assertTrue(program.running(), "the program ended before the error box was closed")

            self.desktop.type_keys(box.id, "Return")
            self.assert_exit_code(program)
            ended = scene.now()
            self.assertEqual(self.desktop.windows(), [], "a window is left after the end")

            self.assertEqual(scene.read_file(), old, "the read-only data file was changed")
            self.assertEqual(stat.S_IMODE(os.stat(scene.path()).st_mode), 0o444)
            self.assertEqual(scene.work_files(), [DATA_FILE, RESCUE_FILE])
            rescued = scene.read_file(RESCUE_FILE)
            lines = split_data_file(rescued)
            stamp = scene.regional.parse_stamp(lines[-1])
            self.assertGreaterEqual(stamp, started.replace(microsecond=0) - ONE_SECOND, lines[-1])
            self.assertLessEqual(stamp, ended + ONE_SECOND, lines[-1])
            credited = task_line("200", "Customer support", 195, scene.hours(195))
            self.assertEqual(rescued, data_file([first, credited], 1, lines[-1]))


if __name__ == "__main__":
    unittest.main()
