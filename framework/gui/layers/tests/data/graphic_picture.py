"""The reference picture of the graphic picture test, worked out from the geometry alone.

  graphic_picture.py <out.ppm>

writes, with python3-pil, a 72 x 40 P6 picture cleared to black:
  1. "Graphic(from: 0; to: 255)" over a 64 x 32 object at (4, 4) whose graphic, the mask, is the triangle
     TRIANGLE (object units): the grey level at a pixel centre inside the triangle is 255 * u / 64 for the
     centre's distance u from the object's left edge, rounded; nothing shows outside the triangle;
  2. then "Fill(colour: 255)" over a 6 x 6 object at (66, 34), outside the triangle: white, so drawing after
     the masked gradient is not masked any more.

A pixel is covered when its centre falls inside the triangle; no centre lies within MARGIN of an edge, so the
rasteriser's rule for centres on an edge does not matter (the whole-number corners
keep every centre at least 0.041 away).
"""
import sys

from PIL import Image

WIDTH, HEIGHT = 72, 40
PLACE = (4, 4)
SIZE = (64, 32)
TRIANGLE = [(2, 1), (62, 6), (22, 31)]
FILL = (66, 34, 6, 6)
MARGIN = 0.04


def side(a, b, p):
    """The signed distance of p from the line through a and b."""
    ex, ey = b[0] - a[0], b[1] - a[1]
    return (ex * (p[1] - a[1]) - ey * (p[0] - a[0])) / (ex * ex + ey * ey) ** 0.5


def inside(p):
    sides = [side(TRIANGLE[i], TRIANGLE[(i + 1) % 3], p) for i in range(3)]
    if min(abs(s) for s in sides) < MARGIN:
        raise SystemExit("a pixel centre lies on an edge: %r" % (p,))
    return all(s > 0 for s in sides) or all(s < 0 for s in sides)


def main(path):
    picture = Image.new("RGB", (WIDTH, HEIGHT), (0, 0, 0))
    for y in range(HEIGHT):
        for x in range(WIDTH):
            u, v = x + 0.5 - PLACE[0], y + 0.5 - PLACE[1]
            if 0 <= u < SIZE[0] and 0 <= v < SIZE[1] and inside((u, v)):
                grey = round(255 * u / SIZE[0])
                picture.putpixel((x, y), (grey, grey, grey))
    fx, fy, fw, fh = FILL
    for y in range(fy, fy + fh):
        for x in range(fx, fx + fw):
            picture.putpixel((x, y), (255, 255, 255))
    picture.save(path, "PPM")


if __name__ == "__main__":
    main(*sys.argv[1:])
