#!/usr/bin/python3
"""Writes the sample files the reader tests load, with what they must decode to.

Usage: make_sample_files.py FOLDER

Files come from python3-soundfile (libsndfile), sox, or struct where no tool
writes the layout. For every file FOLDER/manifest.txt gets one line:

    NAME RATE CHANNELS FRAMES     the file must load so, its samples in NAME.f32
    NAME refused                  the file must give the failed-load sample

NAME.f32 holds the expected samples as little-endian float32, channel after
channel. They come from soundfile's integer reads scaled as the readers scale:
8 bits by the float nearest 1/127, 16 bits by the float nearest 1/32767 in
float, 24 bits (the top 24 bits of an int32) by 1/2147483647 in double then
rounded to float, 32 bits by 2^-31 in double then rounded to float; float
files as they are (64-bit rounded to float32).
"""

import os
import struct
import subprocess
import sys

import numpy as np
import soundfile as sf

folder = sys.argv[1]
manifest = []
rng = np.random.default_rng(27)


def path(name):
    return os.path.join(folder, name)


def expect(name, rate, planes):
    planes = np.asarray(planes, dtype=np.float32)
    manifest.append(f"{name} {rate} {planes.shape[0]} {planes.shape[1]}")
    with open(path(name + ".f32"), "wb") as out:
        out.write(planes.astype("<f4").tobytes())


def refuse(name):
    manifest.append(f"{name} refused")


def scaled(name, dtype):
    """The file's samples read as integers by soundfile, scaled as the readers do."""
    data, _ = sf.read(path(name), dtype=dtype, always_2d=True)
    if dtype == "int16" and sf.info(path(name)).subtype in ("PCM_U8", "PCM_S8"):
        return (data >> 8).astype(np.float32) * (np.float32(1) / np.float32(127))
    if dtype == "int16":
        return data.astype(np.float32) * (np.float32(1) / np.float32(32767))
    if sf.info(path(name)).subtype == "PCM_32":
        return (data.astype(np.float64) * 2.0 ** -31).astype(np.float32)
    return (data.astype(np.float64) * (1.0 / 2147483647.0)).astype(np.float32)


def floats(name):
    data, _ = sf.read(path(name), dtype="float64", always_2d=True)
    return data.astype(np.float32)


def noise(frames, channels):
    """Full-scale noise with both extremes in the first frames."""
    data = rng.uniform(-1.0, 1.0, (frames, channels))
    data[0, :] = 1.0
    data[1, :] = -1.0
    return data


def write(name, frames, channels, rate, fmt, subtype):
    sf.write(path(name), noise(frames, channels), rate, format=fmt, subtype=subtype)


def integer_row(name, frames, channels, rate, fmt, subtype):
    write(name, frames, channels, rate, fmt, subtype)
    dtype = "int32" if subtype in ("PCM_24", "PCM_32") else "int16"
    expect(name, rate, scaled(name, dtype).T)


def float_row(name, frames, channels, rate, fmt, subtype):
    write(name, frames, channels, rate, fmt, subtype)
    expect(name, rate, floats(name).T)


