"""Writes the IDE's icons beside this script: run it again after changing it.

  ide-icons.png  the tab icons as a strip of 32-point tiles drawn at pixel density 2, white on
                 transparent for the style to tint: tile 0 Builder (a trowel over a brick), tile 1
                 Settings (a cog)
  ide-icons.dat  the vector tab icons (debug, ui) in the toolkit's vector-set format
"""
import math
import os
import struct

import lzo
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
TILE = 64
SCALE = 4


def builder(draw, x0):
    s = SCALE
    # The brick, two courses.
    draw.rectangle((x0 + 8 * s, 38 * s, x0 + 56 * s, 56 * s), fill=(255, 255))
    draw.rectangle((x0 + 8 * s, 46 * s, x0 + 56 * s, 48 * s), fill=(255, 0))
    draw.rectangle((x0 + 31 * s, 38 * s, x0 + 33 * s, 46 * s), fill=(255, 0))
    draw.rectangle((x0 + 19 * s, 48 * s, x0 + 21 * s, 56 * s), fill=(255, 0))
    draw.rectangle((x0 + 43 * s, 48 * s, x0 + 45 * s, 56 * s), fill=(255, 0))
    # The trowel: a blade and its handle.
    draw.polygon([(x0 + 14 * s, 30 * s), (x0 + 40 * s, 6 * s), (x0 + 46 * s, 12 * s), (x0 + 22 * s, 34 * s)],
                 fill=(255, 255))
    draw.line((x0 + 44 * s, 10 * s, x0 + 56 * s, 22 * s), fill=(255, 255), width=5 * s)


def settings(draw, x0):
    s = SCALE
    cx, cy = x0 + 32 * s, 32 * s
    teeth = []
    for i in range(16):
        angle = i * math.pi / 8
        radius = 26 if i % 2 == 0 else 19
        for offset in (-0.17, 0.17):
            teeth.append((cx + radius * s * math.cos(angle + offset), cy + radius * s * math.sin(angle + offset)))
    draw.polygon(teeth, fill=(255, 255))
    draw.ellipse((cx - 8 * s, cy - 8 * s, cx + 8 * s, cy + 8 * s), fill=(255, 0))


def strip():
    image = Image.new("LA", (2 * TILE * SCALE, TILE * SCALE), (255, 0))
    draw = ImageDraw.Draw(image)
    builder(draw, 0)
    settings(draw, TILE * SCALE)
    image = image.resize((2 * TILE, TILE), Image.LANCZOS)
    image.save(os.path.join(HERE, "ide-icons.png"), optimize=True)


def key(name):
    h = 5381
    for byte in name.encode():
        h = (h * 33 + (byte - 256 if byte > 127 else byte)) & 0xFFFFFFFF
    return h


def element(properties):
    out = struct.pack("<I", len(properties))
    for name, text in properties.items():
        data = text.encode()
        out += struct.pack("<QI", key(name), len(data)) + data + b"\0"
    return out


ICONS = [
    # A beetle: body, head and three legs a side.
    ("debug", [{"type": "CircleFill", "size": "12,16", "align": "centre", "offset": "0,3"},
               {"type": "CircleFill", "size": "8", "align": "centre", "offset": "0,-7"},
               {"type": "Fill", "size": "22,2", "align": "centre", "offset": "0,0"},
               {"type": "Fill", "size": "22,2", "align": "centre", "offset": "0,5", "rotate": "15"},
               {"type": "Fill", "size": "22,2", "align": "centre", "offset": "0,-5", "rotate": "-15"}]),
    # A window: its frame, title bar and a panel.
    ("ui", [{"type": "Border", "size": "24,20", "align": "centre", "width": "2", "corner": "2"},
            {"type": "Fill", "size": "24,5", "align": "centre", "offset": "0,-7.5"},
            {"type": "Fill", "size": "8,9", "align": "centre", "offset": "-5,3"}]),
]


def icons():
    data = struct.pack("<I", len(ICONS))
    for name, elements in ICONS:
        data += struct.pack("<IIffI", key(name), 0, 32.0, 32.0, len(elements))
        data += b"".join(element(e) for e in elements)
    header = b"GLX\x00" + struct.pack("<I", key("VectorSet")) + struct.pack("<I", 0)
    with open(os.path.join(HERE, "ide-icons.dat"), "wb") as f:
        f.write(header + struct.pack("<I", len(data)) + lzo.compress(data, 1, False))


if __name__ == "__main__":
    strip()
    icons()
