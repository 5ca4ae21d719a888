#!/usr/bin/env python3
"""Draws the recorder's three cursor pictures at density 2 (32 x 32 pixels
for 16 x 16 points): white shapes with a black outline, anti-aliased by 4 x 4
supersampling. Run from this folder to remake ArrowX2.png, HandX2.png and
ZoomX2.png."""
import math
import struct
import zlib

SIZE = 32
SUB = 4


def inside_polygon(points, x, y):
    hit = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def arrow(x, y):
    shape = [(2, 2), (2, 26), (8, 20), (12, 29), (16, 27), (12, 18.5), (20, 18.5)]
    if inside_polygon(shape, x, y):
        edge = min(distance_to_segment(x, y, *shape[i], *shape[(i + 1) % len(shape)]) for i in range(len(shape)))
        return "black" if edge < 1.5 else "white"
    return None


def hand(x, y):
    # A finger pointing up over a rounded palm.
    finger = distance_to_segment(x, y, 12, 5, 12, 17) - 3
    palm = max(abs(x - 16) - 8, abs(y - 22) - 7)
    shape = min(finger, palm)
    if shape < 0:
        return "black" if shape > -1.5 else "white"
    return None


def zoom(x, y):
    lens = math.hypot(x - 13, y - 13) - 9
    handle = distance_to_segment(x, y, 19.5, 19.5, 28, 28) - 2.5
    if lens < 0:
        if lens > -1.6:
            return "black"
        plus = (abs(x - 13) < 1 and abs(y - 13) < 5) or (abs(y - 13) < 1 and abs(x - 13) < 5)
        return "black" if plus else "white"
    if handle < 0:
        return "black"
    return None


def render(shape):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            cover = shade = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    colour = shape(px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB)
                    if colour:
                        cover += 1
                        shade += 255 if colour == "white" else 0
            alpha = round(255 * cover / (SUB * SUB))
            value = round(shade / cover) if cover else 0
            row += bytes([value, value, value, alpha])
        rows.append(bytes(row))
    return b"".join(rows)


def write_png(name, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(name, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) +
                  chunk(b"IEND", b""))


for file, shape in (("ArrowX2.png", arrow), ("HandX2.png", hand), ("ZoomX2.png", zoom)):
    write_png(file, render(shape))
