"""Window pictures compared as the end-to-end tests compare them: two agree when at most 0.1 % of their pixels
have a channel off by more than 2. A mismatch keeps both pictures and their difference (differing pixels in
magenta over the picture darkened) in a folder under KERF_BUILD_FOLDER, else the temporary folder, and names the
box of the differing pixels.

    message = pictures.mismatch(shot, "reference.png", "2-detected", "editor_test")
"""

import os
import tempfile

import numpy
from PIL import Image

CHANNEL_TOLERANCE = 2
PIXEL_SHARE = 0.001


def pixels(picture):
    """A PNG's path, a PIL image or an array as rows by columns by RGB, in 16 bits."""
    if isinstance(picture, str):
        with Image.open(picture) as image:
            return numpy.asarray(image.convert("RGB"), dtype=numpy.int16)
    if isinstance(picture, Image.Image):
        return numpy.asarray(picture.convert("RGB"), dtype=numpy.int16)
    return numpy.asarray(picture, dtype=numpy.int16)


def differing(a, b):
    """Where a channel of two pictures of one size differs by more than the tolerance."""
    return numpy.abs(pixels(a) - pixels(b)).max(axis=2) > CHANNEL_TOLERANCE


def agree(a, b):
    a, b = pixels(a), pixels(b)
    return a.shape == b.shape and differing(a, b).mean() <= PIXEL_SHARE


def mismatch(shown, expected, name, folder):
    """None when shown agrees with expected; otherwise what differs, with both pictures and their difference kept
    as <name>-actual.png, <name>-expected.png and <name>-diff.png in folder under the build folder."""
    shown, expected = pixels(shown), pixels(expected)
    if shown.shape != expected.shape:
        return f"{name}: {shown.shape[1]} x {shown.shape[0]} pixels, expected {expected.shape[1]} x {expected.shape[0]}"
    mask = differing(shown, expected)
    if mask.mean() <= PIXEL_SHARE:
        return None
    rows, columns = numpy.nonzero(mask)
    kept = os.path.join(os.environ.get("KERF_BUILD_FOLDER") or tempfile.gettempdir(), folder)
    os.makedirs(kept, exist_ok=True)
    diff = numpy.where(mask[..., None], [255, 0, 255], shown // 3).astype(numpy.uint8)
    Image.fromarray(diff).save(os.path.join(kept, f"{name}-diff.png"))
    Image.fromarray(shown.astype(numpy.uint8)).save(os.path.join(kept, f"{name}-actual.png"))
    Image.fromarray(expected.astype(numpy.uint8)).save(os.path.join(kept, f"{name}-expected.png"))
    return (f"{name}: {mask.sum()} pixels differ in x {columns.min()}..{columns.max()}, y {rows.min()}..{rows.max()}; "
            f"the pictures are in {kept}")
