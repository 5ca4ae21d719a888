#!/usr/bin/env python3
"""A model of the align pass in 32-bit floats, for the align tests.

    align_model.py <seed> <trees> [unrounded]

The pixel-rounded build, or with "unrounded" the build that rounds nothing.

Prints random trees as measure_model.py does (the same fields, the record as the measure and then the align pass
leave it), each line followed by what the align pass gives the node:

    ... = flow flex w h reflow : x y width height scalex scaley

The root's geometry is its given size at (0, 0), which the test sets; the pass places every other node. Only the
root may reflow (wrap, or a renderer that asks for it): a child's layout index has bit 3 clear and its renderer
does not reflow, so every child keeps its measured size and is aligned once at its final size.
"""

import math
import sys

import measure_model as mm
from measure_model import add, bits, f32, larger, smaller

NUDGE = f32(0.0001)
ROUND = sys.argv[3:4] != ["unrounded"]
NEAR, CENTRE, FAR, FIT = range(4)


def sub(a, b):
    return f32(a - b)


def mul(a, b):
    return f32(a * b)


def div(a, b):
    return f32(a / b)


def pixel(v):
    """Nearest whole number, halves to even; 2^23 and beyond (and NaN) pass."""
    if not ROUND or not abs(v) < 8388608.0:
        return v
    return float(round(v))


def share(v):
    return float(math.floor(add(v, NUDGE))) if ROUND else v


def place_axis(orientation, o, e, m, near, far, maximum, k):
    if orientation == NEAR:
        return add(o, near), mul(m, k)
    if orientation == CENTRE:
        return sub(add(add(o, near), share(mul(sub(e, m), 0.5))), far), mul(m, k)
    if orientation == FAR:
        return sub(add(o, e), add(m, far)), mul(m, k)
    size = mul(smaller(sub(e, add(near, far)), maximum), k)
    return add(add(sub(near, far), o), share(mul(sub(e, size), 0.5))), size


class Line:
    def __init__(self, cursor, spare, flex):
        self.cursor, self.spare, self.flex, self.offset = cursor, spare, flex, 0.0


