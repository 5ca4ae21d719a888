"""Writes the application views' artwork beside this script: run it again after changing it.

  icons.dat   the views' vector icons, 44 frames, in the toolkit's vector-set format
  nimbus.dat  the Nimbus publishing editor's vector icons, same format
  images.png  the header's player button, 40 x 40 RGBA (drawn at pixel density 2)

Needs only the standard library: the LZO frame is one literal run, which every LZO1X reader takes.
Pass a folder to write there instead (the tests compare its output with the committed files).
"""
import os
import struct
import sys
import zlib


def key(name):
    h = 5381
    for byte in name.encode():
        h = (h * 33 + (byte - 256 if byte > 127 else byte)) & 0xFFFFFFFF
    return h


def lzo_literal_frame(data):
    """The framework's packed form: unpacked length, then an LZO1X block of one literal run and the end marker."""
    run = len(data) - 3
    assert run >= 16
    code = b"\x00" + b"\x00" * ((run - 15 - 1) // 255) + bytes([(run - 15 - 1) % 255 + 1])
    return struct.pack("<I", len(data)) + code + data + b"\x11\x00\x00"


def element(properties):
    out = struct.pack("<I", len(properties))
    for name, text in properties.items():
        data = text.encode()
        out += struct.pack("<QI", key(name), len(data)) + data + b"\0"
    return out


def vector_set(icons):
    data = struct.pack("<I", len(icons))
    for name, size, elements in icons:
        data += struct.pack("<IIffI", key(name), 0, float(size), float(size), len(elements))
        data += b"".join(element(e) for e in elements)
    return b"GLX\x00" + struct.pack("<II", key("VectorSet"), 0) + lzo_literal_frame(data)


def fill(size, align="centre", **more):
    return dict(type="Fill", size=size, align=align, **more)


def tri(size, direction, align="centre", **more):
    return dict(type="TriangleFill", size=size, align=align, direction=direction, **more)


def ring(indent, width="2", **more):
    return dict(type="Circle", indent=indent, width=width, **more)


def arrow(direction, rotate):
    return [fill("3,12", offset="0,3", rotate=rotate), tri("12,8", "top", offset="0,-4", rotate=rotate)]


# A vector's rotation is in turns.
ARROWS = [(f"arrow-{name}", f"{i / 8:g}") for i, name in enumerate(("n", "ne", "e", "se", "s", "sw", "w", "nw"))]

ICONS = [
    ("add", 20, [fill("2,12"), fill("12,2")]),
    *[(name, 24, arrow(name, rotate)) for name, rotate in ARROWS],
    # A speaker: its box, its cone widening to the right, one sound wave at its right.
    ("audition", 20, [fill("4,6", offset="-5,0"), tri("6,12", "left", offset="-1,0"), ring("2", start="0.625",
                                                                                      sweep="0.25")]),
    ("back", 20, [tri("6,10", "left", offset="-3,0"), fill("8,2", offset="2,0")]),
    ("browse", 20, [dict(type="Border", indent="3,4"), fill("2,12", offset="-3,0")]),
    ("cancel", 20, [fill("2,14", rotate="0.125"), fill("2,14", rotate="-0.125")]),
    ("cloud", 20, [dict(type="CircleFill", size="9,9", align="centre", offset="-3,1"),
                   dict(type="CircleFill", size="10,10", align="centre", offset="2,-1"),
                   fill("14,5", offset="0,4", corner="2")]),
    ("control", 20, [ring("4"), fill("2,6", offset="0,-3")]),
    ("cycle", 20, [ring("4", start="0.05", sweep="0.8"), tri("6,5", "right", offset="1,-6")]),
    ("file", 16, [dict(type="Border", indent="3,1", corner="1")]),
    ("filebrowser", 20, [dict(type="Border", indent="3,5", corner="1"), fill("6,2", align="top-left", indent="3,3")]),
    ("filter", 20, [tri("14,8", "bottom", offset="0,-3"), fill("3,6", offset="0,3")]),
    ("folder", 16, [fill("12,8", offset="0,1", corner="1"), fill("5,2", align="top-left", indent="2,3")]),
    ("fullscreen", 24, [dict(type="Border", indent="5", width="2")]),
    ("history", 20, [ring("3"), fill("2,5", offset="0,-2"), fill("4,2", offset="2,0")]),
    ("info", 20, [ring("2", width="1.5"), fill("2,6", offset="0,2"), fill("2,2", offset="0,-3")]),
    ("menu", 20, [fill("12,2", offset="0,-4"), fill("12,2"), fill("12,2", offset="0,4")]),
    ("more", 20, [dict(type="CircleFill", size="3,3", align="centre", offset=f"{x},0") for x in (-5, 0, 5)]),
    ("next", 20, [tri("8,12", "right")]),
    ("ok", 20, [fill("2,7", offset="-3,2", rotate="-0.125"), fill("2,12", offset="2,0", rotate="0.125")]),
    ("play", 20, [tri("10,12", "right", offset="1,0")]),
    ("prev", 20, [tri("8,12", "left")]),
    ("redo", 20, [ring("4", start="0.75", sweep="0.6"), tri("6,6", "right", offset="5,-4")]),
    ("restart", 20, [fill("2,12", offset="-5,0"), tri("9,12", "left", offset="2,0")]),
    ("sample", 16, [fill("2,4", offset=f"{x},0") for x in (-6, -2, 2, 6)] + [fill("2,10", offset="0,0")]),
    ("save", 20, [dict(type="Border", indent="3", corner="1"), fill("6,4", align="top", indent="0,3")]),
    ("shop", 20, [dict(type="Border", indent="3,6,3,3", corner="1"), ring("6,2,6,12", width="1.5", sweep="0.5",
                                                                          start="0.75")]),
    # Five points round a filled middle.
    ("star", 20, [tri("5,8", "top", offset="0,-4", rotate=f"{k / 5:g}") for k in range(5)] +
     [dict(type="CircleFill", size="7,7", align="centre")]),
    ("submenu", 16, [tri("5,8", "right")]),
    ("undo", 20, [ring("4", start="0.65", sweep="0.6"), tri("6,6", "left", offset="-5,-4")]),
    ("warning", 64, [tri("56,50", "top"), fill("6,22", offset="0,0", colour="0"), fill("6,6", offset="0,18",
                                                                                     colour="0")]),
    # Frames the slice editor's sheet selects.
    ("panic", 20, [ring("2", width="2"), fill("2,7", offset="0,-1"), fill("2,2", offset="0,4")]),
    ("remove", 20, [fill("2,12", rotate="0.125"), fill("2,12", rotate="-0.125")]),
    ("track", 20, [ring("3", width="1.5"), dict(type="CircleFill", size="5,5", align="centre")]),
    # Frames the views do not select yet.
    ("check", 20, [fill("2,6", offset="-3,2", rotate="-0.125"), fill("2,11", offset="2,0", rotate="0.125")]),
    ("close", 20, [fill("2,12", rotate="0.125"), fill("2,12", rotate="-0.125")]),
    ("search", 20, [ring("3,3,7,7"), fill("2,6", offset="4,4", rotate="-0.125")]),
]

NIMBUS = [
    ("publish", 20, [tri("12,8", "top", offset="0,-3"), fill("2,8", offset="0,3")]),
    ("remove", 20, [fill("2,12", rotate="0.125"), fill("2,12", rotate="-0.125")]),
    ("tag", 20, [fill("10,10", corner="2", rotate="0.125"), dict(type="CircleFill", size="3,3", align="centre",
                                                              offset="-2,-2", colour="0")]),
]


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


def player_pixel(x, y):
    """A white keyboard of five keys with three black keys, on transparent, soft at its edges."""
    inside = 4 <= x < 36 and 8 <= y < 32
    if not inside:
        return (255, 255, 255, 0)
    if (x - 4) % 6 == 5 and x < 34:
        return (40, 40, 40, 255)
    if y < 22 and (x - 4) % 6 in (3, 4, 5, 0) and 7 <= x < 33 and ((x - 1) // 6) % 5 in (0, 1, 3):
        return (24, 24, 24, 255)
    return (235, 235, 235, 255)


def main(folder):
    outputs = {
        "icons.dat": vector_set(ICONS),
        "nimbus.dat": vector_set(NIMBUS),
        "images.png": png(40, 40, player_pixel),
    }
    for name, data in outputs.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
