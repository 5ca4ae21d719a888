#!/usr/bin/python3
"""Adds a loop to a WAV or AIFF file, as a sampler or an editor writes one.

Usage: add_loop.py FILE START END

END is the loop's last frame (inclusive). A WAV file gets a "smpl" chunk
with one forward loop; an AIFF file gets a "MARK" chunk with two markers at
START and END + 1 and an "INST" chunk whose sustain loop runs between them.
The container's size field is updated; nothing else of the file changes.
"""

import struct
import sys

name, start, end = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(name, "rb") as file:
    data = bytearray(file.read())

if data[:4] == b"RIFF":
    sampler = struct.pack("<9I", 0, 0, 0, 60, 0, 0, 0, 1, 0) + struct.pack("<6I", 0, 0, start, end, 0, 0)
    data += b"smpl" + struct.pack("<I", len(sampler)) + sampler
    struct.pack_into("<I", data, 4, len(data) - 8)
elif data[:4] == b"FORM":
    def marker(id, position, text):
        label = bytes([len(text)]) + text
        if len(label) % 2:
            label += b"\0"
        return struct.pack(">HI", id, position) + label

    marks = struct.pack(">H", 2) + marker(1, start, b"begin") + marker(2, end + 1, b"end")
    # base note, detune, low and high note and velocity, gain; sustain loop
    # (forward, markers 1 and 2); release loop (none).
    instrument = struct.pack(">bbbbbbh", 60, 0, 0, 127, 0, 127, 0) + struct.pack(">hhh", 1, 1, 2)
    instrument += struct.pack(">hhh", 0, 0, 0)
    for id, body in ((b"MARK", marks), (b"INST", instrument)):
        data += id + struct.pack(">I", len(body)) + body
        if len(body) % 2:
            data += b"\0"
    struct.pack_into(">I", data, 4, len(data) - 8)
else:
    sys.exit(f"{name} is neither RIFF nor FORM")

with open(name, "wb") as file:
    file.write(data)
