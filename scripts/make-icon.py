#!/usr/bin/env python3
"""Draws the program's icon, a red push-pin, and writes res/Kestrow.ico (48, 32, 24, 16 px, 32 bpp) and the
pointer shown while the user points at a window to pin, res/Pin.cur (32 and 64 px: the cursor sizes of 100 and
200 % scaling; the system scales the 64 px image down for the sizes between), its hot spot at the needle's tip.

Pure standard library so that a fresh machine can regenerate it; the output is deterministic.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SIZES = (48, 32, 24, 16)
# Stored as PNG: a fifth of the bytes (Windows Vista and later read both kinds, at any size). The 16 px image, the
# small icon of a 96-dpi start-up and its tray icon, stays a plain bitmap; the 32 px one, read at start for the
# window's large icon, is PNG too, as the executable's size ceiling needs its 3 KB.
PNG_SIZES = (48, 32, 24)
CURSOR_SIZES = (32, 64)
CURSOR_PNG_SIZES = CURSOR_SIZES
SUPERSAMPLE = 6  # samples per pixel edge: enough for smooth edges at 16 px

# The pin leans 45 degrees, head upper right, needle tip lower left. Units: the icon is 1 x 1, y down.
AXIS = (math.sqrt(0.5), -math.sqrt(0.5))  # from the needle towards the head
ACROSS = (-AXIS[1], AXIS[0])
TIP = (0.10, 0.90)
COLLAR = (0.40, 0.60)
HEAD = (0.66, 0.34)
HEAD_R = 0.25

RED = (214, 36, 40)
DARK_RED = (110, 12, 16)
STEEL = (150, 156, 166)
DARK_STEEL = (70, 74, 82)
LIGHT = (-0.45, -0.6, 0.66)  # from the upper left, towards the viewer


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def segment_distance(p, a, b):
    """Distance from p to segment ab and the position along it (0 at a, 1 at b)."""
    ab, ap = sub(b, a), sub(p, a)
    t = max(0.0, min(1.0, dot(ap, ab) / dot(ab, ab)))
    q = (a[0] + ab[0] * t, a[1] + ab[1] * t)
    return math.hypot(p[0] - q[0], p[1] - q[1]), t


def shade(base, normal, shine):
    n = math.sqrt(dot(normal, normal)) or 1.0
    lit = max(0.0, dot(normal, LIGHT) / (n * math.sqrt(dot(LIGHT, LIGHT))))
    k = 0.55 + 0.6 * lit
    spec = shine * lit ** 24
    return tuple(min(255.0, c * k + 255 * spec) for c in base)


def needle(p):
    d, t = segment_distance(p, TIP, COLLAR)
    return d - (0.02 + 0.02 * t)  # tapers to the tip


def collar(p):
    c = sub(p, COLLAR)
    u, v = dot(c, AXIS), dot(c, ACROSS)
    return max(abs(u) - 0.045, abs(v) - 0.20)


def neck(p):
    a = (COLLAR[0] + AXIS[0] * 0.04, COLLAR[1] + AXIS[1] * 0.04)
    d, t = segment_distance(p, a, HEAD)
    return d - (0.075 + 0.05 * t)


def head(p):
    return math.hypot(p[0] - HEAD[0], p[1] - HEAD[1]) - HEAD_R


def cylinder_normal(p, centre, radius):
    v = dot(sub(p, centre), ACROSS) / radius
    v = max(-1.0, min(1.0, v))
    return (ACROSS[0] * v, ACROSS[1] * v, math.sqrt(1 - v * v))


def head_normal(p):
    x, y = (p[0] - HEAD[0]) / HEAD_R, (p[1] - HEAD[1]) / HEAD_R
    return (x, y, math.sqrt(max(0.0, 1 - x * x - y * y)))


def sample(p, outline):
    """Colour (r, g, b) and opacity of the icon at point p, later shapes painted over earlier ones."""
    colour, alpha = None, 0.0
    layers = (
        (needle, STEEL, DARK_STEEL, lambda p: cylinder_normal(p, TIP, 0.03), 0.8),
        (collar, RED, DARK_RED, lambda p: cylinder_normal(p, COLLAR, 0.21), 0.4),
        (neck, RED, DARK_RED, lambda p: cylinder_normal(p, HEAD, 0.12), 0.4),
        (head, RED, DARK_RED, head_normal, 0.9),
    )
    for sdf, fill, edge, normal, shine in layers:
        d = sdf(p)
        if d < 0:
            colour, alpha = (edge if d > -outline else shade(fill, normal(p), shine)), 1.0
    return colour, alpha


def render(size):
    """Rows of (b, g, r, a) top to bottom; colours are averaged premultiplied, then un-premultiplied."""
    outline = 1.0 / size  # one pixel at every size
    n = SUPERSAMPLE
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    p = ((x + (sx + 0.5) / n) / size, (y + (sy + 0.5) / n) / size)
                    colour, a = sample(p, outline)
                    if a:
                        for i in range(3):
                            acc[i] += colour[i] * a
                        acc[3] += a
            cover = acc[3] / (n * n)
            if cover == 0:
                row.append((0, 0, 0, 0))
            else:
                r, g, b = (round(acc[i] / acc[3]) for i in range(3))
                row.append((b, g, r, round(cover * 255)))
        rows.append(row)
    return rows


def dib(size, rows):
    """A 32-bpp icon image: BITMAPINFOHEADER (double height), bottom-up BGRA, then the 1-bpp AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes(c for px in row for c in px) for row in reversed(rows))
    stride = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, px in enumerate(row):
            if px[3] == 0:  # transparent where a viewer ignores the alpha channel
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + pixels + bytes(mask)


def png(size, rows):
    """The same pixels as a PNG: RGBA, top-down, one filter byte per row, no gamma or colour chunks."""

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + bytes(c for b, g, r, a in row for c in (r, g, b, a)) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def icon_file(sizes, png_sizes, hotspot=None):
    """An .ico (hotspot None) or a .cur file: the same directory, whose two words per image are the planes and
    bit count of an icon and the hot spot of a cursor."""
    images = [(png if s in png_sizes else dib)(s, render(s)) for s in sizes]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1 if hotspot is None else 2, len(images))
    for s, image in zip(sizes, images):
        words = (1, 32) if hotspot is None else (round(hotspot[0] * (s - 1)), round(hotspot[1] * (s - 1)))
        directory += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, *words, len(image), offset)
        offset += len(image)
    return directory + b"".join(images)


def main():
    res = Path(__file__).resolve().parent.parent / "res"
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else res / "Kestrow.ico"
    cursor = Path(sys.argv[2]) if len(sys.argv) > 2 else res / "Pin.cur"
    for path, sizes, png_sizes, hotspot in ((out, SIZES, PNG_SIZES, None),
                                            (cursor, CURSOR_SIZES, CURSOR_PNG_SIZES, TIP)):
        data = icon_file(sizes, png_sizes, hotspot)
        path.write_bytes(data)
        print(f"{path}: {len(data)} bytes, {', '.join(f'{s}x{s}' for s in sizes)} at 32 bpp "
              f"({', '.join(map(str, png_sizes))} as PNG)")


if __name__ == "__main__":
    main()
