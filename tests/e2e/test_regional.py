# SPDX-License-Identifier: GPL-3.0-or-later
"""The same short day of work under real regional settings; every file written is read back by the next start."""

import datetime
import os
import unittest

from harness import DesktopTestCase, MainWindow, data_file, task_line, wait_until

START = datetime.datetime(2026, 3, 10, 9, 0, 0)
EXPORT_NAME = "20260310.csv"

# What each locale makes of the moment 10 March 2026, 10:30:00 and of 105 minutes.
LOCALES = [
    ("de_DE.UTF-8", "10.03.26 10:30:00", "1,75"),
    ("fi_FI.UTF-8", "10.3.2026 10.30.00", "1,75"),
    ("en_US.UTF-8", "3/10/26 10:30:00", "1.75"),
    ("C.UTF-8", "10 Mar 2026 10:30:00", "1.75"),
]


class RegionalSettingsTest(DesktopTestCase):

    def quit(self, main, program):
        """Quits with Ctrl+Q and returns the file that the quit wrote."""
        os.remove(main.scene.path())
        main.press("ctrl+q")
        self.assert_exit_code(program)
        return main.scene.read_file()

    def restart(self, scene):
        program, window = scene.start_to_main_window()
        return program, MainWindow(scene, window)

    def test_a_short_day_of_work_in_each_locale_is_read_back_by_the_next_start(self):
        """Add, select, adjust, save and export; then restarts later that day and on the next day."""
        for locale, stamp_text, hours_text in LOCALES:
            with self.subTest(locale=locale), self.scene(locale, at=START) as scene:
                clock = scene.clock
                scene.write_data(b"-1\r\n\r\n")
                program, main = self.restart(scene)
                main.add_task("a100", "Design review")
                main.enter("b200", "Support")
                main.focus_list()
                main.press("Down", "Down")
                clock.advance(minutes=90)
                main.press("ctrl+t")
                main.enter("+15")

                self.assertEqual(scene.stamp(clock.now()), stamp_text)
                self.assertEqual(scene.hours(105), hours_text)
                idle = task_line("A100", "Design review", 0, scene.hours(0))
                worked = [idle, task_line("B200", "Support", 105, hours_text)]
                later = [idle, task_line("B200", "Support", 135, scene.hours(135))]
                saved = main.save()
                self.assertEqual(saved, data_file(worked, 1, stamp_text))

                main.press("alt+f", "e")
                dialog = self.desktop.wait_for_window("Quendral Ledora - Export to CSV")
                self.desktop.type_keys(dialog.id, "Return")
                wait_until(lambda: os.path.exists(scene.path(EXPORT_NAME)), "the export file")
                # The hours carry the locale's separator; the decimal text replaces only a period.
                self.assertEqual(scene.read_file(EXPORT_NAME), (
                    '"PROJNUM","PROJNAME","MINUTES","HOURS"\r\n'
                    '"A100","Design review","0","%s"\r\n'
                    '"B200","Support","105","%s"\r\n' % (scene.hours(0), hours_text)).encode("utf-8"))
                self.assertEqual(self.quit(main, program), saved)

                with self.subTest("a start at the same moment reads the same state back"):
                    program, main = self.restart(scene)
                    self.assertEqual(main.save(), saved)
                    self.assertEqual(self.quit(main, program), saved)

                with self.subTest("a start 30 minutes later credits them to the active task"):
                    clock.advance(minutes=30)
                    program, main = self.restart(scene)
                    self.assertEqual(main.save(), data_file(later, 1, scene.stamp(clock.now())))
                    self.quit(main, program)

                with self.subTest("a start on the next day credits nothing"):
                    clock.set(START + datetime.timedelta(days=1, hours=-1))
                    program, main = self.restart(scene)
                    self.assertEqual(main.save(), data_file(later, 1, scene.stamp(clock.now())))
                    self.quit(main, program)


if __name__ == "__main__":
    unittest.main()
