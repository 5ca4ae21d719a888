"""The sampler's page and release arithmetic in numpy float32, written
apart from the C++: each line of stdin is a request, each answer the
float32 bit patterns in hex, space separated.

  taper x                        ((2^i k) p) - k of 3.5 x, k = 1 / 5.1681976
  rate v                         the free LFO rate (2^i 0.125) p of 7 v
  drive s                        vec_exp2((max(2 s - 1, 0) 40) f_db2a) + 1
  fade level hold mult steps     a release at level, then steps of the
                                 envelope recurrence at ramp hold, stage 1
"""
import sys
import numpy as np

f32 = np.float32


def bits(value):
    return "%08x" % int(np.array([value], dtype=np.float32).view(np.uint32)[0])


def power_of_two(i):
    return np.array([(int(i) + 127) << 23], dtype=np.uint32).view(np.float32)[0]


def cubic_factors(y):
    i = np.rint(f32(y))  # nearest, ties to even, as the SSE conversion
    f = f32(y) - f32(i)
    p = ((f32(0.056) * f + f32(0.242)) * f + f32(0.693)) * f + f32(1.0)
    return power_of_two(i), f32(p)


def taper(x):
    k = np.array([0x3E462285], dtype=np.uint32).view(np.float32)[0]
    power, p = cubic_factors(f32(3.5) * f32(x))
    return (power * k) * p + (-k)


def rate(v):
    power, p = cubic_factors(f32(v) * f32(7.0))
    return (power * f32(0.125)) * p


def vec_exp2(x):
    x = max(min(f32(x), f32(129.0)), f32(-126.99999))
    i = np.rint(f32(x) - f32(0.5))
    f = f32(x) - f32(i)
    p = (((f32(0.013534167) * f + f32(0.052011464)) * f + f32(0.24144275)) * f + f32(0.69300383)) * f + f32(1.0000026)
    return p * power_of_two(i)


def drive(s):
    db2a = f32(1.4426950) * f32(0.11513064)
    e = (max(f32(2.0) * f32(s) - f32(1.0), f32(0.0)) * f32(40.0)) * db2a
    return vec_exp2(e) + f32(1.0)


def fade(level, hold, mult, steps):
    # Release: ramp at hold, stage 1, base 0, range = level; attack step 0.
    ramp, stage, base, span = f32(hold), f32(1.0), f32(0.0), f32(level)
    out = []
    for _ in range(int(steps)):
        if ramp >= f32(hold):
            stage = stage * f32(mult)
        out.append(min(ramp, f32(1.0)) * (stage * span + base))
    return out


with np.errstate(all="ignore"):
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        kind, args = words[0], [float(w) for w in words[1:]]
        if kind == "taper":
            print(bits(taper(args[0])))
        elif kind == "rate":
            print(bits(rate(args[0])))
        elif kind == "drive":
            print(bits(drive(args[0])))
        elif kind == "fade":
            print(" ".join(bits(v) for v in fade(*args)))
