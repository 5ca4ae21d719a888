#!/usr/bin/python3
"""The factory content and what a fresh instance makes of it: the drum loop the build synthesises, the
preset that holds it sliced, their place in the factory folder after `cmake --install`, and every
deliverable starting from that preset with nothing stored, so key 36 plays the loop's first slice: the
application's instance, the VST plug-in copied alone into a folder of its own (in our test host and in a
headless Ardour session), and both kinds of Audio Unit. Besides the variables of application_test.py the
build passes KERF_FACTORY_FOLDER (where it made the factory files), KERF_BUILD_FOLDER (the build to install
from), KERF_PLAIN_AU_PLUGIN (the product's "Kerf 2.so" built without sanitizers) and KERF_AU_HOST (the Audio
Unit test host).

    factory_test.py FactoryLoop.testIsOneBarOfSixteenBitStereoAtTheFactoryTempo
"""

import sys

# The script and the tests beside this one are imported from the source tree, which must stay clean.
sys.dont_write_bytecode = True

import filecmp
import os
import shutil
import struct
import subprocess
import unittest

import mido
import numpy
import soundfile

from application_test import ARDOUR_TOOLS, BLOCK, PLAIN_VST_PLUGIN, RATE, VST_HOST, VST_PLUGIN, ProcessTest

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "resources", "factory")
sys.path.insert(0, SCRIPTS)
import drum_loop  # noqa: E402

FACTORY = os.environ.get("KERF_FACTORY_FOLDER", "")
BUILD = os.environ.get("KERF_BUILD_FOLDER", "")
AU_PLUGIN = os.environ.get("KERF_PLAIN_AU_PLUGIN", "")
AU_HOST = os.environ.get("KERF_AU_HOST", "")
LOOP = "Kerf-125-01.wav"
PRESET = "Kerf-125-01.kf"
FIRST_KEY = 36
# The slice compared with what key 36 plays: its first 0.2 s, shorter than the quarter second between hits.
WINDOW = int(0.2 * RATE)


def chunks(path):
    """The RIFF chunks of a file: id to payload."""
    with open(path, "rb") as file:
        whole = file.read()
    found, at = {}, 12
    while at + 8 <= len(whole):
        name, size = whole[at:at + 4], struct.unpack("<I", whole[at + 4:at + 8])[0]
        found[name] = whole[at + 8:at + 8 + size]
        at += 8 + size + size % 2
    return whole[:4] + whole[8:12], found


def correlation(a, b):
    return numpy.dot(a, b) / (numpy.linalg.norm(a) * numpy.linalg.norm(b))


class FactoryTest(ProcessTest):
    def setUp(self):
        super().setUp()
        self.assertTrue(FACTORY and os.path.isfile(os.path.join(FACTORY, LOOP)),
                        f"KERF_FACTORY_FOLDER holds no {LOOP}: {FACTORY!r}")
        self.factory, rate = soundfile.read(os.path.join(FACTORY, LOOP), dtype="float64")
        self.assertEqual(rate, RATE)

    def first_slice(self):
        """The factory loop from where the preset's first slice starts, as the fresh instance holds it."""
        session = self.tool("print")
        self.assertEqual(session.sample, LOOP, "the embedded loop: the shared-data folder is empty")
        start, key = session.slices[0]
        self.assertEqual(key, FIRST_KEY)
        return self.factory[start:start + WINDOW]

    def assertPlaysFrom(self, audio, at, source, what, slack=0):
        """audio (frames by 2 channels) is silent before frame at and plays source from there, or from at most
        slack frames either side of it."""
        self.assertLess(numpy.abs(audio[:max(at - BLOCK, 0)]).max(initial=0), 1e-4, f"{what}: silence before")
        for channel in (0, 1):
            # The hi-hats' noise holds the channels to the very frame: a frame off and their part decorrelates.
            best = max(correlation(audio[at + lag:at + lag + len(source), channel], source[:, channel])
                       for lag in range(-slack, slack + 1))
            self.assertGreater(best, 0.99, f"{what}: channel {channel}")


