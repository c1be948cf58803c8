#!/usr/bin/env python3
"""Converts an X window dump of a true-colour screen to PNG, optionally cut.

    tools/xwd_to_png.py IN.xwd OUT.png [WIDTHxHEIGHT+X+Y]

For tools/screenshot where ImageMagick is not installed: xwd comes with X.
"""
import struct
import sys
import zlib


def read_xwd(path):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, bits_per_pixel, bytes_per_line = fields[0], fields[11], fields[12]
    width, height, byte_order = fields[4], fields[5], fields[7]
    masks = fields[14:17]
    colours = fields[19]
    if bits_per_pixel not in (24, 32):
        raise SystemExit(f"xwd_to_png: {bits_per_pixel} bits per pixel; only 24 and 32 are read")
    step = bits_per_pixel // 8
    start = header_size + 12 * colours
    shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
    order = "little" if byte_order == 0 else "big"
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + step * width]
        pixels = [int.from_bytes(line[i:i + step], order) for i in range(0, len(line), step)]
        rows.append(bytes(
            (pixel & mask) >> shift for pixel in pixels for mask, shift in zip(masks, shifts)))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    width, height, rows = read_xwd(sys.argv[1])
    if len(sys.argv) == 4:
        size, x, y = sys.argv[3].split("+")
        cut_width, cut_height = (int(v) for v in size.split("x"))
        x, y = max(0, int(x)), max(0, int(y))
        cut_width, cut_height = min(cut_width, width - x), min(cut_height, height - y)
        rows = [row[3 * x:3 * (x + cut_width)] for row in rows[y:y + cut_height]]
        width, height = cut_width, cut_height
    write_png(sys.argv[2], width, height, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
