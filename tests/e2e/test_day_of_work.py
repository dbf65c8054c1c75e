# SPDX-License-Identifier: GPL-3.0-or-later
"""A day of work done with the keyboard alone, checked through the data file the program writes."""

import datetime
import os
import unittest

from harness import DATA_FILE, DesktopTestCase, MainWindow, data_file, header_rows, task_line

START = datetime.datetime(2026, 3, 10, 9, 0, 0)

# Adjustment texts typed for a task at 20 minutes, with the minutes each leaves (the clock stands still).
ADJUSTMENTS = [
    ("+15", 35),
    ("-25", -5),
    ("45", 45),
    (" +5", 5),
    (" -5", -5),
    ("$1F", 31),
    ("0x1f", 31),
    ("+5 ", 20),
    ("12a", 20),
    ("+", 20),
]


class DayOfWorkTest(DesktopTestCase):

    def assert_file(self, written, lines, index, stamp):
        self.assertEqual(written, data_file(lines, index, stamp))

    def assert_saved_soon(self, main, lines, index, stamp):
        """For a command run by a button's access key, which clicks the button a moment after the key."""
        expected = data_file(lines, index, stamp)
        self.assertEqual(main.save_until(expected), expected)

    def band_container(self, main):
        """The band container of a settled screenshot: everything of the client area above the header."""
        self.desktop.park_pointer()
        client = main.client_image(self.desktop.settled_screenshot(
            condition=lambda image: header_rows(main.client_image(image))))
        header = header_rows(client)
        self.assertTrue(header, "no teal header line in the main window")
        return client.crop(0, 0, client.width, header[0])

    def test_a_day_of_work_with_the_keyboard_alone(self):
        """Add, select, adjust, rename, delete, reset all, reload, stop, save and quit, all from the keyboard."""
        with self.scene(at=START) as scene:
            scene.write_data(b"-1\r\n\r\n")
            program, window = scene.start_to_main_window()
            main = MainWindow(scene, window)
            empty_band = self.band_container(main)

            self.add_three_tasks(main)
            self.select_the_second_task(scene, main)
            self.adjust_the_active_task(scene, main)
            renamed_at = self.rename_it_to_a_number_that_sorts_last(scene, main)
            self.delete_the_active_task(scene, main, program, renamed_at)
            self.give_the_held_time_to_the_next_task(scene, main)
            self.reset_all_with_the_third_task_active(scene, main, empty_band)
            reloaded = self.reload_what_was_saved(scene, main)
            self.stop_the_clock_from_a_field(main, reloaded)
            self.quit_from_a_field(scene, main, program, reloaded)

    # The steps of the day, in their order: each starts where the one before it left the program.

    def add_three_tasks(self, main):
        with self.subTest("add three tasks; the panel stays open with empty fields"):
            main.add_task("a100", "Design review")
            main.enter("c300", "Testing", "b200", "Support")
            main.enter("", "")  # an empty number adds nothing
            self.assert_file(main.save(), [
                task_line("A100", "Design review", 0, "0.00"),
                task_line("B200", "Support", 0, "0.00"),
                task_line("C300", "Testing", 0, "0.00"),
            ], -1, "")

    def select_the_second_task(self, scene, main):
        with self.subTest("select the second task with the arrow keys"):
            main.focus_list()
            main.press("Down")
            main.press("Down")
            self.assert_file(main.save(), [
                task_line("A100", "Design review", 0, scene.hours(0)),
                task_line("B200", "Support", 0, scene.hours(0)),
                task_line("C300", "Testing", 0, "0.00"),
            ], 1, scene.stamp(START))

    def adjust_the_active_task(self, scene, main):
        clock, stamp = scene.clock, scene.stamp
        main.press("ctrl+t")
        for text, minutes in ADJUSTMENTS:
            with self.subTest("adjust a task at 20 minutes by %r" % text):
                main.enter("20", text)
                self.assert_file(main.save(), [
                    task_line("A100", "Design review", 0, scene.hours(0)),
                    task_line("B200", "Support", minutes, scene.hours(minutes)),
                    task_line("C300", "Testing", 0, "0.00"),
                ], 1, stamp(START))
        with self.subTest("an invalid adjustment empties the field"):
            main.enter("7")
            self.assert_file(main.save(), [
                task_line("A100", "Design review", 0, scene.hours(0)),
                task_line("B200", "Support", 7, scene.hours(7)),
                task_line("C300", "Testing", 0, "0.00"),
            ], 1, stamp(START))

        with self.subTest("an adjustment credits the seconds since the last accrual"):
            clock.advance(seconds=45)
            main.enter("+10")
            # 17 minutes and 45 seconds: the minutes round up, the hours come from the exact seconds.
            self.assert_file(main.save(), [
                task_line("A100", "Design review", 0, scene.hours(0)),
                task_line("B200", "Support", 18, scene.hours_of_seconds(17 * 60 + 45)),
                task_line("C300", "Testing", 0, "0.00"),
            ], 1, stamp(clock.now()))

    def rename_it_to_a_number_that_sorts_last(self, scene, main):
        """Returns the moment of the rename's accrual."""
        clock, stamp = scene.clock, scene.stamp
        with self.subTest("rename to a number that sorts last: in place and active until the save"):
            main.press("ctrl+n")
            clock.advance(seconds=120)
            main.replace_field("z900")
            main.press("Return")
            main.replace_field("Support desk")
            main.press("Return")
            renamed = task_line("Z900", "Support desk", 20, scene.hours(20))
            self.assert_file(main.save(), [
                task_line("A100", "Design review", 0, scene.hours(0)),
                renamed,
                task_line("C300", "Testing", 0, "0.00"),
            ], 1, stamp(clock.now()))
            self.assert_file(main.save(), [
                task_line("A100", "Design review", 0, scene.hours(0)),
                task_line("C300", "Testing", 0, "0.00"),
                renamed,
            ], 2, stamp(clock.now()))
        return clock.now()

    def delete_the_active_task(self, scene, main, program, renamed_at):
        with self.subTest("delete the active task: the clock is held"):
            main.press("ctrl+d")
            main.press("alt+d")
            self.assert_saved_soon(main, [
                task_line("A100", "Design review", 0, scene.hours(0)),
                task_line("C300", "Testing", 0, "0.00"),
            ], -1, scene.stamp(renamed_at))
        with self.subTest("a second delete finds no active task"):
            main.press("alt+d")
            box = self.desktop.wait_for_window("Information")
            self.assertEqual(box.pid, program.pid)
            self.desktop.type_keys(box.id, "Return")
            self.desktop.wait_for_no_window("Information")

    def give_the_held_time_to_the_next_task(self, scene, main):
        with self.subTest("the next task selected gets the held time"):
            scene.clock.advance(minutes=5)
            main.focus_list()
            main.press("Down")
            self.assert_file(main.save(), [
                task_line("A100", "Design review", 5, scene.hours(5)),
                task_line("C300", "Testing", 0, "0.00"),
            ], 0, scene.stamp(scene.clock.now()))

    def reset_all_with_the_third_task_active(self, scene, main, empty_band):
        with self.subTest("reset all with the third task active"):
            main.add_task("e500", "Review")
            main.focus_list()
            main.press("Down")
            main.press("Down")
            main.press("ctrl+t")
            main.enter("12")
            scene.clock.advance(minutes=1)
            main.press("ctrl+r")
            main.press("alt+r")
            reset_at = scene.clock.now()
            self.assert_saved_soon(main, [
                task_line("A100", "Design review", 0, "0.00"),
                task_line("C300", "Testing", 0, "0.00"),
                task_line("E500", "Review", 0, scene.hours(0)),
            ], 2, scene.stamp(reset_at))
            self.assertEqual(self.band_container(main).differing_pixels(empty_band), 0,
                             "a command panel is still shown after the reset")

    def reload_what_was_saved(self, scene, main):
        """Returns the task lines as reloaded."""
        reloaded = [
            task_line("A100", "Design review", 0, "0.00"),
            task_line("C300", "Testing", 0, "0.00"),
            task_line("E500", "Review", 3, scene.hours(3)),
        ]
        with self.subTest("reload drops what was not saved and credits the time since the file's stamp"):
            scene.clock.advance(minutes=3)
            main.add_task("f600", "Not saved")
            main.press("ctrl+o")
            self.assert_file(main.save(), reloaded, 2, scene.stamp(scene.clock.now()))
        return reloaded

    def stop_the_clock_from_a_field(self, main, reloaded):
        with self.subTest("stop the clock from a field"):
            main.press("ctrl+a")
            main.press("ctrl+e")
            self.assert_file(main.save(), reloaded, -1, "")

    def quit_from_a_field(self, scene, main, program, reloaded):
        with self.subTest("quit from a field saves"):
            main.focus_list()
            main.press("Down")
            main.press("ctrl+a")
            main.type("x")
            os.remove(scene.path())  # the quit must write a file of its own
            main.press("ctrl+q")
            self.assert_exit_code(program)
            self.assert_file(scene.read_file(), [
                task_line("A100", "Design review", 0, scene.hours(0)),
                reloaded[1],
                reloaded[2],
            ], 0, scene.stamp(scene.clock.now()))
            self.assertEqual(scene.work_files(), [DATA_FILE])

    def test_every_shortcut_works_from_a_panel_field(self):
        """With the focus in a command panel's field, each shortcut runs its command, not the field's own key."""
        with self.scene(at=START) as scene:
            stamp = scene.stamp(START)
            scene.write_data(data_file([
                task_line("A100", "Design review", 10, scene.hours(10)),
                task_line("B200", "Support", 20, scene.hours(20)),
            ], 0, stamp))
            program, window = scene.start_to_main_window()
            main = MainWindow(scene, window)
            support = task_line("B200", "Support", 20, scene.hours(20))

            with self.subTest("Ctrl+A in the add panel's field keeps its text and the panel"):
                main.press("ctrl+a")
                main.type("q1")
                main.press("ctrl+a")
                main.type("23")
                main.press("Return")
                main.enter("Kept")
            kept = task_line("Q123", "Kept", 0, "0.00")

            with self.subTest("Ctrl+T"):
                main.type("zz")
                main.press("ctrl+t")
                main.enter("+5")
            with self.subTest("Ctrl+S"):
                self.assert_file(main.save(), [task_line("A100", "Design review", 15, scene.hours(15)), support, kept],
                                 0, stamp)

            with self.subTest("Ctrl+N"):
                main.type("9")
                main.press("ctrl+n")
                main.replace_field("a101")
                main.press("Return")
                main.press("Return")
                self.assert_file(main.save(), [task_line("A101", "Design review", 15, scene.hours(15)), support, kept],
                                 0, stamp)

            with self.subTest("Ctrl+R"):
                main.press("ctrl+r")
                main.press("alt+r")
                self.assert_saved_soon(main, [task_line("A101", "Design review", 0, scene.hours(0)),
                                               task_line("B200", "Support", 0, "0.00"),
                                               task_line("Q123", "Kept", 0, "0.00")], 0, stamp)

            with self.subTest("Ctrl+D"):
                main.press("ctrl+a")
                main.type("w")
                main.press("ctrl+d")
                main.press("alt+d")
                saved = [task_line("B200", "Support", 0, "0.00"), task_line("Q123", "Kept", 0, "0.00")]
                self.assert_saved_soon(main, saved, -1, stamp)

            with self.subTest("Ctrl+O"):
                main.add_task("u1", "Not saved")
                main.press("ctrl+o")
                self.assert_file(main.save(), saved, -1, stamp)

            with self.subTest("Ctrl+E"):
                main.focus_list()
                main.press("Down")
                main.press("ctrl+a")
                main.type("v")
                main.press("ctrl+e")
                self.assert_file(main.save(), [task_line("B200", "Support", 0, scene.hours(0)), saved[1]], -1, "")

            for keys, title in [("ctrl+h", "About Quendral Ledora"), ("ctrl+alt+o", "Quendral Ledora Options"),
                                ("F1", "Information")]:
                with self.subTest(keys):
                    main.press("ctrl+a")
                    main.type("t")
                    main.press(keys)
                    shown = self.desktop.wait_for_window(title)
                    self.assertEqual(shown.pid, program.pid)
                    self.desktop.click_close_box(shown.id)
                    self.desktop.wait_for_no_window(title)

            with self.subTest("Ctrl+Q"):
                main.press("ctrl+a")
                main.type("z")
                main.press("ctrl+q")
                self.assert_exit_code(program)
                self.assert_file(scene.read_file(), [task_line("B200", "Support", 0, scene.hours(0)), saved[1]], -1, "")


if __name__ == "__main__":
    unittest.main()
