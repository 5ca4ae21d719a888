"""Reference figures for the time-stretch library's tests, from numpy.

  spectrum IN OUT        IN: N float32 time samples. OUT: N (2|X|, arg / 2pi + 0.5)
                         pairs as float64, X the FFT of the periodic-Hann-windowed block.
  resample IN STEP OUT   IN: float32 source. OUT: float32 output of the 4-point Hermite
                         interpolator at positions j * STEP (float32), accumulated in
                         float64, the arithmetic in float32, reads past the end 0.
  peak IN RATE           IN: float32 block. Prints the frequency in Hz of the largest
                         bin of its Hann-windowed real FFT.
  clicks OUT RATE FRAMES AT...
                         OUT: a 16-bit stereo WAV file at RATE of FRAMES silent frames
                         with a one-sample click of half scale at each of the seconds AT.
  checksum IN            Prints the checksum of the bytes of IN: h = 5381, h = 33 h + w
                         over its 32-bit little-endian words, then over its tail bytes,
                         the result h - 5381, all modulo 2^32.
  cache IN               IN: a cache file. Prints its five header words, then the
                         counts of the payload python3-lzo decompresses: reset row
                         entries, gain values, records, the bytes left over, records with bit 0 and with
                         bit 1 set, records with other bits set.
  tone IN RATE           IN: float32 block of one tone. Prints its frequency in Hz (the
                         Blackman-windowed spectrum's peak, 16 times zero-padded, by a
                         parabola through the log magnitudes), the tone's level in dB of
                         full scale (rms of a full-scale sine is 0 dB) and its THD+N in dB:
                         the power outside 8 bins either side of the peak against the peak's.
  levels IN RATE F...    IN: float32 block. Prints, for each frequency F in Hz, the level in
                         dB of full scale of what lies within 8 bins of it in the
                         Blackman-windowed spectrum (-400 for nothing at all).
"""
import struct
import sys
import wave

import lzo

import numpy as np

f32 = np.float32


def spectrum(source, target):
    block = np.fromfile(source, dtype=np.float32).astype(np.float64)
    n = block.size
    window = 0.5 - 0.5 * np.cos(2.0 * np.pi * np.arange(n) / n)
    bins = np.fft.fft(block * window)
    pairs = np.empty((n, 2))
    pairs[:, 0] = 2.0 * np.abs(bins)
    pairs[:, 1] = np.angle(bins) / (2.0 * np.pi) + 0.5
    pairs.tofile(target)


def resample(source, step_text, target):
    s = np.fromfile(source, dtype=np.float32)
    frames = s.size
    step = f32(float(step_text))
    count = int(f32(frames) / step)
    padded = np.concatenate([s, np.zeros(3, dtype=np.float32)])
    out = np.empty(count, dtype=np.float32)
    x = 0.0
    for j in range(count):
        i = int(x)
        t = f32(x - i)
        ym = padded[max(i, 1) - 1] if max(i, 1) - 1 < frames else f32(0)
        y0, y1, y2 = (padded[k] if k < frames else f32(0) for k in (i, i + 1, i + 2))
        c1 = f32(0.5) * (y1 - ym)
        v = y0 - y1
        w = c1 + v
        a = w + v + f32(0.5) * (y2 - y0)
        b = w + a
        out[j] = ((a * t - b) * t + c1) * t + y0
        x += float(step)
    out.tofile(target)


def peak(source, rate_text):
    block = np.fromfile(source, dtype=np.float32).astype(np.float64)
    magnitudes = np.abs(np.fft.rfft(block * np.hanning(block.size)))
    print(np.argmax(magnitudes) * float(rate_text) / block.size)


def clicks(target, rate_text, frames_text, *seconds):
    rate = int(rate_text)
    samples = np.zeros((int(frames_text), 2), dtype="<i2")
    for at in seconds:
        samples[int(round(float(at) * rate))] = 16384
    with wave.open(target, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(samples.tobytes())


def checksum(source):
    data = open(source, "rb").read()
    words = np.frombuffer(data[: len(data) // 4 * 4], dtype="<u4").tolist()
    h = 5381
    for w in words + list(data[len(data) // 4 * 4 :]):
        h = (h * 33 + w) & 0xFFFFFFFF
    print((h - 5381) & 0xFFFFFFFF)


def cache(source):
    data = open(source, "rb").read()
    header = struct.unpack("<5I", data[:20])
    payload = lzo.decompress(data[20:], False, header[4])
    resets = struct.unpack("<I", payload[:4])[0]
    at = 4 + 2 * resets
    gains = struct.unpack("<I", payload[at : at + 4])[0]
    at += 4 + 4 * gains
    rest = payload[at:]
    flags = rest[0::3]
    print(*header, resets, gains, len(rest) // 3, len(rest) % 3, sum(f & 1 for f in flags), sum(f >> 1 & 1 for f in flags),
          sum(f & ~3 != 0 for f in flags))


def tone(source, rate_text):
    block = np.fromfile(source, dtype=np.float32).astype(np.float64)
    rate = float(rate_text)
    window = np.blackman(block.size)
    padded = 1 << int(np.ceil(np.log2(block.size * 16)))
    fine = np.abs(np.fft.rfft(block * window, padded))
    k = int(np.argmax(fine[1:])) + 1
    a, b, c = np.log(fine[k - 1 : k + 2])
    frequency = (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / padded
    power = np.abs(np.fft.rfft(block * window)) ** 2
    peak = int(round(frequency * block.size / rate))
    lobe = np.zeros(power.size, dtype=bool)
    lobe[max(peak - 8, 0) : peak + 9] = True
    tone_power = power[lobe].sum()
    rest = power[~lobe][3:].sum() if peak > 11 else power[~lobe].sum()
    # A full-scale sine's rms is 1/sqrt(2); the window's power gain is sum(w^2).
    level = np.sqrt(2.0 * 2.0 * tone_power / (np.sum(window ** 2) * block.size))
    print(frequency, 20 * np.log10(level), 10 * np.log10(rest / tone_power))


def levels(source, rate_text, *frequencies):
    block = np.fromfile(source, dtype=np.float32).astype(np.float64)
    window = np.blackman(block.size)
    power = np.abs(np.fft.rfft(block * window)) ** 2
    figures = []
    for text in frequencies:
        at = int(round(float(text) * block.size / float(rate_text)))
        near = power[max(at - 8, 0) : at + 9].sum()
        level = np.sqrt(4.0 * near / (np.sum(window ** 2) * block.size))
        figures.append(20 * np.log10(level) if level > 0 else -400.0)
    print(*figures)


if __name__ == "__main__":
    {"spectrum": spectrum, "resample": resample, "peak": peak, "clicks": clicks, "checksum": checksum,
     "cache": cache, "tone": tone, "levels": levels}[sys.argv[1]](*sys.argv[2:])
