#!/usr/bin/env python3
"""Writes the About box's pointing hand as a Windows cursor file.

    make_hand_cursor.py      writes src/win32_window/hand.cur

The picture is the shell's (kHand in src/shell/include/shell/hand_cursor.h: X black, . white,
blank transparent), the one the Qt window draws too, so both show the same hand:
32 by 32 pixels, monochrome, hot spot at the fingertip, column 12, row 6.
Run it again after changing that picture; the result is committed.
"""
import re
import struct
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SIZE = 32
HOT_SPOT = (12, 6)


def hand_rows():
    source = (ROOT / "src/shell/include/shell/hand_cursor.h").read_text()
    first = int(re.search(r"kHandFirstRow = (\d+);", source).group(1))
    block = re.search(r"kHand = \{(.*?)\};", source, re.S).group(1)
    picture = re.findall(r'"([ X.]{%d})"' % SIZE, block)
    rows = [" " * SIZE] * SIZE
    rows[first:first + len(picture)] = picture
    return rows


def cursor_bytes(rows):
    # Colour 0 black, 1 white. Where the AND mask is 1 the screen shows through.
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bitmaps are stored bottom-up
        xor += int("".join("1" if c == "." else "0" for c in row), 2).to_bytes(SIZE // 8, "big")
        mask += int("".join("1" if c == " " else "0" for c in row), 2).to_bytes(SIZE // 8, "big")
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, len(xor) + len(mask),
                         0, 0, 2, 0)
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 2, 1)  # type 2: cursor
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, *HOT_SPOT, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) > 1:
        sys.exit(__doc__)
    (ROOT / "src/win32_window/hand.cur").write_bytes(cursor_bytes(hand_rows()))


if __name__ == "__main__":
    main()
