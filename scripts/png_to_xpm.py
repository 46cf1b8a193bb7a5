#!/usr/bin/env python3
"""Writes a palette PNG as XPM, the form the Qt window builds its icon from.

    png_to_xpm.py IN.png OUT.xpm NAME

Qt reads XPM data compiled into the program with its own code, while reading
a PNG loads and asks every image format plugin first.
Takes 8-bit palette PNGs without interlacing, as make-icons.sh writes them.
"""
import struct
import sys
import zlib

CHARS = ".#abcdefghijklmn"


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_palette_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, palette, header = 8, b"", b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind, body = data[pos + 4 : pos + 8], data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    if header is None:
        sys.exit(f"{path}: no IHDR chunk")
    width, height, depth, colour_type, _, _, interlace = header
    if (depth, colour_type, interlace) != (8, 3, 0) or len(palette) // 3 > len(CHARS):
        sys.exit(f"{path}: not an 8-bit palette PNG of at most {len(CHARS)} colours")
    raw, rows, prev = zlib.decompress(idat), [], bytes(width)
    for y in range(height):
        start = y * (width + 1)
        kind, line = raw[start], bytearray(raw[start + 1 : start + 1 + width])
        if kind > 4:
            sys.exit(f"{path}: row {y} has an unknown filter {kind}")
        for x in range(width):
            a = line[x - 1] if x else 0
            b = prev[x]
            c = prev[x - 1] if x else 0
            line[x] = (line[x] + (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]) & 255
        rows.append(bytes(line))
        prev = bytes(line)
    colours = [palette[i : i + 3] for i in range(0, len(palette), 3)]
    return width, height, colours, rows


def main():
    source, target, name = sys.argv[1:4]
    width, height, colours, rows = read_palette_png(source)
    out = ["/* XPM */", f"static const char* const {name}[] = {{",
           f'"{width} {height} {len(colours)} 1",']
    out += [f'"{CHARS[i]} c #{r:02X}{g:02X}{b:02X}",' for i, (r, g, b) in enumerate(colours)]
    out += ['"' + "".join(CHARS[v] for v in row) + '",' for row in rows]
    out[-1] = out[-1].rstrip(",")
    out.append("};")
    open(target, "w").write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
