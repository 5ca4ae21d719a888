"""BMP fixtures written field by field with struct, and PIL's reading of a BMP, for the codec tests.

  bmp_tool.py fixtures <folder>   writes <name>.bmp for every fixture, with <name>.raw (its pixels top row
                                  first, in the file's own B, G, R (A) order) where it is one the decoder
                                  reads; prints "<name> <format> <width> <height>", or "<name> fails"
  bmp_tool.py read <file> <out>   prints the 14 header fields a 40-byte header holds and writes the pixels
                                  PIL reads, as RGB
"""
import struct
import sys

from PIL import Image


def pixel(x, y, channels):
    return bytes((x * 41 + y * 23 + c * 67 + x * y) % 256 for c in range(channels))


def write(folder, name, width, height, bits, top_down=False, info_size=40, gap=0, compression=0, colours=0):
    """Rows of bits per pixel (24 or 32 carry pixels; others only the size of their rows), padded to 4 bytes."""
    channels = max(bits // 8, 1)
    rows = [b"".join(pixel(x, y, channels) for x in range(width)) for y in range(height)]
    stored = rows if top_down else rows[::-1]
    body = b"".join(row + b"\0" * (-len(row) % 4) for row in stored)
    palette = b"\0\0\0\0" * colours
    offset = 14 + info_size + len(palette) + gap
    info = struct.pack("<IiiHHIIiiII", info_size, width, -height if top_down else height, 1, bits, compression,
                       len(body), 2835, 2835, colours, 0)
    info += b"\0" * (info_size - len(info))
    data = b"BM" + struct.pack("<IHHI", offset + len(body), 0, 0, offset) + info + palette + b"\0" * gap + body
    with open("%s/%s.bmp" % (folder, name), "wb") as f:
        f.write(data)
    if bits in (24, 32) and compression == 0:
        with open("%s/%s.raw" % (folder, name), "wb") as f:
            f.write(b"".join(rows))
        print(name, 1 if bits == 24 else 3, width, height)
    else:
        print(name, "fails")


def fixtures(folder):
    write(folder, "bottom_up_24bit_3_wide", 3, 4, 24)
    write(folder, "top_down_32bit", 5, 3, 32, top_down=True)
    write(folder, "header_124_bytes_24bit", 7, 5, 24, info_size=124)
    write(folder, "gap_before_rows_24bit", 6, 2, 24, gap=10)
    write(folder, "top_down_24bit_1_wide", 1, 6, 24, top_down=True)
    write(folder, "palette_8bit", 8, 4, 8, colours=256)
    write(folder, "rgb_16bit", 8, 4, 16)
    write(folder, "run_length_8bit", 8, 4, 8, compression=1, colours=256)
    write(folder, "run_length_24bit", 4, 4, 24, compression=1)
    write(folder, "bit_fields_32bit", 4, 4, 32, compression=3)


def read(path, out):
    data = open(path, "rb").read()
    fields = struct.unpack("<2sIIIIiiHHIIiiII", data[:54])
    print(len(data), *fields[1:])
    with open(out, "wb") as f:
        f.write(Image.open(path).convert("RGB").tobytes())


if __name__ == "__main__":
    {"fixtures": fixtures, "read": read}[sys.argv[1]](*sys.argv[2:])
