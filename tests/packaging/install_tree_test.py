# SPDX-License-Identifier: GPL-3.0-or-later
"""`cmake --install` into a scratch root: every file in its place, and the launcher at work.

The tree is installed once, under a prefix with a blank in it, below a DESTDIR-style scratch root.
The launcher's cases run a copy of the installed tree in which the program is a stand-in that
writes down where and how it was started.
"""

import os
import shutil
import subprocess
import tempfile
import unittest

from installed_tree import (DATA_FOLDER_NAME, InstalledTreeChecks, WORKING_DIRECTORY_DOCUMENTS, read_bytes,
                            scratch_folder, setting)

PREFIX = "/opt/quendral ledora"

STAND_IN_PROGRAM = """#!/bin/sh
{ pwd; echo "$$"; echo "$#"; } > "$LEDORA_STAND_IN_RECORD"
"""


def install(root):
    environment = dict(os.environ, DESTDIR=root)
    subprocess.run([setting("LEDORA_CMAKE"), "--install", setting("LEDORA_BUILD_DIR"), "--prefix", PREFIX],
                   env=environment, check=True, stdout=subprocess.DEVNULL)
    return root + PREFIX


class InstallTreeTest(InstalledTreeChecks, unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="ledora install ")
        cls.prefix_root = install(os.path.join(cls.scratch, "root"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)


class LauncherTest(unittest.TestCase):
    """The installed launcher, with the program replaced by a stand-in."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="ledora launcher ")
        prefix_root = install(os.path.join(cls.scratch, "root"))
        with open(os.path.join(prefix_root, "bin/ledora"), "w") as program:
            program.write(STAND_IN_PROGRAM)
        cls.launcher = os.path.join(prefix_root, "bin/quendral-ledora")
        cls.documents = os.path.join(prefix_root, "share", DATA_FOLDER_NAME)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def setUp(self):
        self.new_case()

    def new_case(self):
        """A fresh folder for one run: the launcher's working directory, a home and the record."""
        self.folder = scratch_folder(self, "ledora case")
        self.home = os.path.join(self.folder, "home of user")
        os.mkdir(self.home)
        self.record = os.path.join(self.folder, "record")

    def launch(self, launcher=None, **variables):
        """Runs the launcher with HOME and the given variables (None: unset) and what the stand-in wrote down."""
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
                       "LEDORA_STAND_IN_RECORD": self.record}
        environment.update(variables)
        environment = {name: value for name, value in environment.items() if value is not None}
        process = subprocess.Popen([launcher or self.launcher], env=environment, cwd=self.folder,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        _output, errors = process.communicate(timeout=30)
        record = None
        if os.path.exists(self.record):
            with open(self.record) as file:
                working_directory, pid, argument_count = file.read().split("\n")[:3]
            record = {"cwd": working_directory, "pid": int(pid), "arguments": int(argument_count)}
        return process, record, errors

    def assert_started_in(self, folder, process, record, errors):
        self.assertEqual(process.returncode, 0, errors)
        self.assertIsNotNone(record, "the program was not started")
        self.assertEqual(os.path.realpath(record["cwd"]), os.path.realpath(folder))
        self.assertEqual(record["pid"], process.pid, "the launcher does not hand its process over to the program")
        self.assertEqual(record["arguments"], 0)

    def assert_documents_linked(self, folder):
        for name in WORKING_DIRECTORY_DOCUMENTS:
            with self.subTest(document=name):
                path = os.path.join(folder, name)
                self.assertTrue(os.path.islink(path), "%s is not a link" % name)
                self.assertEqual(os.path.realpath(path), os.path.realpath(os.path.join(self.documents, name)))
                self.assertEqual(read_bytes(path), read_bytes(os.path.join(self.documents, name)))

    def test_folder_follows_the_data_home(self):
        home_folder = lambda test: os.path.join(test.home, ".local/share", DATA_FOLDER_NAME)
        data_home = lambda test: os.path.join(test.folder, "data home")
        cases = [
            ("XDG_DATA_HOME unset", None, home_folder),
            ("XDG_DATA_HOME empty", "", home_folder),
            ("XDG_DATA_HOME relative, so ignored", "relative data", home_folder),
            ("XDG_DATA_HOME absolute", data_home, lambda test: os.path.join(data_home(test), DATA_FOLDER_NAME)),
        ]
        for name, variable, folder in cases:
            with self.subTest(name):
                self.new_case()
                value = variable(self) if callable(variable) else variable
                process, record, errors = self.launch(XDG_DATA_HOME=value)
                self.assert_started_in(folder(self), process, record, errors)
                self.assert_documents_linked(folder(self))
                self.assertEqual(sorted(os.listdir(folder(self))), sorted(["docs", "Ledora.txt", "License.txt", "COPYING"]),
                                 "the launcher put something else into the folder")
                self.assertFalse(os.path.exists(os.path.join(self.folder, "relative data")))

    def test_existing_folder_keeps_the_users_files_and_renews_stale_links(self):
        folder = os.path.join(self.home, ".local/share", DATA_FOLDER_NAME)
        os.makedirs(os.path.join(folder, "docs"))
        data = b"-1\r\n\r\n"
        with open(os.path.join(folder, "lddata.txt"), "wb") as file:
            file.write(data)
        own_notes = b"my own notes\n"
        with open(os.path.join(folder, "Ledora.txt"), "wb") as file:
            file.write(own_notes)
        os.symlink("/an/older/installation/docs/Help.htm", os.path.join(folder, "docs/Help.htm"))

        process, record, errors = self.launch()

        self.assert_started_in(folder, process, record, errors)
        self.assertEqual(read_bytes(os.path.join(folder, "lddata.txt")), data)
        self.assertFalse(os.path.islink(os.path.join(folder, "Ledora.txt")))
        self.assertEqual(read_bytes(os.path.join(folder, "Ledora.txt")), own_notes)
        self.assertEqual(os.path.realpath(os.path.join(folder, "docs/Help.htm")),
                         os.path.realpath(os.path.join(self.documents, "docs/Help.htm")))

        # A second start finds everything in place and changes nothing.
        before = {name: os.lstat(os.path.join(folder, name)).st_ino for name in WORKING_DIRECTORY_DOCUMENTS}
        process, record, errors = self.launch()
        self.assert_started_in(folder, process, record, errors)
        self.assertEqual({name: os.lstat(os.path.join(folder, name)).st_ino for name in WORKING_DIRECTORY_DOCUMENTS},
                         before)

    def test_started_through_a_link_from_another_folder(self):
        link = os.path.join(self.folder, "bin of user", "ledora link")
        os.makedirs(os.path.dirname(link))
        os.symlink(self.launcher, link)
        process, record, errors = self.launch(launcher=link)
        folder = os.path.join(self.home, ".local/share", DATA_FOLDER_NAME)
        self.assert_started_in(folder, process, record, errors)
        self.assert_documents_linked(folder)

    def test_without_a_home_nothing_is_started(self):
        process, record, errors = self.launch(HOME=None, XDG_DATA_HOME=None)
        self.assertNotEqual(process.returncode, 0)
        self.assertIn("HOME is not set", errors)
        self.assertIsNone(record)
        self.assertEqual(sorted(os.listdir(self.folder)), ["home of user"], "something was created")


if __name__ == "__main__":
    unittest.main()
