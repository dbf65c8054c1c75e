# SPDX-License-Identifier: GPL-3.0-or-later
"""Two copies started at the same moment: one runs, the other ends."""

import signal
import time
import unittest

from harness import DATA_FILE, TIMEOUT, DesktopTestCase, holds_for, wait_until

ROUNDS = 20


class SimultaneousStartTest(DesktopTestCase):

    @staticmethod
    def describe(copies):
        return ", ".join("pid %d %s" % (copy.pid, "running" if copy.running() else "ended with %d" % copy.wait())
                         for copy in copies)

    def describe_windows(self):
        return "; ".join(str(window) for window in self.desktop.windows()) or "none"

    def test_two_copies_started_together_never_both_run(self):
        """Started back to back, exactly one copy keeps running and there is never a second main window."""
        for number in range(1, ROUNDS + 1):
            with self.subTest(round=number), self.scene() as scene:
                scene.write_data(b"-1\r\n\r\n")
                copies = [scene.start(), scene.start()]
                most_main_windows = [0]

                def main_window_count():
                    count = len(self.desktop.main_windows())
                    most_main_windows[0] = max(most_main_windows[0], count)
                    return count

                def settled():
                    running = [copy for copy in copies if copy.running()]
                    return len(running) == 1 and main_window_count() == 1

                deadline = time.monotonic() + TIMEOUT
                try:
                    wait_until(settled, "one copy to end and the other to show its main window")
                except AssertionError as failure:
                    raise AssertionError("%s; copies %s; windows %s" % (failure, self.describe(copies),
                                                                      self.describe_windows())) from None
                self.assertTrue(holds_for(settled, 0.3), "the copies did not stay settled: copies %s; windows %s"
                                % (self.describe(copies), self.describe_windows()))
                self.assertLessEqual(most_main_windows[0], 1, "two main windows were shown at once")
                survivor = next(copy for copy in copies if copy.running())
                ended = next(copy for copy in copies if not copy.running())
                self.assertEqual(ended.wait(max(0.1, deadline - time.monotonic())), 0,
                                 "exit code of the copy that ended; output:\n%s" % ended.output())
                self.assertEqual([window.pid for window in self.desktop.main_windows()], [survivor.pid],
                                 "windows %s" % self.describe_windows())

                survivor.signal(signal.SIGTERM)
                self.assert_exit_code(survivor)
                self.assertEqual(scene.read_file(), b"-1\r\n\r\n")
                self.assertEqual(scene.work_files(), [DATA_FILE])


if __name__ == "__main__":
    unittest.main()
