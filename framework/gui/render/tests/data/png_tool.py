"""PNG fixtures and checks for the codec tests, with PIL as the reference reader.

  png_tool.py fixtures <folder>     writes <name>.png and <name>.rgba (what PIL reads, as 8-bit RGBA) for
                                    every fixture and prints the names
  png_tool.py pixels <file> <out>   writes the pixels PIL reads from file, in its own mode (RGB or RGBA)
  png_tool.py layout <file>         prints "stored" when every deflate block of the image data is stored,
                                    else "deflated", then the filter types of the rows, sorted
"""
import struct
import sys
import zlib

from PIL import Image

SIGNATURE = b"\x89PNG\r\n\x1a\n"
# Adam7: first column, first row, column step, row step of each pass.
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def sample(x, y, c, depth):
    return (x * 37 + y * 91 + c * 53 + x * y * 7) % (1 << depth)


def pack_row(pixels, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", s) for p in pixels for s in p)
    if depth == 8:
        return bytes(s for p in pixels for s in p)
    bits = "".join(format(s, "0%db" % depth) for p in pixels for s in p)
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def handmade(path, width, height, colour_type, depth, interlace):
    """A PNG written sample by sample, for what PIL cannot write (Adam7, 16-bit colour, 2-bit grey)."""
    channels = CHANNELS[colour_type]
    pixel = lambda x, y: [sample(x, y, c, depth) for c in range(channels)]
    raw = b""
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        columns = range(x0, width, dx)
        if not columns:
            continue
        for y in range(y0, height, dy):
            raw += b"\0" + pack_row([pixel(x, y) for x in columns], depth)
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlace else 0)
    with open(path, "wb") as f:
        f.write(SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def pil_made(path, mode, size, **options):
    width, height = size
    if mode == "I;16":
        values = b"".join(struct.pack("<H", (x * 4099 + y * 8191) % 65536) for y in range(height) for x in range(width))
        image = Image.frombytes("I;16", size, values)
    else:
        bands = len(Image.new(mode, (1, 1)).getbands())
        limit = {"1": 2, "P": 16}.get(mode, 256)
        data = bytes(sample(x, y, c, 8) % limit for y in range(height) for x in range(width) for c in range(bands))
        image = Image.frombytes(mode, size, data)
        if mode == "P":
            image.putpalette([(i * 16 + c * 85) % 256 for i in range(16) for c in range(3)])
    image.save(path, **options)


def rgba_of(path):
    image = Image.open(path)
    if image.mode.startswith("I"):
        # 16-bit grey keeps its high byte, as an 8-bit reader takes it.
        return b"".join(bytes([v >> 8] * 3 + [255]) for v in image.getdata())
    return image.convert("RGBA").tobytes()


FIXTURES = {
    "palette_transparent": lambda p: pil_made(p, "P", (13, 7), transparency=bytes(range(0, 256, 16))),
    "palette_4bit": lambda p: pil_made(p, "P", (9, 5), bits=4),
    "grey_alpha": lambda p: pil_made(p, "LA", (11, 6)),
    "grey_1bit": lambda p: pil_made(p, "1", (19, 3)),
    "grey_transparent": lambda p: pil_made(p, "L", (7, 7), transparency=91),
    "grey_16bit": lambda p: pil_made(p, "I;16", (10, 4)),
    "rgb": lambda p: pil_made(p, "RGB", (6, 9)),
    "grey_2bit": lambda p: handmade(p, 10, 3, 0, 2, False),
    "rgb_interlaced": lambda p: handmade(p, 9, 7, 2, 8, True),
    "rgba_16bit_interlaced": lambda p: handmade(p, 13, 11, 6, 16, True),
}


def fixtures(folder):
    for name, make in FIXTURES.items():
        make("%s/%s.png" % (folder, name))
        with open("%s/%s.rgba" % (folder, name), "wb") as f:
            f.write(rgba_of("%s/%s.png" % (folder, name)))
        print(name, *Image.open("%s/%s.png" % (folder, name)).size)


def pixels(path, out):
    with open(out, "wb") as f:
        f.write(Image.open(path).tobytes())


def deflate_blocks_stored(stream):
    """Walks the deflate blocks after the zlib header while they are stored."""
    bit = 16
    while True:
        final = (stream[bit // 8] >> (bit % 8)) & 1
        kind = (stream[(bit + 1) // 8] >> ((bit + 1) % 8)) & 1 | ((stream[(bit + 2) // 8] >> ((bit + 2) % 8)) & 1) << 1
        if kind != 0:
            return False
        start = (bit + 3 + 7) // 8
        length, complement = struct.unpack("<HH", stream[start:start + 4])
        assert length ^ complement == 0xFFFF
        bit = (start + 4 + length) * 8
        if final:
            return True


def layout(path):
    data = open(path, "rb").read()
    position, stream, width, row_bytes = 8, b"", 0, 0
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
            row_bytes = 1 + width * CHANNELS[colour_type] * depth // 8
        elif kind == b"IDAT":
            stream += body
        position += 12 + length
    raw = zlib.decompress(stream)
    filters = sorted({raw[i] for i in range(0, len(raw), row_bytes)})
    print("stored" if deflate_blocks_stored(stream) else "deflated", *filters)


if __name__ == "__main__":
    {"fixtures": fixtures, "pixels": pixels, "layout": layout}[sys.argv[1]](*sys.argv[2:])
