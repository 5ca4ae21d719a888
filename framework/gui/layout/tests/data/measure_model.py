#!/usr/bin/env python3
"""A model of the measure pass in 32-bit floats, for the measure tests.

    measure_model.py <seed> <trees>

Prints random trees and what the pass must leave in each node's layout record. Every value is a 32-bit float
written as the 8 hex digits of its bits; every sum and product is rounded to 32 bits as it is made (a double
sum or product of two floats rounded once to 32 bits is the 32-bit operation), in the order the pass adds.

One line per node, parents before children, a child under the nearest line above it one level shallower:

    depth index align creflow cw ch ml mt mr mb pl pt pr pb minw minh maxw maxh scale = flow flex w h reflow

depth 0 starts a new tree; index is the layout index (bits 0-5 the object's layout byte, bits 6-7 the
compiled style's); align is the alignment byte; creflow, cw and ch are what the renderer reports of the
content; ml..mb the margins, pl..pb the paddings, then the minimum, maximum and scale of the compiled style.
"""

import math
import random
import struct
import sys

FLEX = (0.0, 0.0, 0.0, 1.0)
LARGE = 1.0e9


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def bits(x):
    return "%08x" % struct.unpack("<I", struct.pack("<f", x))[0]


def add(a, b):
    return f32(a + b)


def larger(value, than):
    return than if than > value else value


def smaller(value, than):
    return than if than < value else value


class Node:
    def __init__(self, rng, depth):
        self.depth = depth
        self.index = rng.randrange(256)
        self.align = rng.randrange(64)
        self.creflow = rng.random() < 0.1
        self.content = [self.length(rng) if rng.random() < 0.6 else 0.0 for _ in range(2)]
        self.margin = [self.side(rng) for _ in range(4)]
        self.padding = [self.side(rng) for _ in range(4)]
        self.minimum = [self.length(rng) if rng.random() < 0.3 else 0.0 for _ in range(2)]
        self.maximum = [self.length(rng) * 3 if rng.random() < 0.4 else LARGE for _ in range(2)]
        self.maximum = [f32(m) for m in self.maximum]
        self.scale = 1.0 if rng.random() < 0.4 else max(f32(rng.uniform(0.25, 3.0)), f32(0.0001))
        count = rng.choice((0, 0, 1, 2, 3, 4)) if depth < 3 else 0
        self.children = [Node(rng, depth + 1) for _ in range(count)]

    @staticmethod
    def length(rng):
        kind = rng.random()
        if kind < 0.4:
            return float(rng.randrange(100))
        if kind < 0.7:
            return rng.randrange(400) * 0.25
        return f32(rng.uniform(0.0, 100.0))

    @staticmethod
    def side(rng):
        kind = rng.random()
        if kind < 0.5:
            return 0.0
        if kind < 0.9:
            return rng.randrange(8) * 0.5
        return f32(rng.uniform(-5.0, 5.0))

    def measure(self):
        """The pass over this node, its children first as the pass brings each up to date."""
        flow_y, wrap = self.index & 1, self.index & 8
        fit_x, fit_y, bounds = self.index & 16, self.index & 32, self.index & 128
        reflow = bool(wrap)
        flow = flex = 0.0
        w = larger(0.0, self.content[0])
        h = larger(0.0, self.content[1])
        reflow = reflow or self.creflow
        for child in self.children:
            child.measure()
            ml, mt, mr, mb = child.margin
            ow = add(add(child.w, ml), mr)
            oh = add(add(child.h, mt), mb)
            if child.align & 3:
                w, h = larger(w, ow), larger(h, oh)
            else:
                flex = add(flex, FLEX[(child.align >> 2) & 3])
                if flow_y:
                    flow, w = add(flow, oh), larger(w, ow)
                else:
                    flow, h = add(flow, ow), larger(h, oh)
            reflow = reflow or child.reflow
        if flow_y:
            h = larger(h, flow)
        else:
            w = larger(w, flow)
        pl, pt, pr, pb = self.padding
        w = add(add(w if fit_x else 0.0, pl), pr)
        h = add(add(h if fit_y else 0.0, pt), pb)
        w, h = larger(w, self.minimum[0]), larger(h, self.minimum[1])
        if bounds:
            w = f32(math.ceil(f32(smaller(w, self.maximum[0]) * self.scale)))
            h = f32(math.ceil(f32(smaller(h, self.maximum[1]) * self.scale)))
        self.flow, self.flex, self.w, self.h, self.reflow = flow, flex, w, h, reflow

    def lines(self):
        floats = self.content + self.margin + self.padding + self.minimum + self.maximum + [self.scale]
        record = [bits(v) for v in (self.flow, self.flex, self.w, self.h)] + [str(int(self.reflow))]
        yield " ".join([str(self.depth), str(self.index), str(self.align), str(int(self.creflow))] +
                       [bits(v) for v in floats] + ["="] + record)
        for child in self.children:
            yield from child.lines()


def main(make=Node, lay_out=lambda root, rng: None):
    """Prints the trees of seed and count from the arguments: made by make, measured, then handed to lay_out."""
    rng = random.Random(int(sys.argv[1]))
    for _ in range(int(sys.argv[2])):
        root = make(rng, 0)
        root.measure()
        lay_out(root, rng)
        for line in root.lines():
            print(line)


if __name__ == "__main__":
    main()
