"""Writes a small TrueType font of boxes, for the font tests.

Usage: make_font.py OUT CODEPOINT:ASCENT:DESCENT:ADVANCE...
Units are 1000 to the em. Each character is one filled box from DESCENT
below the baseline to ASCENT above it, as wide as its advance less 100.
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def box(ascent, descent, advance):
    pen = TTGlyphPen(None)
    pen.moveTo((50, -descent))
    pen.lineTo((50, ascent))
    pen.lineTo((advance - 50, ascent))
    pen.lineTo((advance - 50, -descent))
    pen.closePath()
    return pen.glyph()


def main():
    out = sys.argv[1]
    specs = [tuple(map(int, spec.split(':'))) for spec in sys.argv[2:]]
    names = ['.notdef'] + ['u%04X' % code for code, *_ in specs]
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({code: 'u%04X' % code for code, *_ in specs})
    glyphs = {'.notdef': box(700, 0, 500)}
    metrics = {'.notdef': (500, 50)}
    for code, ascent, descent, advance in specs:
        glyphs['u%04X' % code] = box(ascent, descent, advance)
        metrics['u%04X' % code] = (advance, 50)
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({'familyName': 'Boxes', 'styleName': 'Regular'})
    builder.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    builder.setupPost()
    builder.save(out)


main()
