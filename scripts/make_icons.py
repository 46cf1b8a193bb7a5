#!/usr/bin/env python3
"""Draws Veyrant's own pictures and writes them as Windows resources.

    make_icons.py            writes src/app/veyrant.ico

The icon is 32 by 32 pixels in the 16 colours of the standard VGA palette:
a report page with a section header and text lines, and a magnifying glass.
"""
import struct
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# The 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, SILVER, GREY, BLUE, AQUA, WHITE = 0, 4, 7, 8, 12, 14, 15
CLEAR = None  # transparent: the AND mask shows the background


class Canvas:
    def __init__(self, size=32):
        self.size = size
        self.pixels = [[CLEAR] * size for _ in range(size)]

    def put(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.pixels[y][x] = colour

    def fill(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def disc(self, cx, cy, radius, colour):
        for y in range(cy - radius, cy + radius + 1):
            for x in range(cx - radius, cx + radius + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius + radius // 2:
                    self.put(x, y, colour)


def draw_icon():
    c = Canvas()
    # The page, its shadow and the folded top-right corner.
    c.fill(5, 2, 23, 28, BLACK)
    c.fill(6, 3, 22, 27, WHITE)
    c.fill(24, 4, 24, 29, GREY)
    c.fill(7, 29, 24, 29, GREY)
    for i in range(5):
        c.fill(23 - 4 + i, 2 + i, 23, 2 + i, CLEAR if i < 4 else BLACK)
        c.put(23 - 5 + i, 2 + i, BLACK)
    c.fill(18, 3, 18, 7, BLACK)
    c.fill(18, 7, 22, 7, BLACK)
    # A section header in brackets, then lines of label and value.
    c.fill(8, 5, 8, 9, BLUE)
    c.fill(9, 5, 9, 5, BLUE)
    c.fill(9, 9, 9, 9, BLUE)
    c.fill(11, 7, 14, 7, NAVY)
    c.fill(16, 5, 16, 9, BLUE)
    c.fill(15, 5, 15, 5, BLUE)
    c.fill(15, 9, 15, 9, BLUE)
    for y, (label, value) in zip(range(12, 27, 3), [(5, 6), (4, 8), (6, 5), (3, 7), (5, 4)]):
        c.fill(8, y, 8 + label - 1, y, GREY)
        c.fill(8 + label + 1, y, 8 + label + value, y, BLACK)
    # The magnifying glass over the lower right.
    c.disc(21, 20, 6, BLACK)
    c.disc(21, 20, 4, AQUA)
    c.fill(19, 18, 20, 18, WHITE)
    c.put(18, 19, WHITE)
    for i in range(6):
        c.fill(25 + i, 24 + i, 26 + i, 24 + i, NAVY)
        c.fill(25 + i, 25 + i, 26 + i, 25 + i, BLACK)
    return c


def ico_bytes(canvas):
    size = canvas.size
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):  # bitmaps are stored bottom-up
        row = canvas.pixels[y]
        for x in range(0, size, 2):
            hi, lo = (0 if p is CLEAR else p for p in row[x:x + 2])
            xor.append(hi << 4 | lo)
        bits = 0
        for x in range(size):
            bits = bits << 1 | (1 if row[x] is CLEAR else 0)
        mask += bits.to_bytes(size // 8, "big")  # 32 bits: already 4-byte rows
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask),
                         0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) > 1:
        sys.exit(__doc__)
    (ROOT / "src/app/veyrant.ico").write_bytes(ico_bytes(draw_icon()))


if __name__ == "__main__":
    main()
