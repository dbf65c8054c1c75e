# SPDX-License-Identifier: GPL-3.0-or-later
"""A damaged data file whose active line is one line of 50 MiB: its minutes do not read, and the start shows the
error box soon, with the value cut short, while the program holds little more than the file in memory. The goal of
one second is measured by bench/startup.py; the bound here is generous, for a busy machine."""

import signal
import time
import unittest

from harness import DesktopTestCase, wait_until

HUGE = 50 * 1024 * 1024


def peak_memory(pid):
    """The process's peak resident memory (VmHWM) in bytes."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    raise AssertionError("no VmHWM for process %d" % pid)


class HugeValuesTest(DesktopTestCase):

    def box_text(self, box, *texts):
        """The open box's text, copied with Ctrl+C as a user may, once it holds every one of `texts`."""
        def copied():
            self.desktop.type_keys(box.id, "ctrl+c")
            result = self.desktop.tool(["xclip", "-o", "-selection", "clipboard"], check=False)
            return result.stdout if result.returncode == 0 and all(text in result.stdout for text in texts) else None
        return wait_until(copied, "the box's text to hold %s" % ", ".join(texts))

    def test_an_active_line_of_50_mib_shows_its_box_soon_with_the_value_cut_short(self):
        with self.scene() as scene:
            huge_line = b"x" * HUGE
            data = huge_line + b"\r\n0\r\n\r\n"
            scene.write_data(data)
            started = time.monotonic()
            program = scene.start()
            box = self.desktop.wait_for_box()
            self.assertLess(time.monotonic() - started, 15, "the box took far longer than its goal of a second")
            text = self.box_text(box, "is not a valid integer value.")
            self.assertIn("x" * 200, text)
            self.assertIn("...' is not a valid integer value.", text)
            self.assertLess(len(text), 2000, "the box quotes more than a screenful of the value")
            self.assertLessEqual(peak_memory(program.pid), 3 * len(data))
            program.signal(signal.SIGTERM)
            self.assert_exit_code(program)
            self.assertTrue(scene.read_file().startswith(huge_line + b"\r\n0\r\n"), "the file keeps the value whole")


if __name__ == "__main__":
    unittest.main()
