# SPDX-License-Identifier: GPL-3.0-or-later
"""Every process and folder the end-to-end tests start or make, ended and removed again however the
run ends: at its end, when a case fails, or when the run is interrupted or killed.
"""

import atexit
import ctypes
import os
import shutil
import signal
import subprocess


tracked_processes = []


tracked_folders = []


def track(process):
    tracked_processes.append(process)
    return process


def end_process(process):
    """Ends a process started here (and its process group, which it leads), waiting for it."""
    if process.poll() is not None:
        return
    for number in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, number)
        except ProcessLookupError:
            pass
        except PermissionError:
            process.send_signal(number)
        try:
            process.wait(timeout=3)
            return
        except subprocess.TimeoutExpired:
            continue


def end_tracked(process):
    """Ends a process started here and forgets it."""
    end_process(process)
    if process in tracked_processes:
        tracked_processes.remove(process)


def remove_folder(folder):
    """Removes a folder made here and forgets it."""
    shutil.rmtree(folder, ignore_errors=True)
    if folder in tracked_folders:
        tracked_folders.remove(folder)


def _end_everything():
    while tracked_processes:
        end_process(tracked_processes.pop())
    while tracked_folders:
        shutil.rmtree(tracked_folders.pop(), ignore_errors=True)


def _interrupted(number, _frame):
    _end_everything()
    os._exit(128 + number)


atexit.register(_end_everything)


signal.signal(signal.SIGTERM, _interrupted)


signal.signal(signal.SIGHUP, _interrupted)


_PR_SET_PDEATHSIG = 1


def die_with_parent():
    # The X server and the window manager go with the test run even when it is killed outright.
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)
