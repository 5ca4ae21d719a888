"""Writes the shell's own artwork beside this script: run it again after changing it.

  logo.png       the maker's mark: a ring cut by a slanted kerf, white on transparent, 48 x 48 (drawn at 24)
  orv-icons.dat  the shell's vector icons (close, next, busy) in the toolkit's vector-set format
"""
import os
import struct

import lzo
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))


def logo():
    scale = 4
    size = 48 * scale
    image = Image.new("LA", (size, size), (255, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse((4 * scale, 4 * scale, 44 * scale, 44 * scale), fill=(255, 255))
    draw.ellipse((13 * scale, 13 * scale, 35 * scale, 35 * scale), fill=(255, 0))
    draw.polygon([(26 * scale, 0), (31 * scale, 0), (22 * scale, size), (17 * scale, size)], fill=(255, 0))
    image.resize((48, 48), Image.LANCZOS).save(os.path.join(HERE, "logo.png"), optimize=True)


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
    ("close", [{"type": "Fill", "size": "2,14", "align": "center", "rotate": "45"},
               {"type": "Fill", "size": "2,14", "align": "center", "rotate": "-45"}]),
    ("next", [{"type": "TriangleFill", "size": "8,12", "align": "center", "direction": "right"}]),
    ("busy", [{"type": "Circle", "indent": "2", "width": "2", "start": "0", "sweep": "0.75"}]),
]


def icons():
    data = struct.pack("<I", len(ICONS))
    for name, elements in ICONS:
        data += struct.pack("<IIffI", key(name), 0, 16.0, 16.0, len(elements))
        data += b"".join(element(e) for e in elements)
    header = b"GLX\x00" + struct.pack("<I", key("VectorSet")) + struct.pack("<I", 0)
    with open(os.path.join(HERE, "orv-icons.dat"), "wb") as f:
        f.write(header + struct.pack("<I", len(data)) + lzo.compress(data, 1, False))


if __name__ == "__main__":
    logo()
    icons()
