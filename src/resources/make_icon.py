#!/usr/bin/env python3
"""Draws the application icon: a few shapes in one eighth of a square,
mirrored about both axes and both diagonals, as the program's own mirror
pattern folds a picture. Writes the vector form (prismule.svg) and the
pixel sizes the hicolor theme and the window use (prismule-<n>.png).

Run it again after changing a shape; its output is committed, so the build
needs nothing but the files. Python 3 standard library only."""

import os
import struct
import sys
import zlib

BACKGROUND = (29, 53, 87)
CORNER_RADIUS = 0.22  # of the half side

# Each shape: colour and polygon in one eighth, coordinates in [-1, 1] with
# the centre at 0, x to the right and y downwards. The mirrors make the rest.
MOTIF = [
    ((241, 180, 52), [(0.16, 0.0), (0.52, 0.16), (0.86, 0.0), (0.52, -0.16)]),
    ((69, 173, 168), [(0.12, 0.12), (0.30, 0.46), (0.66, 0.66), (0.46, 0.30)]),
    ((236, 94, 112), [(0.50, 0.22), (0.70, 0.28), (0.60, 0.40)]),
    ((250, 243, 221), [(0.0, -0.14), (0.14, 0.0), (0.0, 0.14), (-0.14, 0.0)]),
]

MIRRORS = [
    lambda x, y: (x, y), lambda x, y: (y, x), lambda x, y: (-x, y), lambda x, y: (y, -x),
    lambda x, y: (x, -y), lambda x, y: (-y, x), lambda x, y: (-x, -y), lambda x, y: (-y, -x),
]


def shapes():
    """Every mirrored copy of the motif, in drawing order."""
    result = []
    for colour, polygon in MOTIF:
        seen = set()
        for mirror in MIRRORS:
            copy = tuple(mirror(x, y) for x, y in polygon)
            key = frozenset(copy)
            if key not in seen:
                seen.add(key)
                result.append((colour, copy))
    return result


def inside_polygon(px, py, polygon):
    inside = False
    n = len(polygon)
    for i in range(n):
        x1, y1 = polygon[i]
        x2, y2 = polygon[(i + 1) % n]
        if (y1 > py) != (y2 > py):
            if px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                inside = not inside
    return inside


def inside_background(px, py):
    limit = 1.0 - CORNER_RADIUS
    dx = max(abs(px) - limit, 0.0)
    dy = max(abs(py) - limit, 0.0)
    return abs(px) <= 1.0 and abs(py) <= 1.0 and dx * dx + dy * dy <= CORNER_RADIUS ** 2


def render(size, samples=4):
    layers = [(colour, polygon,
               (min(x for x, _ in polygon), max(x for x, _ in polygon),
                min(y for _, y in polygon), max(y for _, y in polygon)))
              for colour, polygon in shapes()]
    rows = []
    for j in range(size):
        row = bytearray()
        for i in range(size):
            r = g = b = a = 0.0
            for sj in range(samples):
                for si in range(samples):
                    px = ((i + (si + 0.5) / samples) / size) * 2 - 1
                    py = ((j + (sj + 0.5) / samples) / size) * 2 - 1
                    if not inside_background(px, py):
                        continue
                    colour = BACKGROUND
                    for layer_colour, polygon, (x0, x1, y0, y1) in layers:
                        if x0 <= px <= x1 and y0 <= py <= y1 and inside_polygon(px, py, polygon):
                            colour = layer_colour
                    r += colour[0]
                    g += colour[1]
                    b += colour[2]
                    a += 1
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a),
                              round(255 * a / samples ** 2)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(kind, payload):
        return (struct.pack(">I", len(payload)) + kind + payload
                + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def write_svg(path):
    def point(x, y):
        return f"{(x + 1) * 128:.2f},{(y + 1) * 128:.2f}"

    radius = CORNER_RADIUS * 128
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
             'viewBox="0 0 256 256">',
             f'  <rect x="0" y="0" width="256" height="256" rx="{radius:.2f}" '
             f'fill="#{BACKGROUND[0]:02x}{BACKGROUND[1]:02x}{BACKGROUND[2]:02x}"/>']
    for colour, polygon in shapes():
        points = " ".join(point(x, y) for x, y in polygon)
        lines.append(f'  <polygon points="{points}" '
                     f'fill="#{colour[0]:02x}{colour[1]:02x}{colour[2]:02x}"/>')
    lines.append("</svg>")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    folder = os.path.dirname(os.path.abspath(sys.argv[0]))
    write_svg(os.path.join(folder, "prismule.svg"))
    for size in (16, 32, 48, 64, 128, 256):
        write_png(os.path.join(folder, f"prismule-{size}.png"), size, render(size))


if __name__ == "__main__":
    main()