def chunk(ident, data):
    return ident + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def riff(chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


integer_row("wav-u8-mono.wav", 301, 1, 22050, "WAV", "PCM_U8")
integer_row("wav-16-stereo.wav", 400, 2, 44100, "WAV", "PCM_16")
integer_row("wav-24-stereo.wav", 333, 2, 48000, "WAV", "PCM_24")
integer_row("wav-16-6ch.wav", 120, 6, 44100, "WAV", "PCM_16")
integer_row("wavex-24-8ch.wav", 90, 8, 96000, "WAVEX", "PCM_24")
integer_row("wavex-16-mono.wav", 77, 1, 32000, "WAVEX", "PCM_16")
float_row("wav-f32-mono.wav", 250, 1, 44100, "WAV", "FLOAT")
float_row("wav-f64-stereo.wav", 250, 2, 88200, "WAV", "DOUBLE")
float_row("wavex-f32-stereo.wav", 199, 2, 44100, "WAVEX", "FLOAT")
integer_row("aiff-s8-mono.aiff", 150, 1, 22050, "AIFF", "PCM_S8")
integer_row("aiff-16-stereo.aiff", 160, 2, 44100, "AIFF", "PCM_16")
integer_row("aiff-24-stereo.aiff", 170, 2, 48000, "AIFF", "PCM_24")
# 32-bit integers, what sox writes unless told otherwise.
integer_row("wav-32int.wav", 50, 1, 44100, "WAV", "PCM_32")
integer_row("wavex-32int.wav", 50, 2, 44100, "WAVEX", "PCM_32")
integer_row("aiff-32int-mono.aiff", 60, 1, 44100, "AIFF", "PCM_32")
# Long enough to be decoded in several blocks, with frames of 9, 6 and 16
# bytes: block ends that split no frame, and a last block that is short.
integer_row("wav-24-3ch-long.wav", 30011, 3, 44100, "WAV", "PCM_24")
integer_row("aiff-24-stereo-long.aiff", 40009, 2, 44100, "AIFF", "PCM_24")
float_row("wav-f64-stereo-long.wav", 9001, 2, 44100, "WAV", "DOUBLE")

# AIFC "fl32" from sox (libsndfile writes "FL32").
subprocess.run(["sox", "-n", "-r", "44100", "-e", "floating-point", "-b", "32", "-c", "2", "-t", "aifc",
                path("aifc-fl32-stereo.aifc"), "synth", "0.01", "sine", "440", "sine", "660"], check=True)
expect("aifc-fl32-stereo.aifc", 44100, floats("aifc-fl32-stereo.aifc").T)

# A LIST chunk of odd size before "fmt ", an odd "junk" chunk between "fmt "
# and "data": each odd chunk is followed by its pad byte.
words = np.array([0, 32767, -32768, 1234, -4321, 7], dtype="<i2")
fmt = struct.pack("<HHIIHH", 1, 1, 44100, 88200, 2, 16)
with open(path("wav-odd-order.wav"), "wb") as out:
    out.write(riff([chunk(b"LIST", b"INFOx"), chunk(b"fmt ", fmt), chunk(b"junk", b"abc"),
                    chunk(b"data", words.tobytes())]))
expect("wav-odd-order.wav", 44100, [words.astype(np.float32) * (np.float32(1) / np.float32(32767))])

# 12-bit PCM in 2-byte words, left-justified.
twelve = (np.array([2047, -2048, 100, -1], dtype=np.int16) * 16).astype("<i2")
fmt = struct.pack("<HHIIHH", 1, 1, 8000, 16000, 2, 12)
with open(path("wav-12bit-mono.wav"), "wb") as out:
    out.write(riff([chunk(b"fmt ", fmt), chunk(b"data", twelve.tobytes())]))
expect("wav-12bit-mono.wav", 8000, [twelve.astype(np.float32) * (np.float32(1) / np.float32(32767))])

# Refused: what would read as noise or is not read at all.
write("wav-ulaw.wav", 50, 1, 8000, "WAV", "ULAW")
refuse("wav-ulaw.wav")
write("wav-adpcm.wav", 505, 1, 8000, "WAV", "IMA_ADPCM")
refuse("wav-adpcm.wav")
write("sample.flac", 50, 1, 44100, "FLAC", "PCM_16")
refuse("sample.flac")
subprocess.run(["sox", "-n", "-r", "44100", "-b", "16", "-c", "1", "-t", "aifc", path("aifc-none.aifc"),
                "synth", "0.01", "sine", "440"], check=True)
refuse("aifc-none.aifc")
with open(path("four-bytes.wav"), "wb") as out:
    out.write(b"RIFF")
refuse("four-bytes.wav")

with open(path("manifest.txt"), "w") as out:
    out.write("\n".join(manifest) + "\n")
