#!/usr/bin/env python3
"""Draws Tindrel's artwork: the program icon, the eight input-kind icons and the
window background picture, all from the shapes below.

    python3 tools/draw_artwork.py                 # rewrite resources/icons/*.ico and resources/Bg.png
    python3 tools/draw_artwork.py --preview DIR   # also write enlarged preview sheets into DIR

Standard library only; the output is byte-for-byte the same on every run.

Shapes are signed distance functions in a 16-unit design grid (negative inside).
Each pixel takes the share of a shape given by its distance from the pixel
centre, which anti-aliases curves and slopes while straight edges that lie on
pixel edges stay sharp. Icons hold 32-bit images with alpha (and the AND mask
older drawing code wants) at each size the window may ask for.
"""

import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ICON_DIR = os.path.join(ROOT, "resources", "icons")
BG_PATH = os.path.join(ROOT, "resources", "Bg.png")


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


# ---------------------------------------------------------------- shapes

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    # First-order distance estimate; good enough near the outline, which is all we sample.
    def f(x, y):
        px, py = x - cx, y - cy
        k0 = math.hypot(px / rx, py / ry)
        k1 = math.hypot(px / (rx * rx), py / (ry * ry))
        return -min(rx, ry) if k1 == 0 else k0 * (k0 - 1) / k1
    return f


def box(x0, y0, x1, y1, r=0.0):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return f


def _segment_distance(x, y, ax, ay, bx, by):
    ex, ey = bx - ax, by - ay
    wx, wy = x - ax, y - ay
    t = clamp((wx * ex + wy * ey) / (ex * ex + ey * ey))
    return math.hypot(wx - ex * t, wy - ey * t)


def line(points, width):
    """A polyline of the given width with round caps and joins."""
    segs = list(zip(points, points[1:]))

    def f(x, y):
        return min(_segment_distance(x, y, a[0], a[1], b[0], b[1]) for a, b in segs) - width / 2
    return f


def polygon(points):
    n = len(points)

    def f(x, y):
        d = float("inf")
        inside = False
        j = n - 1
        for i in range(n):
            (xi, yi), (xj, yj) = points[i], points[j]
            d = min(d, _segment_distance(x, y, xi, yi, xj, yj))
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return -d if inside else d
    return f


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def intersect(*shapes):
    return lambda x, y: max(s(x, y) for s in shapes)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def grow(shape, by):
    """Moves the outline outwards by `by` units (inwards when negative); rounds outer corners."""
    return lambda x, y: shape(x, y) - by


def ring(shape, width):
    """An outline of the given width lying just inside the shape's edge."""
    return lambda x, y: abs(shape(x, y) + width / 2) - width / 2


# ---------------------------------------------------------------- paints

def rgb(hexcode):
    return tuple(int(hexcode[i:i + 2], 16) for i in (1, 3, 5))


def vertical(y0, top, y1, bottom):
    """A top-to-bottom gradient between two colours."""
    c0, c1 = rgb(top), rgb(bottom)

    def f(x, y):
        t = clamp((y - y0) / (y1 - y0))
        return tuple(a + (b - a) * t for a, b in zip(c0, c1))
    return f


def diagonal(x0, y0, c0, x1, y1, c1):
    c0, c1 = rgb(c0), rgb(c1)
    dx, dy = x1 - x0, y1 - y0
    ll = dx * dx + dy * dy

    def f(x, y):
        t = clamp(((x - x0) * dx + (y - y0) * dy) / ll)
        return tuple(a + (b - a) * t for a, b in zip(c0, c1))
    return f


# ---------------------------------------------------------------- canvas

