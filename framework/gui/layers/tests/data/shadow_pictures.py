"""The reference pictures of the shadow picture tests, worked out from the layers' meshes alone.

  shadow_pictures.py <folder>

writes, with python3-pil, two P6 pictures:
  ShadowFillPicture.ppm  72 x 56, cleared to white: "Shadow(fill: true)" over a 40 x 24 object at (16, 16):
                         bands and corner fans 4 wide from black at alpha 128/255 inside to clear outside,
                         and the inner rectangle filled in the inner colour;
  InnerGlowPicture.ppm   56 x 46, cleared to black: "InnerGlow()" over a 40 x 30 object at (8, 8): white
                         bands 8 wide along each edge at alpha 128/255, fading inwards, drawn over each
                         other in the corners.

Each triangle covers the pixels whose centres fall inside it (a centre on an edge goes to the triangle on
its left or upper side); its colour at a centre is the vertices' colours interpolated linearly, blended
over what is there as alpha * colour + (1 - alpha) * below and rounded to 8 bits after every triangle.
"""
import math
import os
import sys

from PIL import Image

SHADOW = (0.0, 0.0, 0.0, 128 / 255)
GLOW = (1.0, 1.0, 1.0, 128 / 255)
FAN_STEP = math.pi / 14


def clear(colour):
    return colour[:3] + (0.0,)


def gradient(out, a, b, x0, y0, x1, y1, vertical):
    """Two triangles over the rectangle, colour a at its near edge and b at its far edge along the axis."""
    bottom_left, top_right = (b, a) if vertical else (a, b)
    out += [((x0, y0), a), ((x0, y1), bottom_left), ((x1, y0), top_right),
            ((x1, y0), top_right), ((x1, y1), b), ((x0, y1), bottom_left)]


def shadow_mesh(x, y, w, h, width, inner, fill):
    outer = clear(inner)
    x0, y0, x1, y1 = x + width, y + width, x + w - width, y + h - width
    mesh = []
    gradient(mesh, outer, inner, x, y0, x0, y1, False)
    gradient(mesh, inner, outer, x1, y0, x + w, y1, False)
    gradient(mesh, outer, inner, x0, y, x1, y0, True)
    gradient(mesh, inner, outer, x0, y1, x1, y + h, True)
    for (cx, cy), start in (((x0, y0), math.pi), ((x1, y0), math.pi / 2), ((x0, y1), 3 * math.pi / 2),
                            ((x1, y1), 0.0)):
        rim = lambda a: ((cx + math.sin(a) * width, cy + math.cos(a) * width), outer)
        for step in range(7):
            angle = start + step * FAN_STEP
            mesh += [rim(angle), ((cx, cy), inner), rim(angle + FAN_STEP)]
    if fill:
        gradient(mesh, inner, inner, x0, y0, x1, y1, False)
    return mesh


def inner_glow_mesh(x, y, w, h, width, colour):
    edge = clear(colour)
    mesh = []
    gradient(mesh, colour, edge, x, y, x + width, y + h, False)
    gradient(mesh, edge, colour, x + w - width, y, x + w, y + h, False)
    gradient(mesh, colour, edge, x, y, x + w, y + width, True)
    gradient(mesh, edge, colour, x, y + h - width, x + w, y + h, True)
    return mesh


def owns(ex, ey, value):
    """Whether a centre on an edge (value 0) belongs to the triangle: its top or left edges only."""
    return value > 0 or (value == 0 and (ey < 0 or (ey == 0 and ex > 0)))


def draw(pixels, width, height, mesh):
    for t in range(0, len(mesh), 3):
        (p0, c0), (p1, c1), (p2, c2) = mesh[t:t + 3]
        area = (p1[0] - p0[0]) * (p2[1] - p0[1]) - (p1[1] - p0[1]) * (p2[0] - p0[0])
        if area == 0:
            continue
        if area < 0:
            (p1, c1), (p2, c2), area = (p2, c2), (p1, c1), -area
        edges = ((p1, p2), (p2, p0), (p0, p1))
        for py in range(height):
            for px in range(width):
                cx, cy = px + 0.5, py + 0.5
                weights = []
                for (a, b) in edges:
                    ex, ey = b[0] - a[0], b[1] - a[1]
                    value = ex * (cy - a[1]) - ey * (cx - a[0])
                    if not owns(ex, ey, value):
                        break
                    weights.append(value / area)
                else:
                    colour = [weights[0] * c0[i] + weights[1] * c1[i] + weights[2] * c2[i] for i in range(4)]
                    alpha = colour[3]
                    below = pixels[py][px]
                    pixels[py][px] = tuple(round(255 * colour[i] * alpha + below[i] * (1 - alpha)) for i in range(3))


def picture(width, height, background, mesh, path):
    pixels = [[background] * width for _ in range(height)]
    draw(pixels, width, height, mesh)
    image = Image.new("RGB", (width, height))
    image.putdata([pixel for row in pixels for pixel in row])
    image.save(path, "PPM")


def main(folder):
    picture(72, 56, (255, 255, 255), shadow_mesh(16, 16, 40, 24, 4, SHADOW, True),
            os.path.join(folder, "ShadowFillPicture.ppm"))
    picture(56, 46, (0, 0, 0), inner_glow_mesh(8, 8, 40, 30, 8, GLOW), os.path.join(folder, "InnerGlowPicture.ppm"))


if __name__ == "__main__":
    main(*sys.argv[1:])
