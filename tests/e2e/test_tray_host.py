# SPDX-License-Identifier: GPL-3.0-or-later
"""The tray indicator follows its host: a tray that starts after the program (a panel that comes up after the
autostarted programs) gets the icon, and so does a tray that restarts while the program runs. The host is Debian's
trayer, an XEmbed tray; the program runs on its real clock, so that its look for a tray comes by itself."""

import unittest

from desktop_services import Tray
from harness import DesktopTestCase, data_file, task_line, wait_until


class TrayHostTest(DesktopTestCase):

    def test_a_tray_that_comes_late_or_restarts_gets_the_icon(self):
        with self.scene() as scene:
            scene.write_data(data_file([task_line("A100", "Design review", 0, "0.00")], -1, ""))
            program, window = scene.start_to_main_window()

            with self.subTest("a tray that starts after the program"):
                tray = Tray(self.desktop)
                try:
                    wait_until(lambda: tray.icons(), "the program's icon in the tray that came late")
                finally:
                    tray.close()

            with self.subTest("the tray restarted"):
                tray = Tray(self.desktop)
                try:
                    wait_until(lambda: tray.icons(), "the program's icon in the restarted tray")
                finally:
                    tray.close()

            self.assertTrue(program.running())
            self.desktop.type_keys(window.id, "ctrl+q")
            self.assert_exit_code(program)


if __name__ == "__main__":
    unittest.main()
