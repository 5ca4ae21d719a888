#!/usr/bin/python3
"""Writes the factory drum loop: one bar at 125 beats per minute of a synthesised kick, snare and hi-hats,
as a 16-bit stereo WAV at 44.1 kHz with an "acid" chunk of its 4 beats, from which its tempo follows.

    drum_loop.py OUT.wav

Only the standard library, and noise from a fixed-seed generator of our own, so every run writes the same
bytes. HITS lists the frame of every onset; each is where one slice of the factory preset starts.
"""

import math
import struct
import sys

RATE = 44100
TEMPO = 125
BEATS = 4
FRAMES = BEATS * 60 * RATE // TEMPO
STEP = FRAMES // 16
# The loudest sample of the mix, below full scale (-1 dB).
PEAK = 0.89

# The bar in sixteenths: what sounds at each step. Every onset falls on an eighth note, a quarter of a second
# apart, so the detector sees each one on its own.
PATTERN = {
    0: ("kick", "hat"),
    2: ("hat",),
    4: ("snare", "hat"),
    6: ("hat",),
    8: ("kick", "hat"),
    10: ("kick", "hat"),
    12: ("snare", "hat"),
    14: ("open hat",),
}
HITS = [step * STEP for step in sorted(PATTERN)]

# Each voice's level on the left and right channel: the hats sit to the right.
PAN = {"kick": (1.0, 1.0), "snare": (0.95, 1.0), "hat": (0.55, 0.8), "open hat": (0.5, 0.75)}


class Noise:
    """White noise in -1..1 from a 32-bit xorshift generator."""

    def __init__(self, seed):
        self.state = seed

    def __call__(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0


def kick(frames):
    """A sine falling from 160 to 48 Hz, its level halving every 45 ms, with a 2 ms click."""
    out, phase = [], 0.0
    for i in range(frames):
        t = i / RATE
        pitch = 48 + 112 * math.exp(-t / 0.03)
        phase += 2 * math.pi * pitch / RATE
        click = 0.4 * math.exp(-t / 0.002)
        out.append((math.sin(phase) + click) * math.exp(-t / 0.065))
    return out


def snare(frames, noise):
    """Two drum-head tones under bright noise, the noise lasting longer than the tones."""
    out, low = [], 0.0
    for i in range(frames):
        t = i / RATE
        tone = 0.5 * math.sin(2 * math.pi * 185 * t) + 0.3 * math.sin(2 * math.pi * 330 * t)
        sample = noise()
        # One-pole high pass: the rattle of the wires.
        low += 0.25 * (sample - low)
        out.append(tone * math.exp(-t / 0.05) + 0.8 * (sample - low) * math.exp(-t / 0.09))
    return out


def hat(frames, noise, decay):
    """Noise through a steep high pass (three first differences), fading with the decay in seconds."""
    out, previous = [], [0.0, 0.0, 0.0]
    for i in range(frames):
        t = i / RATE
        x = noise()
        for stage in range(3):
            x, previous[stage] = x - previous[stage], x
        out.append(0.16 * x * math.exp(-t / decay))
    return out


def voices():
    noise = Noise(0x4B657266)
    length = FRAMES // 4
    return {
        "kick": kick(length),
        "snare": snare(length, noise),
        "hat": hat(length, noise, 0.025),
        "open hat": hat(length, noise, 0.12),
    }


def mix():
    """The bar as two lists of floats, its peak at PEAK."""
    sounds = voices()
    left, right = [0.0] * FRAMES, [0.0] * FRAMES
    for step, names in PATTERN.items():
        start = step * STEP
        for name in names:
            gain_left, gain_right = PAN[name]
            for i, value in enumerate(sounds[name][:FRAMES - start]):
                left[start + i] += gain_left * value
                right[start + i] += gain_right * value
    scale = PEAK / max(max(map(abs, left)), max(map(abs, right)))
    return [x * scale for x in left], [x * scale for x in right]


def chunk(name, payload):
    return name + struct.pack("<I", len(payload)) + payload + (b"\0" if len(payload) % 2 else b"")


def wav(left, right):
    """The RIFF bytes: "fmt " (PCM, 2 channels, 16 bits), "acid" (flags 0, root 60, the beats, 4/4, the
    tempo), "data"."""
    frames = [round(32767 * x) for pair in zip(left, right) for x in pair]
    fmt = struct.pack("<HHIIHH", 1, 2, RATE, RATE * 4, 4, 16)
    acid = struct.pack("<IHHfIHHf", 0, 60, 0x8000, 0.0, BEATS, 4, 4, float(TEMPO))
    body = chunk(b"fmt ", fmt) + chunk(b"acid", acid) + chunk(b"data", struct.pack(f"<{len(frames)}h", *frames))
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: drum_loop.py OUT.wav\n")
        return 2
    with open(argv[1], "wb") as out:
        out.write(wav(*mix()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
