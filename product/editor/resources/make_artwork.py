"""Writes the slice editor's artwork beside this script: run it again after changing it.

  kerf-icons.dat   the editor's vector icons, 10 frames, in the toolkit's vector-set format
  v2-graphics.png  the chain, export-mode and two export-drag pictures, 128 x 104 RGBA (pixel density 2)
  texture.bmp      the grain tiled behind section bodies and knobs, 16 x 16, 24-bit

The vector-set and PNG writers are the application views' (instrument/ui/resources/make_artwork.py).
Pass a folder to write there instead.
"""
import importlib.util
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# Tests run this script: the source tree gets no bytecode cache.
sys.dont_write_bytecode = True
_spec = importlib.util.spec_from_file_location(
    "plexa_artwork", os.path.join(HERE, "..", "..", "..", "instrument", "ui", "resources", "make_artwork.py"))
plexa = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(plexa)
fill, tri, ring = plexa.fill, plexa.tri, plexa.ring

ICONS = [
    ("ins", 20, [dict(type="Border", indent="3,5", corner="2")] +
     [fill("2,6", offset=f"{x},-1") for x in (-4, 0, 4)]),
    ("trim", 20, [fill("2,14", offset="-6,0"), fill("2,14", offset="6,0"), fill("8,2")]),
    ("marker", 20, [fill("2,14"), tri("6,5", "bottom", offset="0,-6")]),
    ("loop", 20, [ring("4", start="0.1", sweep="0.8"), tri("5,5", "right", offset="2,-6")]),
    ("power", 20, [ring("4", start="0.6", sweep="0.8"), fill("2,7", offset="0,-3")]),
    ("unlink", 20, [dict(type="Border", indent="3,7,11,7", corner="2"), dict(type="Border", indent="11,7,3,7",
                                                                               corner="2")]),
    ("ext", 20, [fill("2,12", offset="-5,0"), tri("10,10", "right", offset="2,0")]),
    ("release", 20, [fill("10,2", offset="-2,-4"), tri("6,8", "right", offset="4,1")]),
    ("midi", 20, [ring("3"), *[dict(type="CircleFill", size="2,2", align="centre", offset=o)
                               for o in ("-4,0", "4,0", "0,-4", "-3,-3", "3,-3")]]),
    # The export strip's slice button: a slice cut out of the loop's bars.
    ("slice", 20, [fill("2,6", offset="-6,0"), dict(type="Border", indent="6,3", corner="1"), fill("2,6", offset="6,0")]),
]

ACCENT = (230, 255, 4, 255)
CLEAR = (255, 255, 255, 0)


def in_cog(u, v, cx, cy):
    """Eight teeth out to 7.5 units round a wheel of 5.5, with a hole of 2.5."""
    r = math.hypot(u - cx, v - cy)
    if r < 2.5:
        return False
    tooth = (math.atan2(v - cy, u - cx) / (2 * math.pi) * 8) % 1
    return r <= (7.5 if 0.25 <= tooth < 0.75 else 5.5)


def cog_pixel(px, py, cx, cy):
    """White, its edges antialiased by 4 x 4 samples a pixel."""
    inside = sum(in_cog((px + (i + 0.5) / 4) / 2, (py + (j + 0.5) / 4) / 2, cx, cy) for i in range(4) for j in range(4))
    return (255, 255, 255, round(255 * inside / 16))


def graphics_pixel(px, py):
    """Chain links at 0,0; the export-mode cog at 40,0; a slice and a loop drag picture below. The frames are
    in the sheet's units, two pixels each at the bitmap's density of 2."""
    u, v = (px + 0.5) / 2, (py + 0.5) / 2
    x, y = int(u), int(v)
    if y < 20:
        if x < 20:
            return (220, 220, 220, 255) if 6 <= y < 14 and (x in (3, 4, 9, 10, 15, 16) or y in (6, 13)) else CLEAR
        if 40 <= x < 60:
            return cog_pixel(px, py, 50, 10)
        return CLEAR
    if x < 32:
        return ACCENT if 8 <= x < 24 and 28 <= y < 44 and (x - 8) % 6 < 3 else CLEAR
    return ACCENT if 8 <= (x - 32) < 24 and 28 <= y < 44 and (y in (28, 43) or (x - 32) in (8, 23)) else CLEAR


def bmp(width, height, pixel):
    row = (3 * width + 3) // 4 * 4
    pixels = b"".join(b"".join(bytes(pixel(x, y)[2::-1]) for x in range(width)).ljust(row, b"\0")
                      for y in reversed(range(height)))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0, 14 + len(header)) + header + pixels


def grain_pixel(x, y):
    level = 26 + (x * 7 + y * 13 + (x * y) % 5) % 6
    return (level, level, level)


def main(folder):
    outputs = {
        "kerf-icons.dat": plexa.vector_set(ICONS),
        "v2-graphics.png": plexa.png(128, 104, graphics_pixel),
        "texture.bmp": bmp(16, 16, grain_pixel),
    }
    for name, data in outputs.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else HERE)
