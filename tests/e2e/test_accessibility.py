# SPDX-License-Identifier: GPL-3.0-or-later
"""The program as a screen reader meets it: a real client of the accessibility bus (pyatspi) in a
private D-Bus session reads the names, roles and descriptions of the controls, runs commands through
the accessibility action interface, and hears the status panels change."""

import datetime
import os
import re
import unittest

from desktop_services import AccessibilityBus, Reader, ServicesScene, import_pyatspi
from harness import MAIN_WINDOW_OUTER_SIZE, TITLE, DesktopTestCase, MainWindow, data_file, task_line, wait_until

START = datetime.datetime(2026, 3, 10, 9, 0, 0)

TASKS = [("A100", "Design review", 90), ("B200", "Customer support", 45), ("C300", "Testing", 15)]

# Tool buttons from left to right: name (the command's caption) and description (its tooltip).
TOOL_BUTTONS = [
    ("Quit", "Quit Ledora"),
    ("Stop the Clock", "Stop the Clock"),
    ("Adjust Time", "Adjust Time"),
    ("Reset All Times", "Reset All Times to Zero"),
    ("Add Task", "Add Task"),
    ("Delete Task", "Delete Task"),
    ("Rename Task", "Rename Task"),
    ("Export to CSV", "Export to CSV"),
    ("About...", "Display About Dialog"),
    ("Clear the Toolbar", "Clear the Toolbar"),
]

# Menu items: menu, name, description (the tooltip of the command behind it; none for the others).
MENU_ITEMS = [
    ("File", "Reload", ""),
    ("File", "Save", ""),
    ("File", "Export to CSV...", "Export to CSV"),
    ("File", "Options", ""),
    ("File", "Quit", "Quit Ledora"),
    ("Ledora", "Stop the Clock", "Stop the Clock"),
    ("Ledora", "Adjust Time", "Adjust Time"),
    ("Ledora", "Reset All Times", "Reset All Times to Zero"),
    ("Ledora", "Add Task", "Add Task"),
    ("Ledora", "Delete Task", "Delete Task"),
    ("Ledora", "Rename Task", "Rename Task"),
    ("Help", "Help", ""),
    ("Help", "Help on the Web...", ""),
    ("Help", "View Ledora.txt...", ""),
    ("Help", "View License.txt...", ""),
    ("Help", "Quendral Home Page...", ""),
    ("Help", "Contact Support...", ""),
    ("Help", "About...", "Display About Dialog"),
]

PANELS = ["Time", "Day", "Date", "Active task", "Total minutes", "Total hours", "Blank"]


