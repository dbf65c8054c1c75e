# SPDX-License-Identifier: GPL-3.0-or-later
"""What an installation holds, below its prefix, and helpers shared by the packaging tests.

The tests are told where things are by environment variables that CTest sets:
LEDORA_SOURCE_DIR, LEDORA_BUILD_DIR, LEDORA_CMAKE and LEDORA_CPACK.
"""

import gzip
import os
import shutil
import subprocess
import tempfile

APPLICATION_ID = "example.quendral.Ledora"
DATA_FOLDER_NAME = "quendral-ledora"

# Every file below the prefix, with the file of the source tree it must equal (None: checked
# otherwise). A name ending in ".gz" is compared after decompressing it.
REGULAR_FILES = {
    "bin/ledora": None,
    "bin/quendral-ledora": None,
    "share/applications/%s.desktop" % APPLICATION_ID: "packaging/%s.desktop" % APPLICATION_ID,
    "share/icons/hicolor/scalable/apps/%s.svg" % APPLICATION_ID: "resources/ledora.svg",
    "share/metainfo/%s.metainfo.xml" % APPLICATION_ID: "packaging/%s.metainfo.xml" % APPLICATION_ID,
    "share/quendral-ledora/docs/Help.htm": "docs/Help.htm",
    "share/quendral-ledora/docs/Options.htm": "docs/Options.htm",
    "share/quendral-ledora/Ledora.txt": "Ledora.txt",
    "share/quendral-ledora/License.txt": "License.txt",
    "share/quendral-ledora/COPYING": "COPYING",
    "share/doc/quendral-ledora/Help.htm": "docs/Help.htm",
    "share/doc/quendral-ledora/Options.htm": "docs/Options.htm",
    "share/doc/quendral-ledora/Ledora.txt": "Ledora.txt",
    "share/doc/quendral-ledora/License.txt": "License.txt",
    "share/doc/quendral-ledora/COPYING": "COPYING",
    "share/doc/quendral-ledora/copyright": "packaging/copyright",
    "share/doc/quendral-ledora/changelog.gz": "packaging/changelog",
    "share/man/man1/quendral-ledora.1.gz": "packaging/quendral-ledora.1",
    "share/lintian/overrides/quendral-ledora": "packaging/quendral-ledora.lintian-overrides",
}
SYMBOLIC_LINKS = {
    "share/man/man1/ledora.1.gz": "quendral-ledora.1.gz",
}
EXECUTABLES = ("bin/ledora", "bin/quendral-ledora")

# The documents the launcher links into the working directory, by their names there.
WORKING_DIRECTORY_DOCUMENTS = ("docs/Help.htm", "docs/Options.htm", "Ledora.txt", "License.txt", "COPYING")


def setting(name):
    value = os.environ.get(name, "")
    if not value:
        raise RuntimeError("%s is not set; run this test through CTest" % name)
    return value


def source_path(relative):
    return os.path.join(setting("LEDORA_SOURCE_DIR"), relative)


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


def installed_content(path):
    """The content of an installed file, decompressed when it is a gzip file."""
    if path.endswith(".gz"):
        with gzip.open(path, "rb") as file:
            return file.read()
    return read_bytes(path)


def tree_entries(root):
    """The files and symbolic links below `root`, by their paths relative to it."""
    entries = set()
    for folder, folders, files in os.walk(root):
        for name in files + [name for name in folders if os.path.islink(os.path.join(folder, name))]:
            entries.add(os.path.relpath(os.path.join(folder, name), root))
    return entries


def scratch_folder(test_case, prefix):
    """A temporary folder whose name holds a blank, removed after the test."""
    folder = tempfile.mkdtemp(prefix=prefix + " ")
    test_case.addCleanup(shutil.rmtree, folder, True)
    return folder


class InstalledTreeChecks:
    """Checks that a tree below `self.prefix_root` holds exactly the installation, for a TestCase."""

    prefix_root = None

    def test_every_file_lands_where_expected(self):
        expected = set(REGULAR_FILES) | set(SYMBOLIC_LINKS)
        found = tree_entries(self.prefix_root)
        self.assertEqual(sorted(expected - found), [], "files missing from the installation")
        self.assertEqual(sorted(found - expected), [], "files in the installation that nothing expects")

    def test_installed_files_are_their_sources(self):
        for relative, source in REGULAR_FILES.items():
            if source is None:
                continue
            with self.subTest(file=relative):
                path = os.path.join(self.prefix_root, relative)
                self.assertFalse(os.path.islink(path), "a link where a file belongs")
                self.assertEqual(installed_content(path), read_bytes(source_path(source)))

    def test_links_point_to_their_targets(self):
        for relative, target in SYMBOLIC_LINKS.items():
            with self.subTest(link=relative):
                path = os.path.join(self.prefix_root, relative)
                self.assertEqual(os.readlink(path), target)
                self.assertTrue(os.path.isfile(path), "the link's target is missing")

    def test_programs_are_executable_and_other_files_are_not(self):
        for relative in REGULAR_FILES:
            with self.subTest(file=relative):
                mode = os.stat(os.path.join(self.prefix_root, relative)).st_mode & 0o777
                self.assertEqual(mode, 0o755 if relative in EXECUTABLES else 0o644)

    def test_appstream_finds_the_application_in_the_tree(self):
        """The metainfo file, the desktop entry it launches and the icon, as AppStream sees them installed."""
        result = subprocess.run(["appstreamcli", "validate-tree", "--no-net", self.prefix_root],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("%s.metainfo.xml" % APPLICATION_ID, result.stdout)

    def test_launcher_is_a_posix_shell_script(self):
        launcher = read_bytes(os.path.join(self.prefix_root, "bin/quendral-ledora"))
        self.assertTrue(launcher.startswith(b"#!/bin/sh\n"))
        self.assertNotIn(b"@LEDORA_", launcher, "a placeholder of the launcher was not filled in")
