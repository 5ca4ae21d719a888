#!/usr/bin/python3
"""Every @Bitmap of the product's style sheets: its picture opens, and each frame and tile it names lies inside
the picture as the sheet measures it (its pixels over its pixel density). A frame past the edge draws nothing
and nothing says so: the export strip's options icon named a frame beyond its bitmap.

    sheet_bitmaps_test.py SheetBitmaps.testEveryFrameLiesInsideItsBitmap
"""

import os
import re
import unittest

from PIL import Image

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
SHEET_FOLDERS = ["framework/ide/resources", "shell/resources", "instrument/ui/resources", "product/editor/resources"]


def blocks(text, start):
    """The text of the braced block opening at or after start, without its braces."""
    opening = text.index("{", start)
    depth = 0
    for at in range(opening, len(text)):
        depth += {"{": 1, "}": -1}.get(text[at], 0)
        if depth == 0:
            return text[opening + 1:at]
    raise ValueError(f"unclosed block at {start}")


def numbers(value):
    return [float(part) for part in value.split(",")]


def bitmaps(sheet):
    """Each @Bitmap of sheet: (name, path, density, tile or None, {frame: rect})."""
    with open(sheet, encoding="utf-8") as file:
        text = re.sub(r"//[^\n]*", "", file.read())
    for match in re.finditer(r"@Bitmap\s+([^:\s]+)\s*:", text):
        body = blocks(text, match.end())
        frames = {}
        if "frames" in body:
            listed = blocks(body, body.index("frames"))
            for frame in re.finditer(r"(\w+)\s*:\s*\{\s*rect\s*:\s*([^;]+);", listed):
                frames[frame.group(1)] = numbers(frame.group(2))
            body = body.replace(listed, "")
        fields = dict(re.findall(r"([\w-]+)\s*:\s*([^;{}]+);", body))
        yield (match.group(1), fields["path"].strip().strip('"'), numbers(fields.get("pixel-density", "1"))[0],
               numbers(fields["tile"]) if "tile" in fields else None, frames)


class SheetBitmaps(unittest.TestCase):
    @staticmethod
    def sheets():
        for folder in SHEET_FOLDERS:
            for name in sorted(os.listdir(os.path.join(SOURCE, folder))):
                if name.endswith(".txt"):
                    yield os.path.join(SOURCE, folder, name)

    def testEveryFrameLiesInsideItsBitmap(self):
        checked = 0
        for sheet in self.sheets():
            for name, path, density, tile, frames in bitmaps(sheet):
                with self.subTest(sheet=os.path.basename(sheet), bitmap=name):
                    with Image.open(os.path.join(os.path.dirname(sheet), path)) as picture:
                        width, height = picture.size[0] / density, picture.size[1] / density
                    if tile:
                        self.assertLessEqual(tile[0], width)
                        self.assertLessEqual(tile[-1], height)
                    for frame, (x, y, w, h) in frames.items():
                        self.assertTrue(w > 0 and h > 0 and x >= 0 and y >= 0 and x + w <= width and y + h <= height,
                                        f"{frame} {x:g},{y:g},{w:g},{h:g} in {width:g} x {height:g}")
                        checked += 1
        self.assertGreaterEqual(checked, 4, "the editor's bitmap's frames")


if __name__ == "__main__":
    unittest.main()
