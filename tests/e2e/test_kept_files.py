# SPDX-License-Identifier: GPL-3.0-or-later
"""What a run keeps aside is never lost afterwards: the boxes that name the kept files, a termination signal
while a box of the start-up is open, and a data file that another program changes while the program runs."""

import os
import signal
import unittest

from harness import DATA_FILE, TITLE, DesktopTestCase, MainWindow, data_file, task_line, unprivileged_user, \
    wait_until

INFORMATION = "Information"
EMPTY = b"-1\r\n\r\n"


class KeptFilesTest(DesktopTestCase):

    def box_text_contains(self, box, *texts):
        """Copies an open box's text with Ctrl+C, as a user may, until the clipboard holds every one of `texts`;
        returns the clipboard's text."""
        def copied():
            self.desktop.type_keys(box.id, "ctrl+c")
            result = self.desktop.tool(["xclip", "-o", "-selection", "clipboard"], check=False)
            return result.stdout if result.returncode == 0 and all(text in result.stdout for text in texts) else None
        return wait_until(copied, "the box's text to name %s" % ", ".join(texts))

    def test_a_signal_while_a_box_of_the_start_up_is_open_ends_the_run_with_its_save(self):
        """SIGTERM, SIGHUP or SIGINT while the load's error box is open close it and end the run: no main window,
        exit code 0, and the data file written by the save at the end."""
        for name in ("SIGTERM", "SIGHUP", "SIGINT"):
            with self.subTest(signal=name), self.scene() as scene:
                program = scene.start()
                box = self.desktop.wait_for_box()
                self.assertEqual(box.pid, program.pid)
                program.signal(getattr(signal, name))
                self.assert_exit_code(program)
                self.assertEqual(self.desktop.windows(), [], "a window is left after the end")
                self.assertEqual(scene.read_file(), EMPTY)

    def test_the_error_box_of_a_failed_load_names_the_file_that_keeps_it(self):
        """A data file that does not load is kept aside at once, and its error box names the kept file; a signal
        while that box is open ends the run, and the kept file stays."""
        with self.scene() as scene:
            damaged = task_line("100", "Planning", 30, scene.hours(30)).encode() + b"\r\n2 \r\n\r\n"
            scene.write_data(damaged)
            program = scene.start()
            box = self.desktop.wait_for_box()
            text = self.box_text_contains(box, "'2 ' is not a valid integer value.", scene.path("lddata.txt.unread"))
            self.assertIn(TITLE, text)
            self.assertEqual(scene.read_file("lddata.txt.unread"), damaged)
            program.signal(signal.SIGTERM)
            self.assert_exit_code(program)
            self.assertEqual(scene.read_file("lddata.txt.unread"), damaged)
            self.assertEqual(scene.work_files(), [DATA_FILE, "lddata.txt.unread"])

    def test_a_start_names_the_files_that_earlier_runs_kept(self):
        """Rescue and kept files of earlier runs, in the working directory and at home, are named in one
        information box after the start-up boxes, before the main window."""
        with self.scene() as scene:
            scene.write_data(data_file([task_line("100", "Planning", 30, scene.hours(30))], -1, ""))
            scene.write_file("lddata.txt.unsaved", b"-1\r\n\r\n")
            scene.write_file("lddata.txt.changed.2", b"-1\r\n\r\n")
            with open(os.path.join(scene.home, "lddata.txt.unsaved"), "wb") as file:
                file.write(b"-1\r\n\r\n")
            program = scene.start()
            box = self.desktop.wait_for_window(INFORMATION)
            self.assertEqual(box.pid, program.pid)
            self.assertEqual(self.desktop.main_windows(), [], "the main window came before the box")
            self.box_text_contains(box, scene.path("lddata.txt.unsaved"), scene.path("lddata.txt.changed.2"),
                                   os.path.join(scene.home, "lddata.txt.unsaved"))
            # The advice never has the user drop what lddata.txt holds without saying so.
            self.box_text_contains(box, "copy those tasks into lddata.txt",
                                   "the tasks now in lddata.txt would be lost")
            self.desktop.type_keys(box.id, "Return")
            window = self.desktop.wait_for_main_window()
            self.assertEqual(window.pid, program.pid)
            self.desktop.click_close_box(window.id)
            self.assert_exit_code(program)
            self.assertEqual(scene.read_file("lddata.txt.unsaved"), b"-1\r\n\r\n")

    def test_a_signal_while_the_box_naming_kept_files_is_open_ends_the_run(self):
        """That box is a box of the start-up too: a termination signal closes it and ends the run with its save."""
        with self.scene() as scene:
            loaded = data_file([task_line("B200", "Second", 10, scene.hours(10)),
                                task_line("A100", "First", 90, scene.hours(90))], -1, "")
            scene.write_data(loaded)
            scene.write_file("lddata.txt.unread", b"x\r\n")
            program = scene.start()
            self.desktop.wait_for_window(INFORMATION)
            program.signal(signal.SIGTERM)
            self.assert_exit_code(program)
            self.assertEqual(self.desktop.windows(), [], "a window is left after the end")
            self.assertEqual(scene.read_file(), data_file([task_line("A100", "First", 90, scene.hours(90)),
                                                           task_line("B200", "Second", 10, scene.hours(10))], -1, ""),
                             "the save at the end wrote the sorted list")

    def test_repeated_failed_exit_saves_keep_every_rescue_file(self):
        """A read-only lddata.txt fails the save at the end of two runs: each run's tasks go to a rescue file of
        their own, named in its error box, and the second start names the first run's file before its window."""
        user = unprivileged_user()
        with self.scene(user=user) as scene:
            old = data_file([task_line("100", "Planning", 30, scene.hours(30))], -1, "")
            scene.write_data(old, mode=0o444)
            rescues = []
            for run in (1, 2):
                with self.subTest(run=run):
                    program = scene.start()
                    if run == 2:
                        box = self.desktop.wait_for_window(INFORMATION)
                        self.assertEqual(self.desktop.main_windows(), [], "the main window came before the box")
                        self.box_text_contains(box, scene.path("lddata.txt.unsaved"))
                        self.desktop.type_keys(box.id, "Return")
                    window = self.desktop.wait_for_main_window()
                    self.assertEqual(window.pid, program.pid)
                    main = MainWindow(scene, window)
                    main.add_task("R%d" % run, "Run %d" % run)
                    main.press("ctrl+q")
                    rescue = "lddata.txt.unsaved" if run == 1 else "lddata.txt.unsaved.2"
                    box = self.desktop.wait_for_box()
                    self.box_text_contains(box, "Cannot create file lddata.txt.", scene.path(rescue))
                    self.desktop.type_keys(box.id, "Return")
                    self.assert_exit_code(program)
                    rescues.append(scene.read_file(rescue))
            self.assertEqual(scene.read_file(), old)
            self.assertIn(b" R1 ", rescues[0])
            self.assertNotIn(b" R2 ", rescues[0])
            self.assertNotIn(b" R1 ", rescues[1], "the second run starts from lddata.txt, not from the rescue")
            self.assertIn(b" R2 ", rescues[1])

    def test_a_data_file_changed_by_another_program_is_kept_before_the_save_replaces_it(self):
        """The save after another program changed lddata.txt keeps that version and names it once; at the end
        of the run it is kept without a box."""
        with self.scene() as scene:
            ours = data_file([task_line("100", "Planning", 30, scene.hours(30))], -1, "")
            scene.write_data(ours)
            program, window = scene.start_to_main_window()
            theirs = data_file([task_line("200", "From the laptop", 45, scene.hours(45))], -1, "")
            scene.write_data(theirs)

            self.desktop.type_keys(window.id, "ctrl+s")
            box = self.desktop.wait_for_window(INFORMATION)
            self.box_text_contains(box, scene.path("lddata.txt.changed"))
            self.assertEqual(scene.read_file("lddata.txt.changed"), theirs)
            self.assertEqual(scene.read_file(), ours)
            self.desktop.type_keys(box.id, "Return")
            self.desktop.wait_for_no_window(INFORMATION)

            again = data_file([task_line("300", "From the phone", 5, scene.hours(5))], -1, "")
            scene.write_data(again)
            self.desktop.click_close_box(window.id)
            self.assert_exit_code(program)
            self.assertEqual(scene.read_file(), ours)
            self.assertEqual(scene.read_file("lddata.txt.changed"), theirs)
            self.assertEqual(scene.read_file("lddata.txt.changed.2"), again)
            self.assertEqual(scene.work_files(), [DATA_FILE, "lddata.txt.changed", "lddata.txt.changed.2"])


if __name__ == "__main__":
    unittest.main()
