# SPDX-License-Identifier: GPL-3.0-or-later
"""Polling waits with a time limit, shared by every part of the end-to-end harness.
"""

import time


POLL_INTERVAL = 0.05
# Generous: a wait ends as soon as its condition holds, and the suite shares the machine with the Windows
# builds and tests of the same run.
TIMEOUT = 30.0


def wait_until(condition, what, timeout=TIMEOUT):
    """Polls `condition` until it returns something true and returns that; fails after `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise AssertionError("gave up after %.1f s waiting for %s" % (timeout, what))
        time.sleep(POLL_INTERVAL)


def holds_for(condition, duration):
    """True when `condition` stays true at every poll for `duration` seconds."""
    deadline = time.monotonic() + duration
    while time.monotonic() < deadline:
        if not condition():
            return False
        time.sleep(POLL_INTERVAL)
    return condition()
