# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the built program on a private X server, the way a user on a desktop would.

A `Desktop` is an Xvfb server with openbox as window manager, one per test class. Every run of
a case is a `Scene` with its own folder (working directory, runtime directory, home), locale and
clock, and starts the program as its own process there (`Program`). Windows are found and driven
with xdotool, xwininfo and xprop; every wait polls at a short interval and gives up after a few
seconds. Everything started here is ended again, also when a case fails or the run is interrupted.

A case that needs exact minutes stops the program's clock at a moment of its choosing and moves it
on by hand (`FixedClock`, libfaketime). The desktop's opener can be replaced by one that only notes
its targets (`Scene.fake_opener`), and screenshots are taken with ImageMagick's `import` and kept as
PNG files under LEDORA_SCREENSHOTS when that is set.

The program to drive is named by the environment variable LEDORA_PROGRAM. CTest sets it; by hand:

    cd tests/e2e && LEDORA_PROGRAM=../../build/ledora python3 -m unittest -v
"""

# The parts by role, each a module of its own: the polling waits (waits), the processes and folders ended
# and removed however the run ends (processes), pictures of the screen (screen), the X server and window
# manager (x_desktop), the program's clock (program_clock), the files it reads and writes (program_files),
# and the program under test with its scenes and main window (program). The test modules import every name
# from here.
from waits import (  # noqa: F401
    POLL_INTERVAL, TIMEOUT, wait_until, holds_for,
)
from processes import (  # noqa: F401
    tracked_processes, tracked_folders, track, end_process, end_tracked, remove_folder, die_with_parent,
)
from screen import (  # noqa: F401
    HEADER_COLOUR, header_rows, about_picture_shown, CURSOR_PIXELS, Image, screenshot_folder,
)
from x_desktop import (  # noqa: F401
    TITLE, TITLE_PATTERN, SCREEN, Window, Desktop,
)
from program_clock import (  # noqa: F401
    ProgramClock, FixedClock,
)
from program_files import (  # noqa: F401
    DATA_FILE, RESCUE_FILE, LOCK_FILE, JOURNAL_FILE, MONTH_ABBREVIATIONS, Regional, REGIONAL, task_line, data_file,
    split_data_file,
)
from program import (  # noqa: F401
    MAIN_WINDOW_OUTER_SIZE, program_path, unprivileged_user, Program, Opener, Scene, STATUS_BAR_HEIGHT,
    MainWindow, DesktopTestCase,
)
