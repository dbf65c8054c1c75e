# SPDX-License-Identifier: GPL-3.0-or-later
"""The files the program reads and writes: the data file's lines, and the stamp and hours texts under
a locale's regional settings, as the tests compute them.
"""

import dataclasses
import datetime
import re
from fractions import Fraction


DATA_FILE = "lddata.txt"
RESCUE_FILE = "lddata.txt.unsaved"
# Held beside the data file while a copy runs on it.
LOCK_FILE = "lddata.txt.lock"
# The journal a running copy keeps beside the data file.
JOURNAL_FILE = "lddata.txt.journal"
MONTH_ABBREVIATIONS = ("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec")


@dataclasses.dataclass(frozen=True)
class Regional:
    """The regional settings of one locale, as they shape the stamp text and the hours."""
    locale: str
    date_pattern: str  # a regular expression with groups day, month, year
    time_separator: str
    decimal_separator: str
    format_date: object

    def stamp(self, moment):
        """The stamp text of a moment: the short date, then the time unless it is 00:00:00."""
        text = self.format_date(moment)
        if (moment.hour, moment.minute, moment.second) != (0, 0, 0):
            text += " " + self.time_separator.join("%02d" % part for part in
                                                   (moment.hour, moment.minute, moment.second))
        return text

    def parse_stamp(self, text):
        separator = re.escape(self.time_separator)
        match = re.fullmatch(r"%s(?: (\d\d)%s(\d\d)%s(\d\d))?" % (self.date_pattern, separator, separator), text)
        if not match:
            raise AssertionError("%r is not a stamp text under %s" % (text, self.locale))
        month = match.group("month")
        month = MONTH_ABBREVIATIONS.index(month) + 1 if month in MONTH_ABBREVIATIONS else int(month)
        year = int(match.group("year"))
        if year < 100:
            year += 2000
        hour, minute, second = (int(match.group(i) or 0) for i in (4, 5, 6))
        return datetime.datetime(year, month, int(match.group("day")), hour, minute, second)

    def hours(self, minutes):
        """The hours text the clock writes for a number of minutes: two decimals, the locale's separator."""
        return self.hours_of_seconds(minutes * 60)

    def hours_of_seconds(self, seconds):
        """The hours text of an accrual whose total is that many seconds (ten-thousandths, then hundredths)."""
        ten_thousandths = round(Fraction(seconds * 10000, 3600))
        hundredths = abs(ten_thousandths) // 100 + (1 if abs(ten_thousandths) % 100 >= 50 else 0)
        sign = "-" if ten_thousandths < 0 and hundredths else ""
        return "%s%d%s%02d" % (sign, hundredths // 100, self.decimal_separator, hundredths % 100)


REGIONAL = {
    "en_US.UTF-8": Regional("en_US.UTF-8", r"(?P<month>\d{1,2})/(?P<day>\d{1,2})/(?P<year>\d\d)", ":", ".",
                            lambda d: "%d/%d/%02d" % (d.month, d.day, d.year % 100)),
    "de_DE.UTF-8": Regional("de_DE.UTF-8", r"(?P<day>\d\d)\.(?P<month>\d\d)\.(?P<year>\d\d)", ":", ",",
                            lambda d: "%02d.%02d.%02d" % (d.day, d.month, d.year % 100)),
    "fi_FI.UTF-8": Regional("fi_FI.UTF-8", r"(?P<day>\d{1,2})\.(?P<month>\d{1,2})\.(?P<year>\d{4})", ".", ",",
                            lambda d: "%d.%d.%d" % (d.day, d.month, d.year)),
    "C.UTF-8": Regional("C.UTF-8", r"(?P<day>\d{1,2}) (?P<month>[A-Z][a-z]{2}) (?P<year>\d{4})", ":", ".",
                        lambda d: "%d %s %d" % (d.day, MONTH_ABBREVIATIONS[d.month - 1], d.year)),
}


def task_line(number, description, minutes, hours):
    """A task line: blank, number (6), blank, description (38), two blanks, minutes (4), two blanks, hours (5)."""
    return " %-6.6s %-38.38s  %4s  %5s" % (number, description, str(minutes)[-4:], hours[-5:])


def data_file(lines, index, stamp):
    """The bytes of a data file: the task lines, the index line and the stamp line, each ending in CR LF."""
    return b"".join(line.encode("utf-8") + b"\r\n" for line in list(lines) + [str(index), stamp])


def split_data_file(data):
    """The lines of a data file written by the program; fails unless every line ends in CR LF."""
    if not data.endswith(b"\r\n"):
        raise AssertionError("the data file does not end in CR LF: %r" % data)
    lines = data[:-2].split(b"\r\n")
    for line in lines:
        if b"\r" in line or b"\n" in line:
            raise AssertionError("a line end other than CR LF in the data file: %r" % data)
    return [line.decode("utf-8") for line in lines]
