#!/usr/bin/python3
"""Writes loops with hits at known frames for the transient detector's tests.

Usage: make_loops.py FOLDER

Every loop is 4 s of mono audio: hits 120 to 400 ms apart, each of its own
level (0.3 to 1.0), from 50 ms on. Kinds:

    clicks   an eight-sample alternating click
    bursts   100 ms of noise decaying with a 15 ms time constant
    tones    a 440 Hz tone decaying with 40 ms, a four-sample click on top

each at 44100 and 48000 Hz, over silence ("none") or over Gaussian noise at
-40 and -30 dB of full scale. For each loop FOLDER/NAME.f32 holds the frames
as little-endian float32, and FOLDER/manifest.txt one line:

    NAME RATE FRAME FRAME ...     the first frame of every hit
"""

import sys

import numpy as np


def make_loop(kind, rate, noise_db, rng):
    frames = 4 * rate
    x = np.zeros(frames)
    hits = []
    t = int(0.05 * rate)
    while t < frames - int(0.3 * rate):
        hits.append(t)
        t += int(rng.uniform(0.12, 0.4) * rate)
    for hit in hits:
        level = rng.uniform(0.3, 1.0)
        if kind == "clicks":
            x[hit:hit + 8] += level * np.array([1, -1, 0.8, -0.8, 0.5, -0.5, 0.2, -0.2])
        elif kind == "bursts":
            n = int(0.1 * rate)
            x[hit:hit + n] += level * np.exp(-np.arange(n) / (0.015 * rate)) * rng.uniform(-1, 1, n)
        else:
            n = int(0.1 * rate)
            time = np.arange(n) / rate
            x[hit:hit + n] += 0.5 * level * np.sin(2 * np.pi * 440 * time) * np.exp(-time / 0.04)
            x[hit:hit + 4] += level * np.array([1, -1, 1, -1])
    if noise_db != "none":
        x += 10 ** (int(noise_db) / 20) * rng.standard_normal(frames)
    return x.astype("<f4"), hits


folder = sys.argv[1]
rng = np.random.default_rng(28)
lines = []
for kind in ("clicks", "bursts", "tones"):
    for rate in (44100, 48000):
        for noise_db in ("none", "-40", "-30"):
            name = f"{kind}-{rate}-{noise_db}"
            x, hits = make_loop(kind, rate, noise_db, rng)
            x.tofile(f"{folder}/{name}.f32")
            lines.append(" ".join([name, str(rate)] + [str(hit) for hit in hits]))
with open(f"{folder}/manifest.txt", "w") as manifest:
    manifest.write("\n".join(lines) + "\n")
