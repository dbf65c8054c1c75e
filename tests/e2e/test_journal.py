# SPDX-License-Identifier: GPL-3.0-or-later
"""The journal beside the data file as a user meets it: a day of work killed at random moments (also right after a
command, while its records may be on their way to the disk) loses nothing that reached the disk; the next start
restores it and says until when, and the next end saves it. A journal that a hand-edited file no longer matches is
kept aside and named, and the file is read as it stands."""

import datetime
import random
import signal
import unittest

from harness import DATA_FILE, JOURNAL_FILE, DesktopTestCase, MainWindow, data_file, task_line, wait_until

INFORMATION = "Information"
UNMATCHED = "lddata.txt.journal.unmatched"


class JournalTest(DesktopTestCase):

    def box_text_contains(self, box, *texts):
        """Copies an open box's text with Ctrl+C until the clipboard holds every one of `texts`."""
        def copied():
            self.desktop.type_keys(box.id, "ctrl+c")
            result = self.desktop.tool(["xclip", "-o", "-selection", "clipboard"], check=False)
            return result.stdout if result.returncode == 0 and all(text in result.stdout for text in texts) else None
        return wait_until(copied, "the box's text to name %s" % ", ".join(texts))

    def journal_holds(self, scene, number):
        try:
            return (" %-6s " % number).encode() in scene.read_file(JOURNAL_FILE)
        except FileNotFoundError:
            return False

    def kill(self, scene, program):
        program.signal(signal.SIGKILL)
        program.wait()
        self.desktop.wait_until_no_window()

    def test_a_day_of_work_killed_at_random_moments_is_restored_and_saved(self):
        """Runs killed outright at random moments: each start restores every task whose record reached the disk,
        names the moment of the last record, and the end of the last run saves them all."""
        rounds = random.Random(21)
        with self.scene(at=datetime.datetime(2026, 12, 20, 9, 0, 0)) as scene:
            scene.write_data(data_file([task_line("100", "Planning", 30, scene.hours(30))], 0, ""))
            kept = []  # the tasks whose records reached the disk
            moments = None  # the moments the last records of the killed run may have been written at
            for run in range(4):
                program = scene.start()
                if moments is not None:
                    box = self.desktop.wait_for_window(INFORMATION)
                    text = self.box_text_contains(box, "did not end as it should", "are restored.")
                    self.assertTrue(any(scene.stamp(moment) in text for moment in moments), text)
                    self.desktop.type_keys(box.id, "Return")
                main = MainWindow(scene, self.desktop.wait_for_main_window())
                if run == 3:
                    break
                for step in range(rounds.randint(1, 3)):
                    scene.clock.advance(minutes=rounds.randint(1, 30))
                    number = "R%dT%d" % (run, step)
                    main.add_task(number, "Task of run %d" % run)
                    wait_until(lambda: self.journal_holds(scene, number), "the journal to hold %s" % number)
                    kept.append(number)
                handed = scene.now()
                # Killed right after a command, before or while its records go to the disk.
                scene.clock.advance(minutes=1)
                number = "K%d" % run
                main.add_task(number, "Killed at once")
                self.kill(scene, program)
                if self.journal_holds(scene, number):
                    kept.append(number)
                    moments = [scene.now()]
                else:
                    moments = [handed, scene.now()]
                self.assertNotIn(b"R%dT0" % run, scene.read_file(), "only a save writes lddata.txt")
            program.signal(signal.SIGTERM)
            self.assert_exit_code(program)
            saved = scene.read_file()
            for number in kept:
                self.assertIn((" %-6s " % number).encode(), saved)
            self.assertEqual(scene.work_files(), [DATA_FILE], "the end that saved removed the journal")

    def test_a_journal_that_an_edited_file_no_longer_matches_is_kept_aside_and_named(self):
        """The file edited by hand after a run was killed: the start reads the file as it stands, keeps the
        journal aside under its kept name and names it in the start-up notice."""
        with self.scene() as scene:
            scene.write_data(data_file([task_line("100", "Planning", 30, scene.hours(30))], -1, ""))
            program, window = scene.start_to_main_window()
            MainWindow(scene, window).add_task("200", "Design review")
            wait_until(lambda: self.journal_holds(scene, "200"), "the journal to hold the added task")
            self.kill(scene, program)
            edited = data_file([task_line("300", "By hand", 5, scene.hours(5))], -1, "")
            scene.write_data(edited)

            program = scene.start()
            box = self.desktop.wait_for_window(INFORMATION)
            self.box_text_contains(box, scene.path(UNMATCHED), "made to another version of lddata.txt")
            self.desktop.type_keys(box.id, "Return")
            self.desktop.wait_for_main_window()
            self.assertEqual(self.desktop.boxes(), [])
            self.assertEqual(scene.read_file(), edited)
            program.signal(signal.SIGTERM)
            self.assert_exit_code(program)
            saved = scene.read_file()
            self.assertIn(b" 300 ", saved)
            self.assertNotIn(b"Design review", saved)
            self.assertIn(b"Design review", scene.read_file(UNMATCHED))

    def next_information(self, before=None):
        """The information box that follows `before` (a box already answered), once it is shown."""
        def shown():
            boxes = [box for box in self.desktop.windows("^%s$" % INFORMATION) if before is None or box.id != before.id]
            return boxes[0] if len(boxes) == 1 else None
        return wait_until(shown, "the next information box")

    def test_a_run_killed_after_a_reload_that_failed_is_restored_with_the_tasks_it_kept(self):
        """A Reload of a file that no longer loads keeps the run's tasks, which no file holds; the run killed after
        it is restored by the next start, which tells that its own load failed too, and its end saves the tasks."""
        with self.scene() as scene:
            scene.write_data(data_file([task_line("100", "Planning", 30, scene.hours(30))], -1, ""))
            program, window = scene.start_to_main_window()
            main = MainWindow(scene, window)
            main.add_task("200", "Design review")
            damaged = b"not a data file\r\n"
            scene.write_data(damaged)
            main.press("ctrl+o")
            box = self.desktop.wait_for_box()
            self.box_text_contains(box, "List index out of bounds (-1)", scene.path("lddata.txt.unread"))
            self.desktop.type_keys(box.id, "Return")
            wait_until(lambda: not self.desktop.boxes(), "the error box to close")
            main.add_task("300", "After the reload")
            wait_until(lambda: self.journal_holds(scene, "300"), "the journal to hold the task added after the reload")
            self.kill(scene, program)
            self.assertEqual(scene.read_file(), damaged, "only a save writes lddata.txt")

            program = scene.start()
            box = self.desktop.wait_for_box()
            self.box_text_contains(box, "List index out of bounds (-1)")
            self.desktop.type_keys(box.id, "Return")
            kept = self.next_information()
            self.box_text_contains(kept, scene.path("lddata.txt.unread"))
            self.desktop.type_keys(kept.id, "Return")
            restored = self.next_information(kept)
            self.box_text_contains(restored, "did not end as it should", "are restored.")
            self.desktop.type_keys(restored.id, "Return")
            self.desktop.wait_for_main_window()
            program.signal(signal.SIGTERM)
            self.assert_exit_code(program)
            saved = scene.read_file()
            for number in ("100", "200", "300"):
                self.assertIn((" %-6s " % number).encode(), saved)
            self.assertEqual(scene.read_file("lddata.txt.unread"), damaged)
            self.assertNotIn(UNMATCHED, scene.work_files())


if __name__ == "__main__":
    unittest.main()
