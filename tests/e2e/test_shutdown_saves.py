# SPDX-License-Identifier: GPL-3.0-or-later
"""Ending the program saves the data file, with the time credited at the start."""

import datetime
import signal
import unittest

from harness import DATA_FILE, DesktopTestCase, data_file, split_data_file, task_line

ONE_SECOND = datetime.timedelta(seconds=1)


class ShutdownSavesTest(DesktopTestCase):

    def close(self, how, program, window):
        if how == "close box":
            self.desktop.click_close_box(window.id)
        elif how == "Alt+F4":
            self.desktop.type_keys(window.id, "alt+F4")
        else:
            program.signal(getattr(signal, how))

    def run_with_active_task(self, locale, stamp_of, how):
        """Starts on two tasks, the second active with a stamp from `stamp_of(now)`, ends the program `how`;
        returns the scene's texts: the written file's lines, the stamp given and the moments around the run."""
        with self.scene(locale) as scene:
            first = task_line("100", "Planning", 30, scene.hours(30))
            second = task_line("200", "Customer support", 75, scene.hours(75))
            given = stamp_of(scene.now()).replace(microsecond=0)
            scene.write_data(data_file([first, second], 1, scene.stamp(given)))

            started = scene.now()
            program, window = scene.start_to_main_window()
            self.close(how, program, window)
            self.assert_exit_code(program)
            ended = scene.now()
            self.assertEqual(self.desktop.windows(), [], "a window is left after the end")
            self.assertEqual(scene.work_files(), [DATA_FILE])
            written = scene.read_file()
            return scene, written, first, given, started, ended

    def assert_saved(self, scene, written, lines, started, ended):
        """The file holds exactly `lines`, index 1 and a stamp of a moment of the run, CR LF throughout."""
        read = split_data_file(written)
        self.assertEqual(len(read), len(lines) + 2, written)
        stamp = scene.regional.parse_stamp(read[-1])
        self.assertGreaterEqual(stamp, started.replace(microsecond=0) - ONE_SECOND, read[-1])
        self.assertLessEqual(stamp, ended + ONE_SECOND, read[-1])
        self.assertEqual(written, data_file(lines, 1, read[-1]))

    def test_time_since_a_stamp_of_today_is_credited_and_saved_at_the_end(self):
        """Two hours since today's stamp go to the active task, and every way of ending saves them."""
        for locale, how in [
            ("en_US.UTF-8", "close box"),
            ("en_US.UTF-8", "Alt+F4"),
            ("en_US.UTF-8", "SIGTERM"),
            ("en_US.UTF-8", "SIGHUP"),
            ("en_US.UTF-8", "SIGINT"),
            ("de_DE.UTF-8", "close box"),
            ("fi_FI.UTF-8", "Alt+F4"),
            ("C.UTF-8", "SIGTERM"),
        ]:
            with self.subTest(locale=locale, end=how):
                scene, written, first, _given, started, ended = self.run_with_active_task(
                    locale, lambda now: now - datetime.timedelta(hours=2), how)
                credited = task_line("200", "Customer support", 195, scene.hours(195))
                self.assert_saved(scene, written, [first, credited], started, ended)

    def test_a_stamp_of_an_earlier_day_credits_nothing(self):
        """A stamp of yesterday, even less than a day ago, leaves the task's time as it was."""
        def late_yesterday(now):
            return (now - datetime.timedelta(days=1)).replace(hour=23, minute=59, second=0)

        for locale, how in [
            ("en_US.UTF-8", "close box"),
            ("de_DE.UTF-8", "SIGTERM"),
            ("fi_FI.UTF-8", "SIGTERM"),
            ("C.UTF-8", "Alt+F4"),
        ]:
            with self.subTest(locale=locale, end=how):
                scene, written, first, given, started, ended = self.run_with_active_task(locale, late_yesterday, how)
                unchanged = task_line("200", "Customer support", 75, scene.hours(75))
                self.assert_saved(scene, written, [first, unchanged], started, ended)
                self.assertNotEqual(scene.regional.parse_stamp(split_data_file(written)[-1]).date(), given.date())


if __name__ == "__main__":
    unittest.main()
