"""The reference picture of the slider picture test, worked out from the sliders' geometry alone.

  slider_picture.py <out.ppm>

A 120 x 80 canvas cleared to black, pixels covered where their centres fall inside a quad:
  1. at (10, 4), 100 x 20 along x, value 0.5 from 0: a red-to-blue gradient over x 0 to 50 (colour at a
     pixel centre interpolated linearly), a white thumb at x 49;
  2. at (10, 30), 20 x 40 along y, indent 2, value 0.25 from 0: green over the lowest quarter of the inner
     36 rows (rows 29 to 37 of the object), a yellow thumb on its top row 29;
  3. at (40, 34), 80 x 10 along x, value 0.25 from origin 0.5: orange over x 20 to 40, no thumb.
"""
import sys

WIDTH, HEIGHT = 120, 80


def main(path):
    pixels = [[(0, 0, 0)] * WIDTH for _ in range(HEIGHT)]

    def fill(x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                pixels[y][x] = colour(x) if callable(colour) else colour

    def gradient(x):
        t = (x + 0.5 - 10) / 50
        return (round(255 * (1 - t)), 0, round(255 * t))

    fill(10, 4, 60, 24, gradient)
    fill(59, 4, 60, 24, (255, 255, 255))
    fill(12, 59, 28, 68, (0, 255, 0))
    fill(12, 59, 28, 60, (255, 255, 0))
    fill(60, 34, 80, 44, (255, 128, 0))
    with open(path, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
        out.write(bytes(channel for row in pixels for pixel in row for channel in pixel))


if __name__ == "__main__":
    main(*sys.argv[1:])