class Canvas:
    """A square image of premultiplied RGBA floats (0..1) drawn in 16-unit design space.

    The shape makers here snap to this canvas's pixel grid: straight edges and
    stroke widths land on whole pixels and circles on whole or half pixels, so
    the 24-pixel image (1.5 pixels a unit) is as crisp as the 16 and 32 ones.
    """

    def __init__(self, size):
        self.size = size
        self.scale = size / 16.0
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]

    def _at(self, v, offset=0.0):
        """v moved so that v - offset falls on a pixel edge."""
        return (math.floor(v * self.scale - offset + 0.5) + offset) / self.scale

    def _width(self, w):
        return max(1, math.floor(w * self.scale + 0.5))

    def box(self, x0, y0, x1, y1, r=0.0):
        return box(self._at(x0), self._at(y0), self._at(x1), self._at(y1), r)

    def circle(self, cx, cy, r):
        return self.ellipse(cx, cy, r, r)

    def ellipse(self, cx, cy, rx, ry):
        half = lambda v: max(1, math.floor(v * self.scale * 2 + 0.5)) / 2.0
        rxp, ryp = half(rx), half(ry)
        x, y = self._at(cx, rxp % 1), self._at(cy, ryp % 1)
        if rxp == ryp:
            return circle(x, y, rxp / self.scale)
        return ellipse(x, y, rxp / self.scale, ryp / self.scale)

    def line(self, points, width):
        w = self._width(width)
        pts = [(self._at(x, w / 2 % 1), self._at(y, w / 2 % 1)) for x, y in points]
        return line(pts, w / self.scale)

    def polygon(self, points, snap=True):
        return polygon([(self._at(x), self._at(y)) for x, y in points] if snap else points)

    def ring(self, shape, width):
        return ring(shape, self._width(width) / self.scale)

    def fill(self, shape, paint, opacity=1.0):
        solid = rgb(paint) if isinstance(paint, str) else None
        n, s = self.size, self.scale
        for j in range(n):
            y = (j + 0.5) / s
            for i in range(n):
                x = (i + 0.5) / s
                cover = clamp(0.5 - shape(x, y) * s) * opacity
                if cover <= 0.0:
                    continue
                r, g, b = solid if solid else paint(x, y)
                p = self.px[j * n + i]
                keep = 1.0 - cover
                p[0] = r / 255.0 * cover + p[0] * keep
                p[1] = g / 255.0 * cover + p[1] * keep
                p[2] = b / 255.0 * cover + p[2] * keep
                p[3] = cover + p[3] * keep

    def rgba(self):
        """Rows top to bottom of straight-alpha (r, g, b, a) bytes."""
        return [[to_bytes(p) for p in self.px[j * self.size:(j + 1) * self.size]]
                for j in range(self.size)]


def to_bytes(p):
    a = p[3]
    if a <= 0.0:
        return (0, 0, 0, 0)
    a8 = int(round(clamp(a) * 255))
    if a8 == 0:
        return (0, 0, 0, 0)
    return tuple(int(round(clamp(c / a) * 255)) for c in p[:3]) + (a8,)


# ---------------------------------------------------------------- icons
# Every drawing takes a canvas and paints in the 16-unit grid.

WHITE = "#ffffff"


def draw_main(c):
    # Rounded indigo tile with a white lightning bolt: a launcher that is quick to call up.
    tile = c.box(1, 1, 15, 15, 3.2)
    c.fill(tile, diagonal(1, 1, "#6d7bff", 15, 15, "#3b2fc9"))
    c.fill(c.ring(tile, 0.5), "#2a1f9e", 0.35)
    bolt = c.polygon([(9.9, 2.2), (3.9, 9.2), (7.5, 9.2), (6.1, 13.8),
                      (12.1, 6.8), (8.5, 6.8)], snap=False)
    c.fill(grow(bolt, 0.2), WHITE)


def draw_dir(c):
    # Amber folder: darker back with its tab, lighter front flap.
    back = union(c.box(1, 2, 7, 6, 1), c.box(1, 4, 15, 14, 1))
    c.fill(back, vertical(2, "#e0a52e", 14, "#c98a16"))
    front = c.box(1, 6, 15, 14, 1)
    c.fill(front, vertical(6, "#ffd45e", 14, "#f6b22a"))
    c.fill(intersect(front, c.box(1, 6, 15, 7)), "#fff1b8", 0.8)
    c.fill(c.ring(union(back, front), 0.5), "#a86d0c", 0.5)


def draw_url(c):
    # Blue globe with white lines: a meridian, the equator and two parallels.
    disc = c.circle(8, 8, 7)
    c.fill(disc, vertical(1, "#55b0ff", 15, "#1b68cc"))
    grid = union(
        c.ring(c.ellipse(8, 8, 3, 7), 1),
        c.line([(0, 8), (16, 8)], 1),
        c.line([(0, 4.5), (16, 4.5)], 1),
        c.line([(0, 11.5), (16, 11.5)], 1),
    )
    c.fill(intersect(grid, disc), WHITE, 0.9)
    c.fill(c.ring(disc, 0.5), "#134f9e", 0.6)


