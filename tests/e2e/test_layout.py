# SPDX-License-Identifier: GPL-3.0-or-later
"""The main window's geometry, measured on the screen: sizes, the band container, header and status bar."""

import datetime
import os
import re
import unittest

from harness import (MAIN_WINDOW_OUTER_SIZE, SCREEN, STATUS_BAR_HEIGHT, DesktopTestCase, MainWindow, data_file,
                     header_rows, screenshot_folder, task_line, wait_until)

START = datetime.datetime(2026, 3, 10, 9, 0, 0)
MINIMUM_OUTER_SIZE = (454, 259)
BAND_CONTAINER_HEIGHT = 59
HEADER_HEIGHT = 11
LOWEST_LIST = 100
PANEL_EDGES = (0, 70, 140, 210, 310, 370)  # left edges of the panels with a sunken border
LAST_PANEL_EDGE = 430  # panel 6, without a border
ACTIVE_TASK_PANEL_EDGE = 210


def brightness(pixel):
    return sum(pixel) // 3


class MainWindowLayoutTest(DesktopTestCase):

    def start(self, scene):
        scene.write_data(data_file([task_line("A100", "Design review", 90, scene.hours(90))], 0,
                                   scene.stamp(START)))
        program, window = scene.start_to_main_window()
        width, height = MAIN_WINDOW_OUTER_SIZE
        centred = ((SCREEN[0] - width) // 2, (SCREEN[1] - height) // 2)
        placed = self.desktop.wait_for_geometry(window.id, MAIN_WINDOW_OUTER_SIZE, centred, timeout=3)
        self.assertEqual((placed.outer_size, placed.outer_position), (MAIN_WINDOW_OUTER_SIZE, centred))
        self.desktop.park_pointer()
        return program, MainWindow(scene, placed)

    def client(self, main, name=None):
        """A settled picture of the client area once the clock has filled the time panel."""
        def clock_shown(image):
            client = main.client_image(image)
            top = client.height - STATUS_BAR_HEIGHT
            return any(brightness(client.pixel(x, y)) < 100 for x in range(4, 66) for y in range(top + 6, top + 20))
        image = self.desktop.settled_screenshot(condition=clock_shown)
        if name and screenshot_folder():
            main.framed_image(image).save(os.path.join(screenshot_folder(), name))
        return main.client_image(image)

    def menu_bar_height(self, main):
        """Where the File menu opens, right under the menu bar."""
        window = main.window()
        main.press("alt+f")

        def popup():
            result = self.desktop.xdotool("search", "--onlyvisible", "--class", "^ledora$", check=False)
            for window_id in (int(line) for line in result.stdout.split()):
                if window_id != main.id:
                    found = self.desktop.window(window_id)
                    if found is not None and found.viewable and found.y > window.y:
                        return found
            return None
        menu = wait_until(popup, "the File menu")
        main.press("Escape")
        wait_until(lambda: popup() is None, "the File menu to close")
        return menu.y - window.y

    def assert_status_bar(self, client, active_task):
        """The panels' sunken borders stand at their left edges, from the bar's top to its bottom."""
        top = client.height - STATUS_BAR_HEIGHT
        background = client.pixel(LAST_PANEL_EDGE + 5, top + 3)
        border = client.pixel(0, top + 10)
        self.assertLess(brightness(border), brightness(background), "no sunken border at the status bar's left end")
        edges = [edge for edge in PANEL_EDGES if active_task or edge != ACTIVE_TASK_PANEL_EDGE]
        found = [x for x in range(client.width - 12) if client.column(x, top + 4, 16) == [border] * 16]
        self.assertEqual(found, edges, "the x positions of the panels' left borders")

    def test_outer_size_minimum_band_container_header_and_status_bar(self):
        """454 x 329 at the desktop's centre, at least 454 x 259; 59 pixels of band container under the
        menu bar, the 11-pixel teal header under it, the list down to the 26-pixel status bar and its panels."""
        with self.scene(at=START) as scene:
            program, main = self.start(scene)
            window = main.window()
            with self.subTest("minimum size"):
                hints = self.desktop.tool(["xprop", "-id", str(main.id), "WM_NORMAL_HINTS"]).stdout
                match = re.search(r"program specified minimum size: (\d+) by (\d+)", hints)
                self.assertIsNotNone(match, hints)
                left, right, top, bottom = window.frame
                self.assertEqual((int(match.group(1)) + left + right, int(match.group(2)) + top + bottom),
                                 MINIMUM_OUTER_SIZE)
                self.assertNotIn("maximum size", hints)

            menu_bar = self.menu_bar_height(main)
            client = self.client(main, "layout-first-size.png")
            header = header_rows(client)
            with self.subTest("header line under the band container"):
                self.assertEqual(header, list(range(menu_bar + BAND_CONTAINER_HEIGHT,
                                                    menu_bar + BAND_CONTAINER_HEIGHT + HEADER_HEIGHT)))
                middle = header[len(header) // 2]
                self.assertEqual(client.pixel(0, middle), (0, 128, 128), "the header does not reach the left edge")
                self.assertEqual(client.pixel(client.width - 1, middle), (0, 128, 128),
                                 "the header does not reach the right edge")
            with self.subTest("status bar panels with an active task"):
                self.assert_status_bar(client, active_task=True)
            with self.subTest("size grip"):
                top = client.height - 12
                background = client.pixel(LAST_PANEL_EDGE + 5, top)
                grip = [client.pixel(x, y) for x in range(client.width - 12, client.width)
                        for y in range(top, client.height)]
                self.assertTrue(any(pixel != background for pixel in grip), "no size grip in the right corner")
            with self.subTest("status bar panels without an active task"):
                main.press("ctrl+e")
                self.assert_status_bar(self.client(main, "layout-no-active-task.png"), active_task=False)

            main.press("ctrl+q")
            self.assert_exit_code(program)

    def test_resizing_gives_all_height_to_the_list(self):
        """Shrinking stops at the minimum size with the list at least 100 pixels high; growing feeds the list."""
        with self.scene(at=START) as scene:
            program, main = self.start(scene)
            first = self.client(main)
            header_bottom = header_rows(first)[-1]
            frame = first.pixel(first.width // 2, header_bottom + 1)

            def list_height(client):
                bottom = client.height - STATUS_BAR_HEIGHT - 1
                self.assertEqual(client.pixel(client.width // 2, bottom), frame,
                                 "the list does not reach the status bar")
                return bottom - header_bottom

            first_height = list_height(first)
            for asked, outer in [((300, 100), MINIMUM_OUTER_SIZE), ((452, 404), (454, 429))]:
                with self.subTest(asked=asked):
                    self.desktop.xdotool("windowsize", main.id, *asked)
                    wait_until(lambda: main.window().outer_size == outer, "the outer size %s" % (outer,))
                    client = self.client(main, "layout-%dx%d.png" % outer)
                    self.assertEqual(header_rows(client)[-1], header_bottom, "the header moved")
                    self.assertEqual(list_height(client), first_height + outer[1] - MAIN_WINDOW_OUTER_SIZE[1])
                    self.assertGreaterEqual(list_height(client), LOWEST_LIST)
                    self.assert_status_bar(client, active_task=True)

            main.press("ctrl+q")
            self.assert_exit_code(program)


if __name__ == "__main__":
    unittest.main()
