# SPDX-License-Identifier: GPL-3.0-or-later
"""The program on a screen of twice the density (QT_SCALE_FACTOR=2): screenshots of the main window and
the About window kept under LEDORA_SCREENSHOTS, the window twice the size, the pictures sharp at the
device pixel (drawn at that size, not a small picture scaled up), and the header's words still over the
list's fields."""

import datetime
import os
import unittest

from harness import (HEADER_COLOUR, DesktopTestCase, MainWindow, about_picture_shown, data_file, header_rows,
                     screenshot_folder, task_line)

START = datetime.datetime(2026, 3, 10, 9, 0, 0)
SCALE = 2


def is_red(pixel):
    red, green, blue = pixel
    return red > 150 and green < 90 and blue < 90


def blocks_not_uniform(image, offset):
    """The share of the 2 × 2 blocks (starting at `offset`) whose four pixels are not all the same."""
    total = differing = 0
    for y in range(offset, image.height - 1, 2):
        for x in range(offset, image.width - 1, 2):
            block = {image.pixel(x, y), image.pixel(x + 1, y), image.pixel(x, y + 1), image.pixel(x + 1, y + 1)}
            total += 1
            differing += len(block) > 1
    return differing / total if total else 0


def words(columns, gap):
    """The runs of inked columns, split where at least `gap` columns in a row carry no ink: (start, end)."""
    runs = []
    for x in sorted(columns):
        if runs and x - runs[-1][1] <= gap:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return [tuple(run) for run in runs]


class HighDensityTest(DesktopTestCase):

    def keep(self, image, name):
        if screenshot_folder():
            image.save(os.path.join(screenshot_folder(), name))

    def scene_at_scale(self):
        scene = self.scene(at=START)
        environment = scene.program_environment
        scene.program_environment = lambda: dict(environment(), QT_SCALE_FACTOR=str(SCALE))
        return scene

    def test_main_window_and_about_window_at_scale_two(self):
        with self.scene_at_scale() as scene:
            scene.write_data(data_file([
                task_line("A100", "Design review", 90, scene.hours(90)),
                task_line("B200", "Customer support", 45, scene.hours(45)),
            ], 1, scene.stamp(START)))
            program = scene.start()
            window = self.desktop.wait_for_main_window()
            main = MainWindow(scene, window)
            self.desktop.park_pointer()
            image = self.desktop.settled_screenshot(condition=lambda image: header_rows(main.client_image(image)))
            self.keep(main.framed_image(image), "main-window-scale-2.png")
            client = main.client_image(image)

            with self.subTest("twice the size: the header 22 rows high, the window at least twice its size"):
                self.assertEqual(len(header_rows(client)), 11 * SCALE)
                self.assertGreaterEqual(client.width, (454 - 8) * SCALE)

            with self.subTest("the Quit button's red X is drawn at the device pixel, not scaled up"):
                header_top = header_rows(client)[0]
                reds = [(x, y) for y in range(header_top) for x in range(min(client.width, 40 * SCALE))
                        if is_red(client.pixel(x, y))]
                self.assertTrue(reds, "the red X of the Quit button")
                left, top = min(x for x, _ in reds), min(y for _, y in reds)
                right, bottom = max(x for x, _ in reds), max(y for _, y in reds)
                self.assertGreaterEqual(right - left + 1, 10 * SCALE, "the picture at twice its size")
                picture = client.crop(left - 2, top - 2, right - left + 5, bottom - top + 5)
                self.keep(picture, "quit-picture-scale-2.png")
                # A picture of 16 pixels doubled by repeating its pixels is made of uniform 2 × 2 blocks at one
                # of the two offsets; drawn at 32 pixels its diagonal edges are smooth at every pixel.
                for offset in (0, 1):
                    self.assertGreater(blocks_not_uniform(picture, offset), 0.15, "2 × 2 blocks at offset %d" % offset)
                # Doubled with smoothing, no red pixel would be at full strength next to the background.
                self.assertTrue(any(is_red(picture.pixel(x, y)) and max(picture.pixel(x + 1, y)) > 200
                                    and min(picture.pixel(x + 1, y)) > 180
                                    for y in range(picture.height) for x in range(picture.width - 1)),
                                "a sharp edge between the red X and the light background")

            with self.subTest("the header's words stand over the list's fields"):
                rows = header_rows(client)
                header_ink = {x for x in range(client.width) for y in rows
                              if client.pixel(x, y) != HEADER_COLOUR and sum(client.pixel(x, y)) > 600}
                line_top = rows[-1] + 1
                line_ink = {x for x in range(client.width) for y in range(line_top + 2, line_top + 11 * SCALE - 2)
                            if sum(client.pixel(x, y)) < 200}
                header_words = words(header_ink, 5 * SCALE)
                line_words = words(line_ink, 5 * SCALE)
                # "Description" and "Design review" both begin with a D in the ninth column.
                self.assertEqual(header_words[1][0], line_words[1][0], (header_words, line_words))

            main.press("ctrl+h")
            about = self.desktop.wait_for_window("About Quendral Ledora")
            self.desktop.park_pointer()
            image = self.desktop.settled_screenshot(condition=lambda image: about_picture_shown(image, about, SCALE))
            left, right, top, bottom = about.frame
            self.keep(image.crop(about.x - left, about.y - top, about.width + left + right,
                                 about.height + top + bottom), "about-window-scale-2.png")
            with self.subTest("the About window twice its size"):
                self.assertEqual((about.width, about.height), (378 * SCALE, 202 * SCALE))
            main_window = self.desktop.window(main.id)
            self.desktop.type_keys(about.id, "Return")
            self.desktop.wait_for_no_window("About Quendral Ledora")
            self.assertIsNotNone(main_window)
            main.press("ctrl+q")
            self.assert_exit_code(program)


if __name__ == "__main__":
    unittest.main()
