# SPDX-License-Identifier: GPL-3.0-or-later
"""The program's clock: the real one, shifted away from midnight where needed, or one that stands still
at a moment a case chooses and moves when the case moves it (both through libfaketime).
"""

import datetime
import glob
import os


class ProgramClock:
    """The local clock the program sees.

    It is the real clock, except in the hours around midnight: there the program runs under
    libfaketime three hours behind, so that "two hours ago" and the moments of a case fall on
    one calendar day. The tests read the same shifted clock through `now`. Setting
    LEDORA_E2E_SHIFT_CLOCK=1 shifts it always (to try that path at any hour).
    """

    SHIFT = datetime.timedelta(hours=-3)

    def __init__(self, shift):
        self.shift = shift

    @classmethod
    def for_now(cls):
        now = datetime.datetime.now()
        since_midnight = now - now.replace(hour=0, minute=0, second=0, microsecond=0)
        near_midnight = since_midnight < datetime.timedelta(hours=2, minutes=10) or \
            since_midnight > datetime.timedelta(hours=23, minutes=50)
        if near_midnight or os.environ.get("LEDORA_E2E_SHIFT_CLOCK") == "1":
            return cls(cls.SHIFT)
        return cls(datetime.timedelta(0))

    def now(self):
        return datetime.datetime.now() + self.shift

    def environment(self):
        if not self.shift:
            return {}
        return {
            "LD_PRELOAD": _faketime_library(),
            "FAKETIME": "%+d" % int(self.shift.total_seconds()),
            # Timers run on the monotonic clock, which stays real.
            "FAKETIME_DONT_FAKE_MONOTONIC": "1",
        }


def _faketime_library():
    libraries = glob.glob("/usr/lib/*/faketime/libfaketimeMT.so.1") or \
        glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
    if not libraries:
        raise AssertionError("libfaketime is needed to set the program's clock and is not installed")
    return libraries[0]


class FixedClock:
    """A local clock that stands still at a moment the case chooses and moves only when the case moves it.

    The program runs under libfaketime, which reads the moment from a file at every reading of the
    clock, so a case can let minutes pass at once and know the exact seconds every accrual sees.
    Timers run on the monotonic clock, which stays real: the minute tick still comes every 60 s,
    and with the clock standing still it credits nothing.
    """

    def __init__(self, folder, moment):
        self.path = os.path.join(folder, "clock")
        self.moment = None
        self.set(moment)

    def set(self, moment):
        self.moment = moment.replace(microsecond=0)
        # Written whole and put in place in one step: the program reads the file at any moment.
        partial = self.path + ".new"
        with open(partial, "w") as file:
            file.write(self.moment.strftime("%Y-%m-%d %H:%M:%S") + "\n")
        os.chmod(partial, 0o644)
        os.replace(partial, self.path)

    def advance(self, **delta):
        self.set(self.moment + datetime.timedelta(**delta))

    def now(self):
        return self.moment

    def environment(self):
        return {
            "LD_PRELOAD": _faketime_library(),
            "FAKETIME_TIMESTAMP_FILE": self.path,
            "FAKETIME_NO_CACHE": "1",
            "FAKETIME_DONT_FAKE_MONOTONIC": "1",
        }
