# SPDX-License-Identifier: GPL-3.0-or-later
"""The options window with its file ldoptions.txt, and the CSV export through the save dialog."""

import csv
import datetime
import io
import os
import stat
import unittest

from harness import DATA_FILE, DesktopTestCase, MainWindow, data_file, task_line, unprivileged_user, wait_until

START = datetime.datetime(2026, 3, 10, 9, 0, 0)
EXPORT_NAME = "20260310.csv"
OPTIONS_FILE = "ldoptions.txt"
OPTIONS = "Quendral Ledora Options"
# The two tasks exported with ";" as delimiter, "," as decimal mark and "'" as quote.
SEMICOLON_EXPORT = (b"'PROJNUM';'PROJNAME';'MINUTES';'HOURS'\r\n"
                    b"'A100';'Design review';'90';'1,50'\r\n"
                    b"'B200';'Review \"beta\" build';'0';'0,00'\r\n")
SAVE_DIALOG = "Quendral Ledora - Export to CSV"
QUOTED_DESCRIPTION = 'Review "beta" build'
DELIMITER_FIELD = (198, 111)  # a point inside the delimiter field, in the options window's client area


class ExportAndOptionsTest(DesktopTestCase):

    def start(self, scene, options=None, mode=None):
        """Starts on two tasks, A100 at 90 minutes and B200 with a quote in its description, none active."""
        scene.write_data(data_file([
            task_line("A100", "Design review", 90, "1.50"),
            task_line("B200", QUOTED_DESCRIPTION, 0, "0.00"),
        ], -1, ""))
        if options is not None:
            scene.write_file(OPTIONS_FILE, options, mode)
        program, window = scene.start_to_main_window()
        return program, MainWindow(scene, window)

    def open_options(self, main):
        main.press("ctrl+alt+o")
        return self.desktop.wait_for_window(OPTIONS)

    def set_fields(self, options, texts):
        """Types each text over one field, from the delimiter on; the field's own Ctrl+A selects its text."""
        # The delimiter field is clicked: the window opens with the focus on none of its fields.
        self.desktop.click_in(options.id, *DELIMITER_FIELD)
        for number, text in enumerate(texts):
            if number:
                self.desktop.type_keys(options.id, "Tab")
            self.desktop.type_keys(options.id, "ctrl+a", "BackSpace")
            self.desktop.type_text(options.id, text)

    def press_options_button(self, options, tabs):
        """Presses a button of the options window with the space bar, `tabs` Tab presses after the quote field."""
        self.desktop.type_keys(options.id, *(["Tab"] * tabs + ["space"]))
        self.desktop.wait_for_no_window(OPTIONS)

    def export(self, scene, main, path=None):
        """Exports through the save dialog: the proposed name as it stands, or a full path typed over it."""
        main.press("alt+f", "e")
        dialog = self.desktop.wait_for_window(SAVE_DIALOG)
        if path is not None:
            self.desktop.type_text(dialog.id, path)
        self.desktop.type_keys(dialog.id, "Return")
        self.desktop.wait_for_no_window(SAVE_DIALOG)

    def read_export(self, path):
        wait_until(lambda: os.path.exists(path), "the export file %s" % path)
        with open(path, "rb") as file:
            return file.read()

    def test_options_typed_and_confirmed_are_written_and_used(self):
        """";", ",", "'" typed and OK: the file holds those lines; Enter and Escape press no button."""
        with self.scene(at=START) as scene:
            program, main = self.start(scene)
            options = self.open_options(main)
            self.assertEqual(options.pid, program.pid)
            self.assertEqual((options.width, options.height), (416, 372), "client area of the options window")
            self.set_fields(options, [";", ",", "x"])
            # Neither key presses a button: the window stays and takes the quote typed next.
            self.desktop.type_keys(options.id, "Return", "Escape", "ctrl+a", "BackSpace")
            self.desktop.type_text(options.id, "'")
            self.press_options_button(options, 1)
            wait_until(lambda: os.path.exists(scene.path(OPTIONS_FILE)), "the options file")
            self.assertEqual(scene.read_file(OPTIONS_FILE), b";\r\n,\r\n'\r\n")

            self.export(scene, main)
            self.assertEqual(self.read_export(scene.path(EXPORT_NAME)), SEMICOLON_EXPORT)
            main.press("ctrl+q")
            self.assert_exit_code(program)

    def test_a_read_only_options_file_keeps_the_window_open_and_cancel_brings_its_values_back(self):
        """OK on a read-only ldoptions.txt shows the error box and keeps the window; Cancel rereads the file."""
        with self.scene(user=unprivileged_user(), at=START) as scene:
            stored = b";\r\n,\r\n'\r\n"
            program, main = self.start(scene, stored, 0o444)
            options = self.open_options(main)
            self.set_fields(options, ["|", "#", "*"])
            self.desktop.type_keys(options.id, "Tab", "space")
            box = self.desktop.wait_for_box()
            self.assertEqual(box.pid, program.pid)
            self.desktop.type_keys(box.id, "Return")
            wait_until(lambda: not self.desktop.boxes(), "the error box to close")
            self.assertEqual([window.id for window in self.desktop.windows("^%s$" % OPTIONS)], [options.id],
                             "the options window closed after the failed save")
            self.assertEqual(scene.read_file(OPTIONS_FILE), stored)
            self.assertEqual(stat.S_IMODE(os.stat(scene.path(OPTIONS_FILE)).st_mode), 0o444)

            # The focus is on OK again; Tab moves it to Cancel.
            self.press_options_button(options, 1)
            self.export(scene, main)
            self.assertEqual(self.read_export(scene.path(EXPORT_NAME)), SEMICOLON_EXPORT)
            main.press("ctrl+q")
            self.assert_exit_code(program)
            self.assertEqual(scene.read_file(OPTIONS_FILE), stored)

    def test_export_with_the_default_characters_into_other_folders(self):
        """The save dialog proposes today's name in the working directory, then the folder last exported to;
        the rows match byte for byte, quotes inside a field are doubled, and the data file stays where it was."""
        with self.scene(at=START) as scene:
            program, main = self.start(scene)
            other = os.path.join(scene.folder, "other")
            os.mkdir(other)
            expected = (b'"PROJNUM","PROJNAME","MINUTES","HOURS"\r\n'
                        b'"A100","Design review","90","1.50"\r\n'
                        b'"B200","Review ""beta"" build","0","0.00"\r\n')

            with self.subTest("the proposed name in the working directory"):
                self.export(scene, main)
                self.assertEqual(self.read_export(scene.path(EXPORT_NAME)), expected)
            with self.subTest("a typed path without an extension"):
                self.export(scene, main, os.path.join(other, "report"))
                self.assertEqual(self.read_export(os.path.join(other, "report.csv")), expected)
            with self.subTest("the proposed name in the folder last exported to"):
                self.export(scene, main)
                self.assertEqual(self.read_export(os.path.join(other, EXPORT_NAME)), expected)
            with self.subTest("a spreadsheet reader gets every field whole"):
                rows = list(csv.reader(io.StringIO(expected.decode("utf-8"), newline="")))
                self.assertEqual(rows, [["PROJNUM", "PROJNAME", "MINUTES", "HOURS"],
                                        ["A100", "Design review", "90", "1.50"],
                                        ["B200", QUOTED_DESCRIPTION, "0", "0.00"]])

            with self.subTest("the data and options files are still written in the working directory"):
                os.remove(scene.path())
                main.press("ctrl+s")
                wait_until(lambda: os.path.exists(scene.path()), "the data file")
                options = self.open_options(main)
                self.set_fields(options, [])
                self.press_options_button(options, 3)
                wait_until(lambda: os.path.exists(scene.path(OPTIONS_FILE)), "the options file")
                self.assertEqual(scene.read_file(OPTIONS_FILE), b',\r\n.\r\n"\r\n')
                main.press("ctrl+q")
                self.assert_exit_code(program)
                self.assertEqual(scene.work_files(), [EXPORT_NAME, DATA_FILE, OPTIONS_FILE])
                self.assertEqual(sorted(os.listdir(other)), [EXPORT_NAME, "report.csv"])

    def test_export_with_an_empty_quote_writes_bare_fields(self):
        """With ";", "," and an empty quote from the options file, every field is written bare."""
        with self.scene(at=START) as scene:
            program, main = self.start(scene, b";\r\n,\r\n\r\n")
            target = os.path.join(scene.folder, "bare.csv")
            self.export(scene, main, target)
            self.assertEqual(self.read_export(target),
                             b"PROJNUM;PROJNAME;MINUTES;HOURS\r\n"
                             b"A100;Design review;90;1,50\r\n"
                             b'B200;Review "beta" build;0;0,00\r\n')
            main.press("ctrl+q")
            self.assert_exit_code(program)


if __name__ == "__main__":
    unittest.main()
