#!/usr/bin/python3
"""Compares the transient detector with aubioonset on loops with known onsets.

Usage: onsets.py [--tool PATH] [--keep FOLDER]

Writes drum-like loops (kick, snare and hat patterns with varied levels),
click trains and plucked tones, each at 44100 and 48000 Hz, over silence and
over Gaussian noise at -40 and -30 dB of full scale, as 16-bit WAV files. Runs
the detector (kerf_onsets, built by the benchmark preset, at its default
sensitivity) and aubioonset (Debian's aubio-tools, default method and
threshold) on every file and prints, per detector and file, precision, recall
and F-measure of the onsets matched one to one within 25 ms, and the wall time
of the run. Not part of the test suite: its figures go into the notes of the
change that moves them.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
import soundfile as sf

TOLERANCE = 0.025
SECONDS = 8.0
REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))


def decaying(rng, rate, seconds, decay):
    n = int(seconds * rate)
    return np.exp(-np.arange(n) / (decay * rate)), n


def kick(rng, rate):
    envelope, n = decaying(rng, rate, 0.3, 0.08)
    time = np.arange(n) / rate
    sweep = 2 * np.pi * (50 * time + 60 * (1 - np.exp(-time / 0.03)) * 0.03)
    return np.sin(sweep) * envelope


def snare(rng, rate):
    envelope, n = decaying(rng, rate, 0.25, 0.05)
    time = np.arange(n) / rate
    return (0.6 * rng.uniform(-1, 1, n) + 0.4 * np.sin(2 * np.pi * 190 * time)) * envelope


def hat(rng, rate):
    envelope, n = decaying(rng, rate, 0.08, 0.012)
    noise = rng.uniform(-1, 1, n)
    return np.diff(noise, prepend=0) * 0.5 * envelope


def click(rng, rate):
    return np.array([1, -1, 0.8, -0.8, 0.5, -0.5, 0.2, -0.2])


def pluck(rng, rate):
    envelope, n = decaying(rng, rate, 0.4, 0.1)
    time = np.arange(n) / rate
    tone = np.sin(2 * np.pi * rng.choice([220, 330, 440, 550]) * time) * envelope
    tone[:4] += [1, -1, 1, -1]
    return 0.6 * tone


def drums(rng, rate):
    """Sixteenth-note pattern at 120 bpm: kick, snare and hats at varied levels."""
    step = 0.125
    hits = []
    for index in range(int(SECONDS / step)):
        beat = index % 16
        if beat in (0, 8, 10) or (beat == 14 and rng.random() < 0.5):
            hits.append((index * step, kick, rng.uniform(0.7, 1.0)))
        elif beat in (4, 12):
            hits.append((index * step, snare, rng.uniform(0.6, 0.9)))
        elif rng.random() < 0.6:
            hits.append((index * step, hat, rng.uniform(0.2, 0.5)))
    return hits


def train(instrument, shortest, longest, tail):
    """Hits of one instrument at random spacings, none within tail of the end."""
    def pattern(rng, rate):
        hits, t = [], 0.0
        while t < SECONDS - tail:
            hits.append((t, instrument, rng.uniform(0.3, 1.0)))
            t += rng.uniform(shortest, longest)
        return hits
    return pattern


PATTERNS = {
    "drums": drums,
    "clicks": train(click, 0.12, 0.4, 0.3),
    "plucks": train(pluck, 0.15, 0.5, 0.5),
}


def render(pattern, rate, noise_db, rng):
    x = np.zeros(int(SECONDS * rate))
    onsets = []
    for start, instrument, level in pattern(rng, rate):
        frame = int(round(start * rate))
        sound = level * instrument(rng, rate)
        end = min(len(x), frame + len(sound))
        x[frame:end] += sound[: end - frame]
        onsets.append(frame / rate)
    if noise_db is not None:
        x += 10 ** (noise_db / 20) * rng.standard_normal(len(x))
    return np.clip(x / max(1.0, np.abs(x).max()), -1, 1), onsets


def score(found, expected):
    """Precision, recall and F-measure of onsets matched one to one within TOLERANCE."""
    unmatched = list(expected)
    hits = 0
    for onset in found:
        nearest = min(unmatched, key=lambda e: abs(e - onset), default=None)
        if nearest is not None and abs(nearest - onset) <= TOLERANCE:
            unmatched.remove(nearest)
            hits += 1
    precision = hits / len(found) if found else 0.0
    recall = hits / len(expected) if expected else 0.0
    f = 2 * precision * recall / (precision + recall) if precision + recall else 0.0
    return precision, recall, f


def run(command):
    start = time.perf_counter()
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return [float(line) for line in output.split()], time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", default=os.path.join(REPOSITORY, "build/benchmark/product/engine/kerf_onsets"))
    parser.add_argument("--keep", help="write the loops here and keep them")
    arguments = parser.parse_args()
    if not os.access(arguments.tool, os.X_OK):
        sys.exit(f"{arguments.tool} is missing: cmake --preset benchmark && "
                 "cmake --build --preset benchmark --target kerf_onsets")

    folder = arguments.keep or tempfile.mkdtemp(prefix="kerf-onsets-")
    os.makedirs(folder, exist_ok=True)
    detectors = {
        "kerf": lambda path: [arguments.tool, path],
        "aubio": lambda path: ["aubioonset", "-i", path],
    }
    totals = {name: [0.0, 0.0, 0.0, 0.0] for name in detectors}
    rng = np.random.default_rng(28)
    print(f"{'file':28} {'detector':8} {'P':>6} {'R':>6} {'F':>6} {'wall s':>8}")
    count = 0
    for kind, pattern in PATTERNS.items():
        for rate in (44100, 48000):
            for noise_db in (None, -40, -30):
                name = f"{kind}-{rate}-{'none' if noise_db is None else noise_db}"
                x, expected = render(pattern, rate, noise_db, rng)
                path = os.path.join(folder, name + ".wav")
                sf.write(path, x, rate, subtype="PCM_16")
                count += 1
                for detector, command in detectors.items():
                    found, wall = run(command(path))
                    precision, recall, f = score(found, expected)
                    for i, value in enumerate((precision, recall, f, wall)):
                        totals[detector][i] += value
                    print(f"{name:28} {detector:8} {precision:6.3f} {recall:6.3f} {f:6.3f} {wall:8.3f}")
    for detector, (precision, recall, f, wall) in totals.items():
        print(f"{'mean of ' + str(count) + ' files':28} {detector:8} {precision / count:6.3f} {recall / count:6.3f} "
              f"{f / count:6.3f} {wall / count:8.3f}")


if __name__ == "__main__":
    main()
