#!/usr/bin/env python3
"""Draws Corvanta's logo, a ring in the seven accent colours round a white lens on a dark
rounded square, as a 512 x 512 RGBA PNG. Run once; the PNG is kept in assets/icons."""

import math
import struct
import sys
import zlib

SIZE = 512
SAMPLES = 3  # per axis, for smooth edges
ACCENTS = [0xFF4860, 0xFF9E36, 0xF8E44C, 0x54DE7A, 0x3EC6FF, 0x546EFF, 0xBA5CFF]
BACKGROUND_TOP = (0x22, 0x1F, 0x2B)
BACKGROUND_BOTTOM = (0x0C, 0x0B, 0x10)


def accent(t):
    """The accent colours round the circle, t in [0, 1)."""
    p = t * len(ACCENTS)
    i = int(p) % len(ACCENTS)
    f = p - int(p)
    a, b = ACCENTS[i], ACCENTS[(i + 1) % len(ACCENTS)]
    return tuple(((a >> s) & 0xFF) * (1 - f) + ((b >> s) & 0xFF) * f for s in (16, 8, 0))


def inside_squircle(x, y, half, power=5.0):
    return abs(x / half) ** power + abs(y / half) ** power <= 1.0


def sample(x, y):
    """Colour and coverage of one point, centre at 0, 0, the square from -1 to 1."""
    if not inside_squircle(x, y, 0.94):
        return (0, 0, 0), 0.0
    shade = (y + 1) / 2
    colour = tuple(BACKGROUND_TOP[i] * (1 - shade) + BACKGROUND_BOTTOM[i] * shade for i in range(3))
    r = math.hypot(x, y)
    angle = (math.atan2(y, x) + math.pi / 2) / (2 * math.pi) % 1.0
    # The ring is open towards the upper right, like a C turning into a lens.
    gap = 0.09 <= angle <= 0.19
    if 0.44 <= r <= 0.66 and not gap:
        colour = accent(angle)
    if r <= 0.24:
        colour = (0xF4, 0xF2, 0xF8)
    if math.hypot(x - 0.56, y + 0.56) <= 0.09:
        colour = accent(0.14)
    return colour, 1.0


def render():
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            total = [0.0, 0.0, 0.0]
            cover = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = ((px + (sx + 0.5) / SAMPLES) / SIZE) * 2 - 1
                    y = ((py + (sy + 0.5) / SAMPLES) / SIZE) * 2 - 1
                    colour, alpha = sample(x, y)
                    cover += alpha
                    for i in range(3):
                        total[i] += colour[i] * alpha
            n = SAMPLES * SAMPLES
            if cover > 0:
                row += bytes(int(round(total[i] / cover)) for i in range(3))
            else:
                row += b"\0\0\0"
            row.append(int(round(cover / n * 255)))
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "assets/icons/corvanta-logo.png"
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(render(), 9)) + chunk(b"IEND", b"")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
