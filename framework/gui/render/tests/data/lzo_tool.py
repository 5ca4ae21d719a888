"""The toolkit bitmap format read and written with python3-lzo, for the codec tests.

  lzo_tool.py unpack <file> <out>   prints the header's fields (magic, reserved, compression, width, height,
                                    format, density, reserved) and the frame's unpacked size, and writes
                                    what lzo unpacks of the frame's block
  lzo_tool.py pack <out> <width> <height> <format> <density> <pixels>
                                    writes a packed file of the pixels in the file named, their block made by
                                    lzo.compress(data, 1, False)
"""
import struct
import sys

import lzo


def unpack(path, out):
    data = open(path, "rb").read()
    header = struct.unpack("<IHHiiBBH", data[:20])
    (size,) = struct.unpack("<I", data[20:24])
    print(*header, size)
    with open(out, "wb") as f:
        f.write(lzo.decompress(data[24:], False, size))


def pack(out, width, height, format, density, pixels):
    data = open(pixels, "rb").read()
    header = struct.pack("<IHHiiBBH", 0x0B87EB10, 0, 1, int(width), int(height), int(format), int(density), 0)
    with open(out, "wb") as f:
        f.write(header + struct.pack("<I", len(data)) + lzo.compress(data, 1, False))


if __name__ == "__main__":
    {"unpack": unpack, "pack": pack}[sys.argv[1]](*sys.argv[2:])
