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


if __name__ == "__main__":
    unittest.main()
