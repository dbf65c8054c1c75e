# SPDX-License-Identifier: GPL-3.0-or-later
"""What a user pastes into the fields, and what a hand-edited data file may hold; where the information
box stands."""

import datetime
import os
import subprocess
import unittest

from harness import SCREEN, DesktopTestCase, MainWindow, data_file, task_line, wait_until

START = datetime.datetime(2026, 3, 10, 9, 0, 0)
OPTIONS = "Quendral Ledora Options"
INFORMATION = "Information"


class PastedAndHandWrittenTest(DesktopTestCase):

    def hold_clipboard(self, scene, text):
        """Makes the text the clipboard's content, served by xclip until another owner takes it."""
        process = scene.track(subprocess.Popen(
            ["xclip", "-quiet", "-selection", "clipboard", "-i"], env=self.desktop.environment(),
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        process.stdin.write(text.encode("utf-8"))
        process.stdin.close()

        def held():
            result = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.desktop.environment(),
                                    stdin=subprocess.DEVNULL, capture_output=True, timeout=5)
            return result.returncode == 0 and result.stdout == text.encode("utf-8")
        wait_until(held, "the clipboard to hold %r" % text)

    def paste(self, scene, window_id, text):
        """Pastes the text with Ctrl+V over the whole content of the focused field."""
        self.hold_clipboard(scene, text)
        self.desktop.type_keys(window_id, "End", "shift+Home", "ctrl+v")

    def test_a_pasted_line_break_never_reaches_the_files(self):
        """Multi-line text pasted into every panel field and options field: each keeps the first line, a tab
        becomes a blank, and the files hold one line per task and per value."""
        with self.scene(at=START) as scene:
            stamp = scene.stamp(START)
            scene.write_data(data_file([task_line("1", "first", 20, scene.hours(20))], 0, stamp))
            program, window = scene.start_to_main_window()
            main = MainWindow(scene, window)

            main.press("ctrl+a")
            self.paste(scene, main.id, "p1\nsecond")
            main.press("Return")
            self.paste(scene, main.id, "Pasted\r\nsecond line")
            main.press("Return")

            main.press("ctrl+n")
            self.paste(scene, main.id, "r9\r")
            main.press("Return")
            self.paste(scene, main.id, "Re\tnamed\nfirst")
            main.press("Return")

            main.press("ctrl+t")
            self.paste(scene, main.id, "+5\n+5")
            main.press("Return")

            self.assertEqual(main.save(), data_file([
                task_line("R9", "Re named", 25, scene.hours(25)),
                task_line("P1", "Pasted", 0, "0.00"),
            ], 0, stamp))

            main.press("ctrl+alt+o")
            options = self.desktop.wait_for_window(OPTIONS)
            self.paste(scene, options.id, ";\n,")
            self.desktop.type_keys(options.id, "Tab")
            self.paste(scene, options.id, ",\tx")
            self.desktop.type_keys(options.id, "Tab")
            self.paste(scene, options.id, "'\r\n\"")
            self.desktop.type_keys(options.id, "Tab", "space")
            self.desktop.wait_for_no_window(OPTIONS)
            self.assertEqual(scene.read_file("ldoptions.txt"), b";\r\n,\r\n'\r\n")

            main.press("ctrl+q")
            self.assert_exit_code(program)

    def test_a_hand_edited_file_with_notes_and_a_stamp_written_by_hand(self):
        """A note after column 59 and a stamp with blanks around it and no seconds load without a box; the
        time since that stamp is credited and the stamp is written back in full form."""
        with self.scene(at=START) as scene:
            scene.write_data(data_file([
                task_line("42", "Filing", 75, "1.25") + "    paid in March",
                task_line("43", "Sorting", 10, "0.17"),
            ], 0, "  3/10/26  8:30 "))
            program, window = scene.start_to_main_window()
            main = MainWindow(scene, window)
            self.assertEqual(self.desktop.boxes(), [], "a box came up at the start")
            self.assertEqual(main.save(), data_file([
                task_line("42", "Filing", 105, scene.hours(105)),
                task_line("43", "Sorting", 10, "0.17"),
            ], 0, scene.stamp(START)))
            main.press("ctrl+q")
            self.assert_exit_code(program)

    def test_the_information_box_stands_at_the_centre_of_the_screen(self):
        """With the main window moved to a corner, the information box still opens at the screen's centre."""
        with self.scene(at=START) as scene:
            scene.write_data(b"-1\r\n\r\n")
            program, window = scene.start_to_main_window()
            main = MainWindow(scene, window)
            wait_until(lambda: main.window().outer_position != (0, 0), "the main window to be placed")

            # A move asked for while the window manager still places the window can be undone by it: the move
            # is asked for again until the window stands at the left edge.
            def at_the_left_edge():
                if main.window().outer_position[0] < 50:
                    return True
                self.desktop.xdotool("windowmove", main.id, 0, 0)
                return False

            wait_until(at_the_left_edge, "the main window to move to the left edge")
            main.press("ctrl+n")
            box = self.desktop.wait_for_window(INFORMATION)
            width, height = wait_until(lambda: self.desktop.window(box.id).outer_size, "the box's frame")
            centred = ((SCREEN[0] - width) // 2, (SCREEN[1] - height) // 2)
            placed = self.desktop.wait_for_geometry(box.id, (width, height), centred)
            self.assertEqual(placed.outer_position, centred)
            self.assertEqual(placed.transient_for, main.id, "the box is still the main window's")
            self.desktop.type_keys(box.id, "Return")
            self.desktop.wait_for_no_window(INFORMATION)
            main.press("ctrl+q")
            self.assert_exit_code(program)


if __name__ == "__main__":
    unittest.main()
