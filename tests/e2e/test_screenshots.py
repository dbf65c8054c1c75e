# SPDX-License-Identifier: GPL-3.0-or-later
"""Screenshots of the program's windows, kept under LEDORA_SCREENSHOTS at every run (CTest sets it to
screenshots/ in the build tree), and what they show of the band container with each command panel."""

import datetime
import os
import unittest

from harness import (STATUS_BAR_HEIGHT, DesktopTestCase, MainWindow, about_picture_shown, data_file, header_rows,
                     screenshot_folder, task_line)

START = datetime.datetime(2026, 3, 10, 9, 0, 0)
TOOL_BAND_HEIGHT = 29

# Each command panel: the key that opens it and what is typed into it for the picture.
PANELS = [
    ("add", "ctrl+a", ["d400", "Return", "Documentation"]),
    ("rename", "ctrl+n", []),
    ("adjust", "ctrl+t", ["0x1f"]),
    ("delete", "ctrl+d", []),
    ("reset", "ctrl+r", []),
]


class ScreenshotsTest(DesktopTestCase):

    def keep(self, image, name):
        if screenshot_folder():
            image.save(os.path.join(screenshot_folder(), name))

    def settled(self, main=None, condition=None):
        """A settled screenshot; with the main window given, once its clock has filled the time panel."""
        self.desktop.park_pointer()
        if main is None:
            return self.desktop.settled_screenshot(condition=condition)

        def clock_shown(image):
            client = main.client_image(image)
            top = client.height - STATUS_BAR_HEIGHT
            return any(sum(client.pixel(x, y)) < 300 for x in range(4, 66) for y in range(top + 6, top + 20))
        return self.desktop.settled_screenshot(condition=clock_shown)

    def keep_window(self, title, name, shown=None):
        """Waits for the window titled so, keeps its picture with the frame, and returns the window; with `shown`
        given, once `shown(image, window)` holds."""
        window = self.desktop.wait_for_window(title)
        image = self.settled(condition=shown and (lambda image: shown(image, window)))
        left, right, top, bottom = window.frame
        self.keep(image.crop(window.x - left, window.y - top, window.width + left + right,
                             window.height + top + bottom), name)
        return window

    def test_main_window_with_each_command_panel_and_the_other_windows(self):
        """Each panel shows in the band container's second row; the tool bar row and the header stay in place."""
        with self.scene(at=START) as scene:
            scene.write_data(data_file([
                task_line("A100", "Design review", 90, scene.hours(90)),
                task_line("B200", "Customer support", 45, scene.hours(45)),
                task_line("C300", "Testing", 15, scene.hours(15)),
            ], 1, scene.stamp(START)))
            # An earlier export, so that the export dialog's picture shows its file list's columns filled.
            scene.write_file("20260309.csv", b"x" * 205)
            program, window = scene.start_to_main_window()
            main = MainWindow(scene, window)

            image = self.settled(main)
            self.keep(main.framed_image(image), "main-window.png")
            empty = main.client_image(image)
            header = header_rows(empty)
            self.assertEqual(len(header), 11, "rows of the teal header")
            band_top = header[0] - 59
            tool_band = empty.crop(0, band_top, empty.width, TOOL_BAND_HEIGHT)
            panel_row = empty.crop(0, band_top + TOOL_BAND_HEIGHT, empty.width, 59 - TOOL_BAND_HEIGHT)

            for name, key, typed in PANELS:
                with self.subTest(panel=name):
                    main.press(key)
                    for text in typed:
                        if text == "Return":
                            main.press("Return")
                        else:
                            main.type(text)
                    image = self.desktop.settled_screenshot(
                        condition=lambda image: main.client_image(image).crop(
                            0, band_top + TOOL_BAND_HEIGHT, empty.width, 59 - TOOL_BAND_HEIGHT
                        ).differing_pixels(panel_row) > 0)
                    self.keep(main.framed_image(image), "main-window-%s-panel.png" % name)
                    client = main.client_image(image)
                    self.assertEqual(header_rows(client), header, "the header moved with the %s panel open" % name)
                    tools = client.crop(0, band_top, client.width, TOOL_BAND_HEIGHT)
                    self.assertEqual(tools.differing_pixels(tool_band), 0,
                                     "the tool bar row changed with the %s panel open" % name)

            main.press("Escape")
            main.press("ctrl+alt+o")
            options = self.keep_window("Quendral Ledora Options", "options-window.png")
            self.desktop.click_close_box(options.id)
            self.desktop.wait_for_no_window("Quendral Ledora Options")

            main.press("ctrl+h")
            about = self.keep_window("About Quendral Ledora", "about-window.png", about_picture_shown)
            self.desktop.type_keys(about.id, "Return")
            self.desktop.wait_for_no_window("About Quendral Ledora")

            main.press("F1")
            box = self.keep_window("Information", "information-box.png")
            self.desktop.type_keys(box.id, "Return")
            self.desktop.wait_for_no_window("Information")

            main.press("alt+f", "e")
            dialog = self.keep_window("Quendral Ledora - Export to CSV", "export-dialog.png")
            self.desktop.type_keys(dialog.id, "Escape")
            self.desktop.wait_for_no_window("Quendral Ledora - Export to CSV")

            main.press("ctrl+q")
            self.assert_exit_code(program)

    def test_error_box_at_the_first_start(self):
        """The standard error box that a start without lddata.txt shows."""
        with self.scene(at=START) as scene:
            program = scene.start()
            box = self.desktop.wait_for_box()
            self.assertEqual(box.pid, program.pid)
            image = self.settled()
            left, right, top, bottom = box.frame
            self.keep(image.crop(box.x - left, box.y - top, box.width + left + right, box.height + top + bottom),
                      "error-box.png")
            self.desktop.type_keys(box.id, "Return")
            main = MainWindow(scene, self.desktop.wait_for_main_window())
            main.press("ctrl+q")
            self.assert_exit_code(program)


if __name__ == "__main__":
    unittest.main()
