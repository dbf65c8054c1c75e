# SPDX-License-Identifier: GPL-3.0-or-later
"""The tray indicator with a real XEmbed tray host (Debian's trayer) on the X server: the icon docks,
shows whether a task runs, its tooltip follows a selection and a minute tick, its menu selects a task,
stops the clock and quits with the save, and a click brings a minimized window back. The tooltip's
text is read from the accessibility bus; the program's timers stand with its clock (see StandingClock),
so a tooltip or a minute tick comes when the case moves the clock."""

import datetime
import unittest

from desktop_services import AccessibilityBus, Reader, ServicesScene, Tray, import_pyatspi
from harness import (MAIN_WINDOW_OUTER_SIZE, SCREEN, DesktopTestCase, MainWindow, data_file, split_data_file,
                     task_line, wait_until)

START = datetime.datetime(2026, 3, 10, 9, 0, 0)
RUNNING_GREEN = (0x8A, 0xE2, 0x34)


class TrayTest(DesktopTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.tray = Tray(cls.desktop)
        cls.addClassCleanup(cls.tray.close)
        cls.bus = AccessibilityBus(cls.desktop)
        cls.addClassCleanup(cls.bus.close)
        cls.pyatspi = import_pyatspi(cls.bus)

    def scene(self, **arguments):
        return ServicesScene(self.desktop, self.bus, at=START, standing=True, **arguments)

    def start(self, scene, active=1, reader=True):
        self.lines = [task_line("A100", "Design review", 90, scene.hours(90)),
                      task_line("B200", "Customer support", 45, scene.hours(45))]
        scene.write_data(data_file(self.lines, active, scene.stamp(START)))
        program = scene.start()
        window = scene.let_time_pass(lambda: next((window for window in self.desktop.main_windows()
                                                   if window.outer_size == MAIN_WINDOW_OUTER_SIZE), None),
                                     "the main window at its size")
        icon = wait_until(lambda: (self.tray.icons() or [None])[0], "the program's icon in the tray")
        return program, MainWindow(scene, window), Reader(self.pyatspi, program) if reader else None, icon

    def icon_picture(self, icon):
        _window, x, y, width, height = icon
        return self.desktop.screenshot().crop(x, y, width, height)

    def shows_running(self, icon):
        picture = self.icon_picture(icon)
        return any(picture.pixel(x, y) == RUNNING_GREEN for x in range(picture.width) for y in range(picture.height))

    def tooltip(self, scene, reader, icon):
        """The tooltip as it shows when the pointer rests on the icon."""
        # Away from the icon (the screen's corner is in the tray), so that coming back shows the tooltip anew.
        self.desktop.xdotool("mousemove", SCREEN[0] // 2, 10)
        scene.let_time_pass(lambda: not [window for window in reader.windows() if window.getRoleName() == "tool tip"],
                            "the last tooltip to go")
        _window, x, y, width, height = icon
        self.desktop.xdotool("mousemove", x + width // 2, y + height // 2)
        scene.let_time_pass(lambda: self.tooltip_shown(), "the tooltip on the screen")
        tip = wait_until(lambda: next((window for window in reader.windows()
                                       if window.getRoleName() == "tool tip"), None), "the tooltip on the bus")
        return tip.name

    def tooltip_shown(self):
        found = self.desktop.xdotool("search", "--onlyvisible", "--class", "ledora", check=False).stdout.split()
        windows = filter(None, (self.desktop.window(int(window_id)) for window_id in found))
        return any("_NET_WM_WINDOW_TYPE_TOOLTIP" in window.types for window in windows)

    def choose(self, scene, icon, position):
        """Opens the icon's menu with the right button and chooses its item at `position` (from 1) by keys."""
        _window, x, y, width, height = icon
        # The pointer comes to the icon from elsewhere, as a user's does.
        self.desktop.xdotool("mousemove", SCREEN[0] // 2, 10)
        self.desktop.xdotool("mousemove", x + width // 2, y + height // 2)
        scene.clock.advance(seconds=1)
        # Every right click opens the menu, also the one after a menu that closed by a key.
        self.desktop.xdotool("click", "3")
        wait_until(self.menu_shown, "the tray menu", timeout=3)
        self.desktop.xdotool("key", *(["Down"] * position + ["Return"]))
        wait_until(lambda: not self.menu_shown(), "the tray menu to close")

    def menu_shown(self):
        found = self.desktop.xdotool("search", "--onlyvisible", "--class", "ledora", check=False).stdout.split()
        windows = filter(None, (self.desktop.window(int(window_id)) for window_id in found))
        # The menu is a window of its own beside the icon, owned by it, that no window manager frames.
        return any(window.transient_for is not None and window.frame is None and
                   "_NET_WM_WINDOW_TYPE_TOOLTIP" not in window.types for window in windows)

    def test_the_tooltip_follows_a_selection_and_a_minute_tick(self):
        with self.scene() as scene:
            program, main, reader, icon = self.start(scene)
            self.assertEqual(self.tooltip(scene, reader, icon),
                             "B200 Customer support: 45 minutes\nTotal: 135 minutes, 2.25 hours")
            main.focus_list()
            main.press("Up")
            scene.clock.advance(seconds=60)
            self.assertEqual(self.tooltip(scene, reader, icon),
                             "A100 Design review: 91 minutes\nTotal: 136 minutes, %s hours" % scene.hours(136))
            main.press("ctrl+q")
            self.assert_exit_code(program)

    def test_the_menu_selects_a_task_stops_the_clock_and_quits_with_the_save(self):
        with self.scene() as scene:
            program, main, reader, icon = self.start(scene)
            self.assertTrue(self.shows_running(icon), "the stopwatch while B200 runs")

            with self.subTest("choosing a task in the menu selects it as a click on its line does"):
                self.choose(scene, icon, 1)
                self.assertEqual(main.save().split(b"\r\n")[-3:-1], [b"0", scene.stamp(scene.now()).encode()])
                self.assertTrue(self.shows_running(icon), "the stopwatch while A100 runs")
                # Also after a menu: the icon is then told of the pointer's coming but not of its moves.
                self.assertEqual(self.tooltip(scene, reader, icon),
                                 "A100 Design review: 90 minutes\nTotal: 135 minutes, 2.25 hours")

            with self.subTest("Stop the Clock greys the stopwatch"):
                self.choose(scene, icon, 3)
                wait_until(lambda: not self.shows_running(icon), "the greyed stopwatch")
                self.assertEqual(self.tooltip(scene, reader, icon), "No Active Task")

            with self.subTest("Quit from the menu ends the run with its save"):
                self.choose(scene, icon, 5)
                self.assert_exit_code(program)
                self.assertEqual(split_data_file(scene.read_file()), self.lines + ["-1", ""])

    def test_a_click_on_the_icon_brings_a_minimized_window_back_and_the_close_box_still_ends(self):
        with self.scene() as scene:
            program, main, _reader, icon = self.start(scene, active=-1, reader=False)
            self.assertFalse(self.shows_running(icon), "the greyed stopwatch with no task active")
            self.desktop.minimize(main.id)
            _window, x, y, width, height = icon
            self.desktop.click_at(x + width // 2, y + height // 2)
            wait_until(lambda: getattr(main.window(), "viewable", False), "the main window shown again")
            wait_until(lambda: self.desktop.active_window() == main.id, "the main window active")
            self.desktop.click_close_box(main.id)
            self.assert_exit_code(program)
            self.assertLess(0, x)
            self.assertLess(x, SCREEN[0])


if __name__ == "__main__":
    unittest.main()
