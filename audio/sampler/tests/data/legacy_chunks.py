"""Writes the sampler's two older state chunks, field by field, into the
folder given: v2004000.bin and v2000000.bin (little-endian throughout)."""
import struct
import sys

def u8(v): return struct.pack('<B', v)
def u16(v): return struct.pack('<H', v)
def u32(v): return struct.pack('<I', v)
def f32(v): return struct.pack('<f', v)
def units(text): return text.encode('utf-16-le')

def key(name):
    # the framework's djb2 key of a name
    h = 5381
    for byte in name.encode():
        h = (h * 33 + byte) & 0xFFFFFFFF
    return h

SKIP4 = b'\xEE' * 4
SKIP12 = b'\xEE' * 12
# trim start, trim length, fade-out, loop flags, loop start, loop length, cross-fade
SETTINGS = struct.pack('<iifIiif', 10, 900, 0.5, 1, 20, 300, 0.0)

def framework(label):
    # the standard component as version 0: reserved, 0 more, product id, legacy label
    return u8(0) + u8(0) + u32(77) + u32(len(label)) + units(label) + u16(0)

def head(flags, outputs, polyphony):
    return u32(flags) + b'\xEE' + u8(outputs) + u16(polyphony)

def legacy_text(text):
    # a count of 0 is followed by two bytes older writers left
    return u32(len(text)) + (units(text) if text else b'\xEE\xEE')

def legacy_import(pairs):
    return u32(len(pairs)) + b''.join(u32(k) + u32(v) for k, v in pairs)

def legacy_block():
    # 32-bit length, 8 header bytes, no data
    return u32(0) + b'\0' * 8

GROUP_LABEL = 0x0D952585

def registry(entries):
    # the legacy registry without the spare word: 16-bit count, then key,
    # 32-bit length and bytes per entry
    return u16(len(entries)) + b''.join(u32(k) + u32(len(v)) + v for k, v in entries)

def group_parts(label, fx_type, amount):
    # property set, parameters (no values), voice effects, matrix; no headers
    settings = registry([(GROUP_LABEL, units(label)), (0x00C0FFEE, u32(0x01020304))])
    parameters = u16(0)
    effects = u16(0) + u8(1) + u8(1) + u32(fx_type) + u8(0) + u16(0x0003)
    matrix = u16(1) + u8(1) + u32(key('Velocity')) + u32(key('Amp')) + f32(amount)
    return settings + parameters + effects + matrix

def v2004000():
    zone = u16(8) + units('loop.wav') + b'\0' + SETTINGS
    zone += u16(1) + u32(0x54414721) + u32(4) + u32(0x11223344)  # registry, no spare word
    return (SKIP4 + framework('Old') + head(0x21, 4, 12) + u16(1) + zone
            + u16(2) + u16(3) + u8(6) + group_parts('', 0x0BADF00D, 0.25)
            + u16(7) + u8(1) + group_parts('Tom', 0x0FEEDBAC, -0.5) + u16(9))

def v2000000():
    zone = legacy_text('hit.wav') + b'\xEE' + SETTINGS + legacy_import([(0x1111, 5), (0x2222, 6)])
    groups = u16(0) + u8(2) + legacy_text('') + u16(4) + u8(1) + legacy_text('Hat')
    chunk = SKIP12 + framework('Old') + SKIP12 + head(0x42, 3, 10)
    chunk += u16(1) + zone + u16(2) + groups + u16(5)
    chunk += SKIP12 + legacy_import([(0x3333, 7)])
    for key in (0x4444, 0x5555):
        chunk += SKIP12 + legacy_import([(key, 8)]) + legacy_block() * 3
    return chunk

folder = sys.argv[1]
for name, chunk in (('v2004000.bin', v2004000()), ('v2000000.bin', v2000000())):
    with open(folder + '/' + name, 'wb') as out:
        out.write(chunk)
