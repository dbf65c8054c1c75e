# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, built by CPack from the install rules (cmake/Install.cmake):
#
#     cd build && cpack -G DEB      # gives quendral-ledora_<version>_<architecture>.deb
#
# dpkg-shlibdeps works out the libraries the program links (Qt 6, X11, the C++ runtime). The Qt
# plugins the program loads at run time come with two of those: the xcb platform and the JPEG
# image reader with libqt6gui6, the SVG image and icon plugins with libqt6svg6, whose renderer the
# program links. What no library tells is added by hand: the fonts the layout is measured for
# (DejaVu Sans Mono for the task list, DejaVu Sans Condensed for the labels and buttons), and the
# Wayland platform, on which the program runs where a Wayland desktop has no X display.
set(CPACK_PACKAGE_NAME "quendral-ledora")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quendral")
set(CPACK_PACKAGE_CONTACT "Quendral <support@quendral.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "time tracker for the tasks of one person")
# The extended description of the control file: lines of at most 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quendral Ledora is a small desktop time tracker for one person. It keeps a\n"
    "short list of tasks, each a number and a description; selecting a task\n"
    "starts its clock, and the program adds the time spent on it in whole\n"
    "minutes. Minutes and hours show beside every task, and the totals in the\n"
    "status bar beside a running clock.\n"
    "\n"
    "Tasks can be added, renamed, adjusted, deleted and reset, and the task list\n"
    "exported as a CSV file for a spreadsheet. The whole state lives in one\n"
    "plain-text file, and one copy of the program runs per desktop.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quendral.example/ledora")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-dejavu-extra, qt6-wayland")
# The Help menu opens the documents with the desktop's default applications.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")

set(CPACK_GENERATOR "DEB")
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