def draw_email(c):
    # Coral envelope with a white flap.
    env = c.box(1, 3, 15, 13, 1.5)
    c.fill(env, vertical(3, "#ff7a5c", 13, "#e0452c"))
    flap = line([(2.4, 4.6), (8, 9.0), (13.6, 4.6)], 1.5)
    c.fill(intersect(flap, env), WHITE)
    c.fill(c.ring(env, 0.5), "#b8321d", 0.5)


def draw_command(c):
    # Dark console window with a green prompt and cursor.
    win = c.box(1, 2, 15, 14, 2.0)
    c.fill(win, vertical(2, "#3d4550", 14, "#1d2229"))
    c.fill(line([(4.3, 5.4), (7.2, 8.0), (4.3, 10.6)], 1.6), "#6ff08a")
    c.fill(c.box(8.5, 10, 12, 11.5, 0.3), "#6ff08a")


def draw_google(c):
    # Magnifying glass: tinted lens in a slate rim, thick handle to the lower right.
    lens = c.circle(6.5, 6.5, 5.0)
    c.fill(lens, vertical(1.5, "#e8f4ff", 11.5, "#b9dcff"))
    c.fill(line([(10.4, 10.4), (13.9, 13.9)], 2.9), "#3a4657")
    c.fill(c.ring(lens, 1.7), vertical(1.5, "#4d5b70", 11.5, "#2c3645"))
    c.fill(line([(4.2, 4.6), (5.4, 3.6)], 1.0), WHITE, 0.9)


def draw_arrow(c):
    # Bold green arrow pointing right: type here to start.
    arrow = c.polygon([(2, 6), (8, 6), (8, 2), (14, 8), (8, 14), (8, 10), (2, 10)])
    c.fill(arrow, vertical(2, "#3fd07b", 14, "#16944a"))


def person(c, cx, head_top, head_r, body_top, body_rx, bottom, gap):
    """Head and shoulders; the shoulders end `gap` below the head and are cut flat at `bottom`."""
    head = c.circle(cx, head_top + head_r, head_r)
    body = intersect(c.ellipse(cx, bottom, body_rx, bottom - body_top), c.box(0, 0, 16, bottom))
    return union(head, subtract(body, grow(head, gap)))


def draw_contact(c):
    # White address card with a blue bust and two text lines.
    card = c.box(1, 3, 15, 13, 1.5)
    c.fill(card, vertical(3, "#ffffff", 13, "#e6eef7"))
    c.fill(c.ring(card, 1), "#5a7595")
    bust = intersect(person(c, 5, 4.5, 2, 9, 3.5, 12.5, 0.8), grow(card, -1))
    c.fill(bust, "#2f7fd6")
    c.fill(c.box(9, 6, 13.5, 7, 0.5), "#7d93ad")
    c.fill(c.box(9, 9, 12.5, 10, 0.5), "#a9b8ca")


def draw_outlook(c):
    # Outlook-blue person with an orange badge at the lower right.
    badge = c.box(9, 9, 15, 15, 1.5)
    figure = person(c, 6, 1, 3, 8, 5, 15, 1)
    c.fill(subtract(figure, grow(badge, 1)), vertical(1, "#2b8ae6", 15, "#0b5cad"))
    c.fill(badge, vertical(9, "#ffa53a", 15, "#f07800"))
    c.fill(c.ring(c.circle(12, 12, 2), 1), WHITE)


ICONS = [
    ("MainIcon", draw_main, (16, 24, 32, 48)),
    ("IconDir", draw_dir, (16, 24, 32)),
    ("IconUrl", draw_url, (16, 24, 32)),
    ("IconEmail", draw_email, (16, 24, 32)),
    ("IconCommand", draw_command, (16, 24, 32)),
    ("IconGoogle", draw_google, (16, 24, 32)),
    ("IconArrow", draw_arrow, (16, 24, 32)),
    ("IconContact", draw_contact, (16, 24, 32)),
    ("IconOutlook", draw_outlook, (16, 24, 32)),
]


