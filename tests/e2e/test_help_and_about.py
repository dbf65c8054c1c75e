# SPDX-License-Identifier: GPL-3.0-or-later
"""The Help menu hands documents and addresses to the desktop's opener; the About window."""

import datetime
import os
import unittest
import urllib.parse

from harness import DesktopTestCase, MainWindow, about_picture_shown, holds_for

START = datetime.datetime(2026, 3, 10, 9, 0, 0)
MAIL_LINK = "mailto:support@quendral.example?subject=Quendral Ledora"
PRODUCT_PAGE = "https://quendral.example/ledora"
HOME_PAGE = "https://quendral.example/"
ABOUT = "About Quendral Ledora"
INFORMATION = "Information"


class HelpAndAboutTest(DesktopTestCase):

    def start(self, scene):
        scene.write_data(b"-1\r\n\r\n")
        opener = scene.fake_opener()
        program, window = scene.start_to_main_window()
        return program, MainWindow(scene, window), opener

    def file_url(self, scene, name):
        return "file://" + os.path.join(scene.work, name)

    def assert_mail_link(self, target):
        """The support link, its blank as a plain blank or, as Qt hands a URL on, encoded as %20."""
        self.assertIn(target, (MAIL_LINK, MAIL_LINK.replace(" ", "%20")))
        self.assertEqual(urllib.parse.unquote(target), MAIL_LINK)

    def test_help_without_its_file_shows_the_information_box_and_opens_nothing(self):
        """F1 with docs/Help.htm missing, or a folder of that name, shows the information box; nothing is opened."""
        for situation in ("missing", "a folder"):
            with self.subTest(situation), self.scene(at=START) as scene:
                if situation == "a folder":
                    os.makedirs(scene.path(os.path.join("docs", "Help.htm")))
                program, main, opener = self.start(scene)
                main.press("F1")
                box = self.desktop.wait_for_window(INFORMATION)
                self.assertEqual(box.pid, program.pid)
                self.assertEqual(box.transient_for, main.id, "the information box is not owned by the main window")
                self.desktop.type_keys(box.id, "Return")
                self.desktop.wait_for_no_window(INFORMATION)

                # The support link is the first and only thing the opener is asked for.
                main.press("alt+h", "s")
                calls = opener.wait_for_calls(1)
                self.assertTrue(holds_for(lambda: len(opener.calls()) == 1, 0.3), opener.calls())
                self.assertEqual(len(calls[0]), 1, calls)
                self.assert_mail_link(calls[0][0])
                main.press("ctrl+q")
                self.assert_exit_code(program)

    def test_help_items_hand_their_targets_to_the_opener(self):
        """Each Help item and link label asks the desktop's opener for exactly its document or address."""
        with self.scene(at=START) as scene:
            scene.write_file(os.path.join("docs", "Help.htm"), b"<html><body>Help</body></html>\n")
            program, main, opener = self.start(scene)
            seen = []

            def new_calls():
                calls = opener.wait_for_calls(len(seen) + 1)
                fresh = calls[len(seen):]
                seen[:] = calls
                return fresh

            def check(what, target):
                with self.subTest(what):
                    self.assertEqual(new_calls(), [[target]])

            main.press("F1")
            check("F1 with the help file present", self.file_url(scene, "docs/Help.htm"))
            self.assertEqual(self.desktop.windows("^%s$" % INFORMATION), [], "an information box came up")
            main.press("alt+h", "w")
            check("Help on the Web", PRODUCT_PAGE)
            main.press("alt+h", "l", "Return")
            check("View Ledora.txt", self.file_url(scene, "Ledora.txt"))
            main.press("alt+h", "l", "l", "Return")
            check("View License.txt", self.file_url(scene, "License.txt"))
            main.press("alt+h", "q")
            check("Quendral Home Page", HOME_PAGE)

            main.press("alt+h", "s")
            with self.subTest("Contact Support"):
                calls = new_calls()
                self.assertEqual(len(calls), 1, calls)
                self.assertEqual(len(calls[0]), 1, calls)
                self.assert_mail_link(calls[0][0])

            main.press("ctrl+h")
            about = self.desktop.wait_for_window(ABOUT)
            # The link labels of the About window, clicked a few pixels into their text.
            self.desktop.click_in(about.id, 8 + 24 + 6, 8 + 64 + 5)
            check("the About window's address label", PRODUCT_PAGE)
            self.desktop.click_in(about.id, 8 + 275 + 6, 8 + 128 + 4)
            check("the About window's GNU GPL label", self.file_url(scene, "License.txt"))
            self.desktop.type_keys(about.id, "Return")
            self.desktop.wait_for_no_window(ABOUT)
            main.press("ctrl+q")
            self.assert_exit_code(program)

    def test_about_window_opens_with_ctrl_h_and_closes_with_enter(self):
        """Ctrl+H shows the About window, modal over the main window, the same each time; Enter closes it."""
        with self.scene(at=START) as scene:
            program, main, _opener = self.start(scene)
            self.desktop.park_pointer()
            pictures = []
            for showing in (1, 2):
                with self.subTest(showing=showing):
                    main.press("ctrl+h")
                    about = self.desktop.wait_for_window(ABOUT)
                    self.assertEqual(about.pid, program.pid)
                    self.assertEqual((about.width, about.height), (378, 202), "client area of the About window")
                    image = self.desktop.settled_screenshot(condition=lambda image: about_picture_shown(image, about))
                    pictures.append(image.crop(about.x, about.y, about.width, about.height))
                    self.desktop.type_keys(about.id, "Return")
                    self.desktop.wait_for_no_window(ABOUT)
            self.assertEqual(pictures[1].differing_pixels(pictures[0]), 0, "the About window changed between showings")
            self.assertTrue(program.running())
            main.press("ctrl+q")
            self.assert_exit_code(program)


if __name__ == "__main__":
    unittest.main()