class Node(mm.Node):
    def __init__(self, rng, depth):
        super().__init__(rng, depth)
        self.children = [Node.adopt(child, rng) for child in self.children]

    @staticmethod
    def adopt(node, rng):
        """The generated child as an align node, without reflow."""
        node.__class__ = Node
        node.index &= ~8
        node.creflow = False
        node.children = [Node.adopt(child, rng) for child in node.children]
        return node

    def reset(self):
        self.x = self.y = 0.0
        self.sx = self.sy = 1.0
        for child in self.children:
            child.reset()

    @property
    def k(self):
        return div(1.0, self.scale)

    def outer_height(self):
        ml, mt, mr, mb = self.margin
        return add(add(mb, mt), self.h)

    def outer_width(self):
        ml, mt, mr, mb = self.margin
        return add(add(ml, mr), self.w)

    def item(self, child, box, line):
        flow_y, invert = self.index & 1, self.index & 2
        positioning, first, second = child.align & 3, (child.align >> 2) & 3, (child.align >> 4) & 3
        k, (ml, mt, mr, mb) = child.k, child.margin
        if positioning == 2:
            child.width, child.height = mul(child.w, k), mul(child.h, k)
        elif positioning in (1, 3):
            area = box if positioning == 1 else (0.0, 0.0, 0.0, 0.0)
            ox, oy, ew, eh = area
            if first == FIT and second == FIT:
                child.x, child.y = add(ox, ml), add(oy, mt)
                child.width = mul(sub(ew, add(ml, mr)), k)
                child.height = mul(sub(eh, add(mt, mb)), k)
            else:
                child.x, child.width = place_axis(first, ox, ew, child.w, ml, mr, child.maximum[0], k)
                child.y, child.height = place_axis(second, oy, eh, child.h, mt, mb, child.maximum[1], k)
        else:
            along, across = (1, 0) if flow_y else (0, 1)
            m = (child.w, child.h)
            near, far = (child.margin[along], child.margin[along + 2])
            length = m[along]
            if first == FIT:
                quotient = share(div(line.spare, line.flex)) if line.flex > 0 else 0.0
                part = smaller(sub(child.maximum[along], m[along]), quotient)
                line.spare = sub(line.spare, part)
                line.flex = sub(line.flex, 1.0)
                length = larger(0.0, add(m[along], part))
            if invert:
                line.cursor = sub(line.cursor, add(far, length))
                position = line.cursor
                line.cursor = sub(line.cursor, near)
            else:
                line.cursor = add(line.cursor, near)
                position = line.cursor
                line.cursor = add(add(line.cursor, length), far)
            o, e = box[across], box[across + 2]
            cnear, cfar = child.margin[across], child.margin[across + 2]
            if second == FIT:
                cpos, csize = add(o, cnear), mul(larger(0.0, sub(e, add(cnear, cfar))), k)
            else:
                cpos, csize = place_axis(second, o, e, m[across], cnear, cfar, child.maximum[across], k)
            if flow_y:
                child.y, child.height, child.x, child.width = position, mul(length, k), cpos, csize
            else:
                child.x, child.width, child.y, child.height = position, mul(length, k), cpos, csize
        child.sx = child.sy = child.scale

    def wrap_item(self, child, box, line):
        ml, mt, mr, mb = child.margin
        if self.index & 2:
            line.cursor = sub(line.cursor, add(mr, child.w))
            child.x = line.cursor
        else:
            child.x = add(line.cursor, ml)
        child.y = add(add(box[1], line.offset), mt)
        child.width, child.height = mul(child.w, child.k), mul(child.h, child.k)
        child.sx = child.sy = child.scale
        line.cursor = sub(child.x, ml) if self.index & 2 else add(add(child.x, child.w), mr)

    def line_state(self, box):
        flow_y, invert = self.index & 1, self.index & 2
        centre = self.index & 4 and not self.index & 8
        near, length = (box[1], box[3]) if flow_y else (box[0], box[2])
        far = add(near, length)
        line = Line(0.0, sub(length, self.flow), self.flex)
        if centre:
            half = pixel(mul(0.5, line.spare))
            line.cursor = sub(far, half) if invert else add(half, near)
        else:
            line.cursor = far if invert else near
        return line

    def settle(self, base):
        height = base if self.index & 32 else 0.0
        height = larger(height, self.minimum[1])
        if self.index & 128:
            height = pixel(mul(smaller(height, self.maximum[1]), self.scale))
        self.h = height

    def arrange(self, nested=False):
        flow_y, invert = self.index & 1, self.index & 2
        pl, pt, pr, pb = self.padding
        box = (0.0, 0.0, self.width, self.height)
        if self.index & 64:
            box = (pl, pt, sub(self.width, add(pl, pr)), sub(self.height, add(pt, pb)))
        line = self.line_state(box)
        if self.index & 8 and not flow_y:
            self.wrap_run(box, line)
        elif self.reflow and not nested:
            self.reflow_run(box, line)
        else:
            for child in self.children:
                self.item(child, box, line)
        if not nested:
            for child in self.children:
                child.arrange()

    def wrap_run(self, box, line):
        invert = self.index & 2
        restart = add(box[0], box[2]) if invert else box[0]
        if box[2] > 0:
            limit = box[0] if invert else add(box[0], box[2])
        else:
            limit = -mm.LARGE if invert else mm.LARGE
        content = line_height = 0.0
        for child in self.children:
            if child.align & 3:
                self.item(child, box, line)
                content = larger(content, child.outer_height())
                continue
            self.wrap_item(child, box, line)
            height = child.outer_height()
            if (line.cursor < limit) if invert else not (line.cursor <= limit):
                line.cursor = restart
                line.offset = add(line.offset, line_height)
                self.wrap_item(child, box, line)
                line_height = height
            else:
                line_height = larger(line_height, height)
            content = larger(content, add(height, line.offset))
        pl, pt, pr, pb = self.padding
        self.settle(add(add(pb, pt), content))

    def reflow_run(self, box, line):
        flow_y = self.index & 1
        height = flow = 0.0
        for child in self.children:
            self.item(child, box, line)
            outer = child.outer_height()
            if flow_y:
                if child.align & 3:
                    height = larger(height, outer)
                else:
                    flow = add(flow, outer)
            else:
                if not child.align & 3:
                    flow = add(child.outer_width(), flow)
                height = larger(height, outer)
        pl, pt, pr, pb = self.padding
        self.flow = flow
        self.h = add(add(larger(height, flow), pt), pb) if flow_y else add(add(pb, pt), height)
        self.arrange(nested=True)
        self.settle(self.h)

    def lines(self):
        record = next(mm.Node.lines(self))
        geometry = [bits(v) for v in (self.x, self.y, self.width, self.height, self.sx, self.sy)]
        yield record + " : " + " ".join(geometry)
        for child in self.children:
            yield from child.lines()


def lay_out(root, rng):
    """The root at a random size, aligned with its tree."""
    root.reset()
    root.width = float(rng.randrange(300)) if rng.random() < 0.7 else f32(rng.uniform(0.0, 300.0))
    root.height = float(rng.randrange(300))
    root.arrange()


if __name__ == "__main__":
    mm.main(Node, lay_out)