# ---------------------------------------------------------------- .ico

def dib(rows):
    """A 32-bit BGRA icon image: header, colour rows bottom-up, then the AND mask."""
    n = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes(v for r, g, b, a in row for v in (b, g, r, a))
                      for row in reversed(rows))
    stride = ((n + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for i, (_, _, _, a) in enumerate(row):
            if a < 128:  # legacy drawing without alpha treats these pixels as transparent
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bits
    return header + colour + bytes(mask)


def ico(images):
    """An .ico file from (size, rows) pairs, smallest first."""
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = len(head) + 16 * len(images)
    entries, blobs = b"", b""
    for size, rows in images:
        blob = dib(rows)
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32,
                               len(blob), offset)
        offset += len(blob)
        blobs += blob
    return head + entries + blobs


def read_ico(data):
    """Reads back the (size, rows) pairs of an .ico we wrote; used by the preview."""
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    assert kind == 1
    out = []
    for k in range(count):
        w, h, _, _, planes, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * k)
        hdr = struct.unpack_from("<IiiHHIIiiII", data, offset)
        n = w or 256
        assert hdr[0] == 40 and hdr[1] == n and hdr[2] == 2 * n and hdr[4] == 32 and bits == 32
        pos = offset + 40
        rows = []
        for _ in range(n):
            row = data[pos:pos + 4 * n]
            rows.append([(row[i + 2], row[i + 1], row[i], row[i + 3]) for i in range(0, 4 * n, 4)])
            pos += 4 * n
        rows.reverse()
        assert pos + ((n + 31) // 32) * 4 * n == offset + length
        out.append((n, rows))
    return out


# ---------------------------------------------------------------- PNG

def png(rows):
    """An 8-bit RGBA PNG; each row uses the filter that compresses it best by the usual estimate."""
    h, w = len(rows), len(rows[0])
    raw = bytearray()
    prev = bytes(4 * w)
    for row in rows:
        cur = bytes(v for p in row for v in p)
        sub = bytes((cur[i] - (cur[i - 4] if i >= 4 else 0)) & 255 for i in range(len(cur)))
        up = bytes((cur[i] - prev[i]) & 255 for i in range(len(cur)))
        cost = lambda f: sum(v if v < 128 else 256 - v for v in f)
        choice = min(((0, cur), (1, sub), (2, up)), key=lambda c: cost(c[1]))
        raw.append(choice[0])
        raw += choice[1]
        prev = cur

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


# ---------------------------------------------------------------- background

BG_W, BG_H = 620, 480
BG_INSET = 5                          # the shadow band around the panel
BG_RADIUS = 7.0                       # corner radius of the panel's outer edge
EDGE_GREY, EDGE_ALPHA = 238, 220      # the panel's one-pixel frame
SHADOW = (69, 59, 44, 29, 19)         # shadow opacity per pixel ring, from the frame outwards


def draw_background():
    """White rounded panel with a grey frame and a stepped black shadow around it.

    Each pixel is split by its distance from the panel edge into the parts that
    fall on the white, the frame and each shadow ring; along straight edges
    every pixel falls wholly in one band, at the corners the bands blend.
    """
    panel = box(BG_INSET, BG_INSET, BG_W - BG_INSET, BG_H - BG_INSET, BG_RADIUS)
    # (outer limit of the band as distance from the panel edge, grey, alpha)
    bands = [(-1.0, 255, 255), (0.0, EDGE_GREY, EDGE_ALPHA)]
    bands += [(k + 1.0, 0, a) for k, a in enumerate(SHADOW)]
    rows = []
    for j in range(BG_H):
        row = []
        for i in range(BG_W):
            d = panel(i + 0.5, j + 0.5)
            if d <= -1.5:
                row.append((255, 255, 255, 255))
                continue
            if d >= len(SHADOW) + 0.5:
                row.append((0, 0, 0, 0))
                continue
            lo, prem, alpha = -math.inf, 0.0, 0.0
            for limit, grey, a in bands:
                share = clamp(limit - d + 0.5) - clamp(lo - d + 0.5)
                prem += share * grey * a
                alpha += share * a
                lo = limit
            if alpha < 0.5:
                row.append((0, 0, 0, 0))
            else:
                g = int(round(prem / alpha))
                row.append((g, g, g, int(round(alpha))))
        rows.append(row)
    return rows


# ---------------------------------------------------------------- preview

def composite(p, bg):
    r, g, b, a = p
    return tuple(int(round((c * a + k * (255 - a)) / 255)) for c, k in zip((r, g, b), bg))


def write_previews(folder):
    """Enlarged and real-size views of every icon on several backgrounds, and the
    background picture over grey and over near-black, with its corner enlarged."""
    os.makedirs(folder, exist_ok=True)
    zoom, gap = 8, 8
    backs = [(255, 255, 255), (255, 255, 192), (128, 128, 128), (32, 32, 32)]
    for name, _, _ in ICONS:
        with open(os.path.join(ICON_DIR, name + ".ico"), "rb") as f:
            imgs = read_ico(f.read())
        block_w = sum(n * zoom + gap for n, _ in imgs)
        row_h = max(n for n, _ in imgs) * zoom + gap
        real_w = sum(n + 4 for n, _ in imgs) + gap
        width = max(block_w * 2, real_w * len(backs))
        height = row_h * 2 + max(n for n, _ in imgs) + gap
        sheet = [[(210, 210, 210, 255)] * width for _ in range(height)]

        def put(rows, n, x0, y0, bg, z):
            for j in range(n * z):
                for i in range(n * z):
                    sheet[y0 + j][x0 + i] = composite(rows[j // z][i // z], bg) + (255,)

        for b, bg in enumerate(backs):
            x, y = (b % 2) * block_w, (b // 2) * row_h
            for n, rows in imgs:
                put(rows, n, x, y, bg, zoom)
                x += n * zoom + gap
            x, y = b * real_w, 2 * row_h
            for n, rows in imgs:
                put(rows, n, x, y, bg, 1)
                x += n + 4
        with open(os.path.join(folder, "icon_%s.png" % name), "wb") as f:
            f.write(png(sheet))

    with open(BG_PATH, "rb") as f:
        bg_rows = decode_png(f.read())
    for label, back in (("grey", (128, 128, 128)), ("dark", (24, 24, 28))):
        img = [[composite(p, back) + (255,) for p in row] for row in bg_rows]
        with open(os.path.join(folder, "bg_%s.png" % label), "wb") as f:
            f.write(png(img))
        crop, z = 28, 12
        corner = [[img[j // z][i // z] for i in range(crop * z)] for j in range(crop * z)]
        with open(os.path.join(folder, "bg_corner_%s.png" % label), "wb") as f:
            f.write(png(corner))


def decode_png(data):
    """Reads back the RGBA PNG we wrote (all five filter types)."""
    pos, idat = 8, b""
    while pos < len(data):
        length, tag = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            w, h = struct.unpack_from(">II", body)
        elif tag == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride, rows, prev = 4 * w, [], bytearray(4 * w)
    for j in range(h):
        f = raw[j * (stride + 1)]
        line_ = bytearray(raw[j * (stride + 1) + 1:(j + 1) * (stride + 1)])
        for i in range(stride):
            a = line_[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1:
                line_[i] = (line_[i] + a) & 255
            elif f == 2:
                line_[i] = (line_[i] + b) & 255
            elif f == 3:
                line_[i] = (line_[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
                line_[i] = (line_[i] + pred) & 255
        rows.append([tuple(line_[i:i + 4]) for i in range(0, stride, 4)])
        prev = line_
    return rows


# ---------------------------------------------------------------- main

def main(argv):
    os.makedirs(ICON_DIR, exist_ok=True)
    for name, draw, sizes in ICONS:
        images = []
        for size in sizes:
            c = Canvas(size)
            draw(c)
            images.append((size, c.rgba()))
        with open(os.path.join(ICON_DIR, name + ".ico"), "wb") as f:
            f.write(ico(images))
    with open(BG_PATH, "wb") as f:
        f.write(png(draw_background()))
    if len(argv) == 3 and argv[1] == "--preview":
        write_previews(argv[2])
    elif len(argv) != 1:
        sys.exit("usage: draw_artwork.py [--preview DIR]")


if __name__ == "__main__":
    main(sys.argv)