class FactoryLoop(FactoryTest):
    def testIsOneBarOfSixteenBitStereoAtTheFactoryTempo(self):
        path = os.path.join(FACTORY, LOOP)
        info = soundfile.info(path)
        self.assertEqual((info.channels, info.samplerate, info.subtype), (2, RATE, "PCM_16"))
        self.assertEqual(info.frames, 4 * 60 * RATE // 125, "four beats at 125 beats per minute")
        form, found = chunks(path)
        self.assertEqual(form, b"RIFFWAVE")
        self.assertEqual(struct.unpack("<I", found[b"acid"][12:16])[0], 4, "the beats, whence the tempo")
        self.assertLess(numpy.abs(self.factory).max(), 1.0, "no clipping")
        self.assertGreater(numpy.abs(self.factory[:, 0] - self.factory[:, 1]).max(), 0.05, "two channels apart")

    def testEveryHitRisesOutOfWhatCameBefore(self):
        # The detector's view: the peak of 10 ms after each hit against the 10 ms before it.
        span = int(0.01 * RATE)
        mono = numpy.abs(self.factory).max(axis=1)
        for hit in drum_loop.HITS:
            before = mono[max(hit - span, 0):hit].max(initial=0)
            self.assertGreater(mono[hit:hit + span].max(), 2 * before + 0.05, f"the hit at frame {hit}")

    def testTheScriptWritesTheBytesTheBuildEmbedded(self):
        for run in ("first.wav", "second.wav"):
            written = os.path.join(self.folder, run)
            subprocess.run([sys.executable, "-B", os.path.join(SCRIPTS, "drum_loop.py"), written], check=True,
                           timeout=120)
            self.assertTrue(filecmp.cmp(written, os.path.join(FACTORY, LOOP), shallow=False), run)


class FactoryPreset(FactoryTest):
    def testSlicesTheLoopAtItsHitsOnTheKeysFromTheRootKey(self):
        session = self.tool("print")
        self.assertEqual(session.sample, LOOP, "named by its bare file name, found embedded")
        starts = [start for start, _ in session.slices]
        self.assertEqual(len(starts), len(drum_loop.HITS), session.slices)
        # The onset may move back to a zero crossing at most 15 ms before the hit; the envelope's blocks are
        # 64 frames.
        for start, hit in zip(starts, drum_loop.HITS):
            self.assertLessEqual(abs(start - hit), 64 + 0.015 * RATE, session.slices)
        self.assertEqual([key for _, key in session.slices], list(range(FIRST_KEY, FIRST_KEY + len(starts))))

    def testInstallsToTheFactoryFolderWhichIsAskedBeforeTheEmbeddedCopies(self):
        self.assertTrue(BUILD and os.path.isdir(BUILD), f"KERF_BUILD_FOLDER names no folder: {BUILD!r}")
        prefix = os.path.join(self.folder, "prefix")
        result = subprocess.run(["cmake", "--install", BUILD, "--component", "factory", "--prefix", prefix],
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        folder = os.path.join(prefix, "share", "Orvane", "Kerf", "Factory Library")
        self.assertEqual(sorted(os.listdir(folder)), [PRESET, LOOP])
        for name in (PRESET, LOOP):
            self.assertTrue(filecmp.cmp(os.path.join(folder, name), os.path.join(FACTORY, name), shallow=False))
        shared = dict(self.env, KERF_FOLDER_SHARED_DATA=os.path.join(prefix, "share"))
        self.assertEqual(self.tool("print", env=shared).sample, os.path.join(folder, LOOP))


class Application(FactoryTest):
    def testAFreshApplicationPlaysTheFirstSliceOnTheRootKey(self):
        source = self.first_slice()
        audio = self.play([FIRST_KEY] * 4)
        self.assertPlaysFrom(audio, int(0.5 * RATE), source, "the application")


class VstPlugin(FactoryTest):
    def notes(self):
        notes = os.path.join(self.folder, "notes.txt")
        with open(notes, "w") as lines:
            lines.write(f"0.5 0.3 {FIRST_KEY} 100 0\n")
        return notes

    def alone(self, plugin):
        """A copy of the plug-in alone in a folder of its own, as a user copies it into ~/.vst."""
        folder = os.path.join(self.folder, ".vst")
        os.makedirs(folder, exist_ok=True)
        return shutil.copy(plugin, folder)

    def testAFreshPlugInCopiedAlonePlaysTheFirstSliceOnTheRootKey(self):
        for path, what in ((VST_PLUGIN, "KERF_VST_PLUGIN"), (VST_HOST, "KERF_VST_HOST")):
            self.assertTrue(path and os.path.isfile(path), f"{what} names no file: {path!r}")
        source = self.first_slice()
        rendered = os.path.join(self.folder, "vst.f32")
        env = dict(self.env, ASAN_OPTIONS="detect_leaks=0")
        result = subprocess.run([VST_HOST, "render", self.alone(VST_PLUGIN), self.notes(), rendered, "0.2"], env=env,
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        audio = numpy.fromfile(rendered, dtype="<f4").astype(numpy.float64).reshape(-1, 2)
        self.assertPlaysFrom(audio, int(0.5 * RATE), source, "the VST plug-in")

    def testAFreshPlugInCopiedAlonePlaysTheFirstSliceOnTheRootKeyInArdour(self):
        self.assertTrue(PLAIN_VST_PLUGIN and os.path.isfile(PLAIN_VST_PLUGIN),
                        f"KERF_PLAIN_VST_PLUGIN names no file: {PLAIN_VST_PLUGIN!r}")
        source = self.first_slice()
        midi = os.path.join(self.folder, "notes.mid")
        with open(self.notes()) as notes:
            start, length, key, velocity, _ = notes.read().split()
        track = mido.MidiTrack([mido.Message("note_on", note=int(key), velocity=int(velocity),
                                             time=round(float(start) * 2 * 480)),
                                mido.Message("note_off", note=int(key), velocity=0,
                                             time=round(float(length) * 2 * 480))])
        mido.MidiFile(ticks_per_beat=480, tracks=[track]).save(midi)
        rendered = os.path.join(self.folder, "ardour.wav")
        env = dict(self.env, VST_RENDER_TAIL="0.2", VST_RENDER_RATE=str(RATE), XDG_CACHE_HOME=os.path.join(self.folder,
                                                                                                            "cache"))
        env.pop("DISPLAY", None)
        result = subprocess.run([os.path.join(ARDOUR_TOOLS, "vst-render.sh"), self.alone(PLAIN_VST_PLUGIN), midi,
                                 rendered], env=env, capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        audio = soundfile.read(rendered, dtype="float64")[0]
        # Ardour places a note within 1 ms, as its test of the application's session allows.
        self.assertPlaysFrom(audio, int(0.5 * RATE), source, "Ardour", slack=int(0.001 * RATE))


class AudioUnit(FactoryTest):
    def testAFreshUnitOfEitherEntryPlaysTheFirstSliceOnTheRootKey(self):
        for path, what in ((AU_PLUGIN, "KERF_PLAIN_AU_PLUGIN"), (AU_HOST, "KERF_AU_HOST")):
            self.assertTrue(path and os.path.isfile(path), f"{what} names no file: {path!r}")
        source = self.first_slice()
        rendered = os.path.join(self.folder, "au.f32")
        folder = os.path.join(self.folder, "lib")
        os.makedirs(folder)
        result = subprocess.run([AU_HOST, "play", shutil.copy(AU_PLUGIN, folder), str(FIRST_KEY), "0.3", rendered],
                                env=self.env, capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        units = numpy.fromfile(rendered, dtype="<f4").astype(numpy.float64).reshape(2, -1, 2)
        for audio, entry in zip(units, ("AudioUnitFactory", "AudioUnitEntry")):
            self.assertPlaysFrom(audio, 0, source, f"the unit of {entry}")


if __name__ == "__main__":
    unittest.main()