class AccessibilityTest(DesktopTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bus = AccessibilityBus(cls.desktop)
        cls.addClassCleanup(cls.bus.close)
        cls.pyatspi = import_pyatspi(cls.bus)

    def start(self, scene, active=1):
        lines = [task_line(number, description, minutes, scene.hours(minutes)) for number, description, minutes
                 in TASKS]
        scene.write_data(data_file(lines, active, scene.stamp(START)))
        program = scene.start()
        # The window's placement waits on timers, which run as the standing clock moves.
        window = scene.let_time_pass(lambda: next((window for window in self.desktop.main_windows()
                                                   if window.outer_size == MAIN_WINDOW_OUTER_SIZE), None),
                                     "the main window at its size")
        reader = Reader(self.pyatspi, program)
        return program, MainWindow(scene, window), reader, lines

    def scene(self, **arguments):
        return ServicesScene(self.desktop, self.bus, at=START, standing=True, **arguments)

    def menu_item(self, reader, frame, menu, name):
        """The item of that name in the menu bar's menu of that name."""
        bar = reader.find(frame, "menu bar", "")
        title = next(child for child in bar if child.name == menu)
        popup = title.getChildAtIndex(0)
        return next(child for child in popup if child.name == name)

    def wait_for_no_window(self, scene, title):
        """A button pressed through the bus clicks after a moment, which passes as the standing clock moves."""
        pattern = "^%s$" % re.escape(title)
        scene.let_time_pass(lambda: not self.desktop.window_ids(pattern), "the window titled %r to go" % title)

    def panels(self, reader, frame):
        bar = reader.find(frame, "status bar", "Status bar")
        return [bar.getChildAtIndex(index) for index in range(bar.childCount)]

    def test_names_roles_and_descriptions_of_the_main_window(self):
        with self.scene() as scene:
            program, main, reader, lines = self.start(scene)
            frame = reader.window(TITLE)
            self.assertEqual(frame.getRoleName(), "frame")

            with self.subTest("the task list, each row read as its task line"):
                tasks = reader.find(frame, "list", "Tasks")
                self.assertEqual([tasks.getChildAtIndex(i).name for i in range(tasks.childCount)], lines)

            with self.subTest("the status panels, each named, their texts read through the text interface"):
                panels = [panel for panel in self.panels(reader, frame) if panel.getRoleName() == "label"]
                self.assertEqual([panel.name for panel in panels], PANELS)
                texts = {panel.name: reader.text(panel) for panel in panels}
                self.assertEqual(texts["Active task"], lines[1][:38])
                self.assertEqual(texts["Total minutes"], "150")
                self.assertEqual(texts["Total hours"], scene.hours(150))

            with self.subTest("every tool button named by its caption, described by its tooltip"):
                bar = reader.find(frame, "tool bar", "")
                buttons = reader.find_all(bar, "push button")
                self.assertTrue(all(button.name for button in buttons),
                                [button.name for button in buttons])
                shown = [(button.name, button.description) for button in buttons if reader.is_showing(button)]
                self.assertEqual(shown, TOOL_BUTTONS)

            with self.subTest("every menu item named by its caption, described by its command's tooltip"):
                for menu, name, description in MENU_ITEMS:
                    with self.subTest(menu=menu, item=name):
                        self.assertEqual(self.menu_item(reader, frame, menu, name).description, description)

            with self.subTest("the command panels' fields named after their labels"):
                for key, names in (("ctrl+a", ["Task Number", "Description"]), ("ctrl+n", ["Task Number", "Description"]),
                                   ("ctrl+t", ["Adjustment"])):
                    main.press(key)
                    fields = wait_until(lambda: [field for field in reader.find_all(frame, "text", showing=True)],
                                        "the open panel's fields")
                    wait_until(lambda: [field.name for field in reader.find_all(frame, "text", showing=True)]
                               == names, "fields named %s after %s" % (names, key))
                    del fields
            main.press("ctrl+q")
            self.assert_exit_code(program)

    def test_add_task_through_the_menu_and_the_active_task_panel_through_a_tick(self):
        with self.scene() as scene:
            program, main, reader, lines = self.start(scene)
            frame = reader.window(TITLE)
            reader.listen("object:text-changed")
            by_name = {panel.name: panel for panel in self.panels(reader, frame)}

            with self.subTest("Add Task run from its menu item through the action interface"):
                reader.press(self.menu_item(reader, frame, "Ledora", "Add Task"))
                number = reader.find(frame, "text", "Task Number", showing=True)
                wait_until(lambda: number.getState().contains(self.pyatspi.STATE_FOCUSED),
                           "the add panel's number field to take the focus")
                main.enter("d400", "Documentation")
                tasks = reader.find(frame, "list", "Tasks")
                wait_until(lambda: [tasks.getChildAtIndex(i).name for i in range(tasks.childCount)] ==
                           lines + [task_line("D400", "Documentation", 0, "0.00")], "the new task in the list")

            with self.subTest("a selection names the task in the active task's panel, and says so"):
                main.press("ctrl+e")
                wait_until(lambda: reader.text(by_name["Active task"]) == "No Active Task", "the clock stopped")
                main.focus_list()
                main.press("Down")
                wait_until(lambda: reader.text(by_name["Active task"]) == lines[0][:38], "the first task active")
                reader.wait_for_event(lambda event: event == ("object:text-changed:insert", "Active task",
                                                              lines[0][:38]), "the panel's change on the bus")

            with self.subTest("a rename shows in the panel at the next minute tick, with the totals"):
                main.press("ctrl+n")
                main.press("Return")
                main.replace_field("Design sessions")
                main.press("Return")
                renamed = task_line("A100", "Design sessions", 90, scene.hours(90))
                wait_until(lambda: tasks.getChildAtIndex(0).name == renamed, "the renamed line in the list")
                self.assertEqual(reader.text(by_name["Active task"]), lines[0][:38])
                scene.clock.advance(seconds=60)
                wait_until(lambda: reader.text(by_name["Active task"]) == renamed[:38], "the tick to refresh panel 3")
                reader.wait_for_event(lambda event: event == ("object:text-changed:insert", "Active task",
                                                              renamed[:38]), "the renamed task announced")
                wait_until(lambda: reader.text(by_name["Total minutes"]) == "151", "the totals of the tick")
                reader.wait_for_event(lambda event: event == ("object:text-changed:insert", "Total minutes", "151"),
                                      "the new total announced")
                wait_until(lambda: reader.text(by_name["Time"]) == scene.now().strftime("%H:%M:%S"),
                           "the clock panel at the moment of the tick")
            main.press("ctrl+q")
            self.assert_exit_code(program)

    def test_a_selection_made_through_the_accessibility_bus_starts_the_task(self):
        with self.scene() as scene:
            program, main, reader, lines = self.start(scene, active=-1)
            frame = reader.window(TITLE)
            tasks = reader.find(frame, "list", "Tasks")
            panel = next(panel for panel in self.panels(reader, frame) if panel.name == "Active task")
            reader.press(tasks.getChildAtIndex(2), "Toggle")
            wait_until(lambda: reader.text(panel) == lines[2][:38], "the third task active")
            self.assertEqual(main.save().splitlines()[-2:], [b"2", scene.stamp(scene.now()).encode()])
            main.press("ctrl+q")
            self.assert_exit_code(program)

    def test_options_about_and_boxes(self):
        with self.scene() as scene:
            opener = scene.fake_opener()
            program, main, reader, _lines = self.start(scene, active=-1)
            frame = reader.window(TITLE)

            with self.subTest("the options window's fields named after their captions"):
                reader.press(self.menu_item(reader, frame, "File", "Options"))
                options = reader.window("Quendral Ledora Options")
                self.assertEqual([field.name for field in reader.find_all(options, "text")],
                                 ["Delimiter", "Decimal", "Quotes"])
                self.assertEqual([reader.text(field) for field in reader.find_all(options, "text")], [",", ".", '"'])
                reader.press(reader.find(options, "push button", "Cancel"))
                self.wait_for_no_window(scene, "Quendral Ledora Options")

            with self.subTest("the About window's two links are links that open their targets"):
                reader.press(self.menu_item(reader, frame, "Help", "About..."))
                about = reader.window("About Quendral Ledora")
                links = reader.find_all(about, "link")
                self.assertEqual([link.name for link in links][1:], ["GNU GPL"])
                self.assertTrue(links[0].name.startswith("http"), links[0].name)
                reader.press(links[1])
                self.assertEqual(opener.wait_for_calls(1)[-1], ["file://" + os.path.join(scene.work, "License.txt")])
                reader.press(reader.find(about, "push button", "OK"))
                self.wait_for_no_window(scene, "About Quendral Ledora")

            with self.subTest("the information box is an alert that reads its text"):
                reader.press(reader.find(frame, "push button", "Delete Task"))
                reader.press(reader.find(frame, "push button", "Delete", showing=True))
                box = scene.let_time_pass(lambda: next((window for window in reader.windows()
                                                        if window.name == "Information"), None), "the box")
                self.assertEqual(box.getRoleName(), "alert")
                self.assertEqual([label.name for label in reader.find_all(box, "label")],
                                 ["Please select the task you want to delete."])
                reader.press(reader.find(box, "push button", "OK"))
                self.wait_for_no_window(scene, "Information")
            main.press("ctrl+q")
            self.assert_exit_code(program)


if __name__ == "__main__":
    unittest.main()
