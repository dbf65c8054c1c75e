# SPDX-License-Identifier: GPL-3.0-or-later
"""Where the files live: a data file behind a symbolic link, a new file planted beside it, a folder that takes
no new file, and a FIFO where the options file or an export is to be written."""

import os
import shutil
import unittest

from harness import DATA_FILE, TITLE, DesktopTestCase, MainWindow, data_file, task_line, unprivileged_user, \
    wait_until

OPTIONS = "Quendral Ledora Options"
SAVE_DIALOG = "Quendral Ledora - Export to CSV"
DELIMITER_FIELD = (198, 111)  # a point inside the delimiter field, in the options window's client area


class WhereFilesLiveTest(DesktopTestCase):

    def tasks_out_of_order(self, scene):
        """A data file whose two tasks are out of order, and the file a save writes of it: the same, sorted."""
        first = task_line("A100", "Design review", 90, scene.hours(90))
        second = task_line("B200", "Second task", 10, scene.hours(10))
        return data_file([second, first], -1, ""), data_file([first, second], -1, "")

    def box_text_contains(self, box, *texts):
        """Copies an open box's text with Ctrl+C until the clipboard holds every one of `texts`."""
        def copied():
            self.desktop.type_keys(box.id, "ctrl+c")
            result = self.desktop.tool(["xclip", "-o", "-selection", "clipboard"], check=False)
            return result.stdout if result.returncode == 0 and all(text in result.stdout for text in texts) else None
        return wait_until(copied, "the box's text to name %s" % ", ".join(texts))

    def close_error_box(self, program, *texts):
        box = self.desktop.wait_for_box()
        self.assertEqual(box.pid, program.pid)
        self.box_text_contains(box, *texts)
        self.desktop.type_keys(box.id, "Return")
        wait_until(lambda: not self.desktop.boxes(), "the error box to close")

    def test_a_data_file_behind_a_symbolic_link_is_saved_through_it(self):
        """lddata.txt linking into a synced folder: the save replaces the link's target, and the link stays."""
        with self.scene() as scene:
            loaded, saved = self.tasks_out_of_order(scene)
            synced = os.path.join(scene.folder, "synced")
            os.mkdir(synced)
            with open(os.path.join(synced, "ledora-data"), "wb") as file:
                file.write(loaded)
            os.symlink("../synced/ledora-data", scene.path())
            program, window = scene.start_to_main_window()
            MainWindow(scene, window).press("ctrl+q")
            self.assert_exit_code(program)
            self.assertTrue(os.path.islink(scene.path()), "the link was replaced by a file")
            self.assertEqual(os.readlink(scene.path()), "../synced/ledora-data")
            self.assertEqual(scene.read_file(), saved)
            self.assertEqual(sorted(os.listdir(synced)), ["ledora-data"])
            self.assertEqual(scene.work_files(), [DATA_FILE])

    def test_a_new_file_planted_beside_the_data_file_is_not_followed(self):
        """A symbolic link left at lddata.txt.new points at another file of the user's: the save neither writes
        nor re-permissions that file, and leaves the link as it was."""
        with self.scene() as scene:
            loaded, saved = self.tasks_out_of_order(scene)
            scene.write_data(loaded)
            victim = os.path.join(scene.folder, "victim")
            with open(victim, "wb") as file:
                file.write(b"the user's other file")
            os.chmod(victim, 0o640)
            os.symlink(victim, scene.path("lddata.txt.new"))
            program, window = scene.start_to_main_window()
            MainWindow(scene, window).press("ctrl+q")
            self.assert_exit_code(program)
            self.assertEqual(scene.read_file(), saved)
            with open(victim, "rb") as file:
                self.assertEqual(file.read(), b"the user's other file")
            self.assertEqual(os.stat(victim).st_mode & 0o7777, 0o640)
            self.assertEqual(os.readlink(scene.path("lddata.txt.new")), victim)
            self.assertEqual(scene.work_files(), [DATA_FILE, "lddata.txt.new"])

    def test_a_folder_that_takes_no_new_file_has_a_writable_data_file_saved_in_place(self):
        """The working directory is closed to the user but lddata.txt is the user's: the save writes it in place,
        without an error box."""
        user = unprivileged_user()
        if user is None:
            self.skipTest("needs root, to close the folder to another user")
        with self.scene(user=user) as scene:
            loaded, saved = self.tasks_out_of_order(scene)
            scene.write_data(loaded, mode=0o644)
            shutil.chown(scene.work, 0, 0)
            os.chmod(scene.work, 0o755)
            program, window = scene.start_to_main_window()
            MainWindow(scene, window).press("ctrl+q")
            self.assert_exit_code(program)
            self.assertEqual(scene.read_file(), saved)
            self.assertEqual(scene.work_files(), [DATA_FILE])
            self.assertFalse([name for name in os.listdir(scene.home) if name.startswith("lddata")],
                             "a rescue file was written")

    def test_a_fifo_as_options_file_or_export_target_is_refused_without_freezing_the_window(self):
        """A FIFO at ldoptions.txt neither stops the start nor the options window's OK, and a FIFO chosen for an
        export is refused too: each gets "Cannot create file", the FIFO stays, and the window goes on."""
        with self.scene() as scene:
            scene.write_data(data_file([task_line("A100", "Design review", 90, scene.hours(90))], -1, ""))
            os.mkfifo(scene.path("ldoptions.txt"))
            program, window = scene.start_to_main_window()
            main = MainWindow(scene, window)

            main.press("ctrl+alt+o")
            options = self.desktop.wait_for_window(OPTIONS)
            self.desktop.click_in(options.id, *DELIMITER_FIELD)
            self.desktop.type_keys(options.id, "Tab", "Tab", "Tab", "space")
            self.close_error_box(program, "Cannot create file ldoptions.txt.")
            self.desktop.type_keys(options.id, "Tab", "space")
            self.desktop.wait_for_no_window(OPTIONS)

            target = os.path.join(scene.folder, "pipe.csv")
            os.mkfifo(target)
            main.press("alt+f", "e")
            dialog = self.desktop.wait_for_window(SAVE_DIALOG)
            self.desktop.type_text(dialog.id, target)
            self.desktop.type_keys(dialog.id, "Return")
            self.desktop.wait_for_no_window(SAVE_DIALOG)
            self.close_error_box(program, TITLE, "Cannot create file %s." % target)

            main.press("ctrl+q")
            self.assert_exit_code(program)
            self.assertTrue(os.path.exists(scene.path("ldoptions.txt")) and
                            not os.path.isfile(scene.path("ldoptions.txt")), "the options FIFO was replaced")
            self.assertFalse(os.path.isfile(target), "the export FIFO was replaced")
            self.assertEqual(scene.work_files(), [DATA_FILE, "ldoptions.txt"])


if __name__ == "__main__":
    unittest.main()
