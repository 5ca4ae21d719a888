"""What FreeType itself makes of some characters of a font, for the font tests.

Usage: font_reference.py FONT WIDTH HEIGHT DPI FLAGS CODEPOINT...
WIDTH and HEIGHT are the nominal size in 26.6 points, FLAGS the glyph load
flags. One line per code point: the code point and 0 when the face has no
glyph for it, else the code point, 1, the advance, bearing y and height of
the loaded glyph (26.6), the left and top of its bitmap rendered in normal
mode, the bitmap's width and rows, and its coverage bytes row by row in hex
("-" when empty).
"""
import sys

import freetype


def main():
    path, width, height, dpi, flags = sys.argv[1], *map(int, sys.argv[2:6])
    face = freetype.Face(path)
    face.set_char_size(width, height, dpi, dpi)
    for code in map(int, sys.argv[6:]):
        index = face.get_char_index(code)
        if index == 0 or index >= face.num_glyphs:
            print(code, 0)
            continue
        face.load_glyph(index, flags)
        metrics = face.glyph.metrics
        # The copy must outlive its bitmap, which it frees.
        copy = face.glyph.get_glyph()
        glyph = copy.to_bitmap(freetype.FT_RENDER_MODE_NORMAL, 0, True)
        bitmap = glyph.bitmap
        rows = [bytes(bitmap.buffer[row * bitmap.pitch:row * bitmap.pitch + bitmap.width]) for row in range(bitmap.rows)]
        print(code, 1, metrics.horiAdvance, metrics.horiBearingY, metrics.height, glyph.left, glyph.top,
              bitmap.width, bitmap.rows, b''.join(rows).hex() or '-')


main()
