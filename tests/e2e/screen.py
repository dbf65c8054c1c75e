# SPDX-License-Identifier: GPL-3.0-or-later
"""Pictures of the screen: screenshots as RGB pixels, kept as PNG files under LEDORA_SCREENSHOTS.
"""

import os
import re
import struct
import zlib


HEADER_COLOUR = (0, 128, 128)


def header_rows(client):
    """The rows of a client-area picture that are the teal column header at its left edge."""
    return [y for y in range(client.height) if client.pixel(2, y) == HEADER_COLOUR]


def about_picture_shown(image, about, scale=1):
    """Whether a screenshot shows the About window `about` with its orange stopwatch drawn. A steady screen
    alone may still show what was there before the program drew a window it has just mapped, on a busy machine."""
    client = image.crop(about.x, about.y, about.width, about.height)

    def orange(pixel):
        red, green, blue = pixel
        return red > 200 and 90 < green < 200 and blue < 110
    return any(orange(client.pixel(x, y))
               for x in range(200 * scale, min(370 * scale, client.width), 2)
               for y in range(10 * scale, min(150 * scale, client.height), 2))


CURSOR_PIXELS = 40


class Image:
    """An RGB picture of the screen or of a part of it, for looking at pixels and keeping as PNG."""

    def __init__(self, width, height, pixels):
        self.width = width
        self.height = height
        self.pixels = pixels  # bytes, 3 per pixel, row after row

    @classmethod
    def from_ppm(cls, data):
        match = re.match(rb"P6\s+(?:#[^\n]*\s+)*(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not match or int(match.group(3)) != 255:
            raise AssertionError("not an 8-bit PPM picture: %r" % data[:40])
        width, height = int(match.group(1)), int(match.group(2))
        pixels = data[match.end():match.end() + width * height * 3]
        if len(pixels) != width * height * 3:
            raise AssertionError("a PPM picture of %dx%d is cut short" % (width, height))
        return cls(width, height, pixels)

    def pixel(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self.pixels[offset:offset + 3])

    def row(self, y, x=0, width=None):
        width = self.width - x if width is None else width
        offset = (y * self.width + x) * 3
        return [tuple(self.pixels[i:i + 3]) for i in range(offset, offset + width * 3, 3)]

    def column(self, x, y=0, height=None):
        height = self.height - y if height is None else height
        return [self.pixel(x, row) for row in range(y, y + height)]

    def crop(self, x, y, width, height):
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + width), min(self.height, y + height)
        rows = [self.pixels[(row * self.width + x0) * 3:(row * self.width + x1) * 3] for row in range(y0, y1)]
        return Image(x1 - x0, y1 - y0, b"".join(rows))

    def differing_pixels(self, other):
        if (self.width, self.height) != (other.width, other.height):
            return self.width * self.height
        mine, theirs = self.pixels, other.pixels
        return sum(1 for i in range(0, len(mine), 3) if mine[i:i + 3] != theirs[i:i + 3]) \
            if mine != theirs else 0

    def png(self):
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        stride = self.width * 3
        raw = b"".join(b"\x00" + self.pixels[row * stride:(row + 1) * stride] for row in range(self.height))
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)) \
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")

    def save(self, path):
        os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
        # A name of this process's own, so that runs side by side never take each other's file away.
        written = "%s.new.%d" % (path, os.getpid())
        with open(written, "wb") as file:
            file.write(self.png())
        os.replace(written, path)


def screenshot_folder():
    """Where the screenshots of a run are kept (LEDORA_SCREENSHOTS); None when they are not kept."""
    return os.environ.get("LEDORA_SCREENSHOTS") or None
