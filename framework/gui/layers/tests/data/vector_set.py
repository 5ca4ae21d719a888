"""Vector icon-set files written with python3-lzo, for the vector-set tests.

  vector_set.py <out> <json>   writes the set the JSON describes:
    {"icons": [{"key": name, "width": w, "height": h, "elements": [{property: text, ...}, ...]}, ...],
     "header": hex of the first 8 bytes (default the set's own),
     "count": an icon count to write instead of the real one,
     "raw": hex of unpacked data to pack instead of the icons}
  Each property key is written with 7 in its high 32 bits: only the low 32 bits name the property.
"""
import json
import struct
import sys

import lzo


def key(name):
    h = 5381
    for byte in name.encode():
        signed = byte - 256 if byte > 127 else byte
        h = (h * 33 + signed) & 0xFFFFFFFF
    return h


def element(properties):
    out = struct.pack("<I", len(properties))
    for name, text in properties.items():
        data = text.encode()
        out += struct.pack("<QI", (7 << 32) | key(name), len(data)) + data + b"\0"
    return out


def icons(spec):
    out = struct.pack("<I", spec.get("count", len(spec["icons"])))
    for icon in spec["icons"]:
        out += struct.pack("<IIffI", key(icon["key"]), 0, icon["width"], icon["height"], len(icon["elements"]))
        out += b"".join(element(e) for e in icon["elements"])
    return out


def main(path, text):
    spec = json.loads(text)
    header = bytes.fromhex(spec["header"]) if "header" in spec else b"GLX\x00" + struct.pack("<I", 0x2557F704)
    data = bytes.fromhex(spec["raw"]) if "raw" in spec else icons(spec)
    with open(path, "wb") as f:
        f.write(header + struct.pack("<I", 0) + struct.pack("<I", len(data)) + lzo.compress(data, 1, False))


if __name__ == "__main__":
    main(*sys.argv[1:])
