"""Draws the 128x128 PNG icon of the OpenFX bundle: the SVG's picture (three
discs, red, green and blue, added where they overlap) rasterised with 4x4
samples per pixel, written with nothing but the standard library."""
import struct
import sys
import zlib

SIZE = 128
BACKGROUND = (0x1B, 0x1D, 0x24)
DISCS = [((52, 56), (255, 42, 42)), ((76, 56), (42, 255, 74)), ((64, 76), (42, 92, 255))]
RADIUS = 34
CORNER = 20


def inside_rounded_square(x, y):
    cx = min(max(x, CORNER), SIZE - CORNER)
    cy = min(max(y, CORNER), SIZE - CORNER)
    return (x - cx) ** 2 + (y - cy) ** 2 <= CORNER ** 2


def colour_at(x, y):
    if not inside_rounded_square(x, y):
        return None
    r, g, b = BACKGROUND
    for (cx, cy), (dr, dg, db) in DISCS:
        if (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS ** 2:
            # Screen blend at 90 % opacity.
            r = r + (255 - r) * dr * 0.9 / 255
            g = g + (255 - g) * dg * 0.9 / 255
            b = b + (255 - b) * db * 0.9 / 255
    return r, g, b


def pixel(px, py):
    n = 4
    acc = [0.0, 0.0, 0.0, 0.0]
    for j in range(n):
        for i in range(n):
            c = colour_at(px + (i + 0.5) / n, py + (j + 0.5) / n)
            if c is None:
                continue
            acc[0] += c[0]
            acc[1] += c[1]
            acc[2] += c[2]
            acc[3] += 1
    if acc[3] == 0:
        return (0, 0, 0, 0)
    return tuple(round(v / acc[3]) for v in acc[:3]) + (round(255 * acc[3] / (n * n)),)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main(path):
    rows = b"".join(b"\0" + bytes(v for x in range(SIZE) for v in pixel(x, y)) for y in range(SIZE))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1])
