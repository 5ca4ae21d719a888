#!/usr/bin/python3
"""The Kerf application as a process: a loop sliced through the product's engine is the last session; the
application plays it from a MIDI file (at the file's tempo) through its virtual devices, and the capture holds
each slice at its note; the VST plug-in and the Audio Unit library, given the same state, play the same audio,
from the block after the state arrived, with no editor or idle call in between. What is wrong with the user's
files is said on standard error at once, and relative paths mean the folder the user started from. The build
passes KERF_APPLICATION (the application), KERF_SESSION_TOOL (kerf_session_tool), KERF_VST_PLUGIN
("Kerf VST.so"), KERF_VST_HOST (the VST test host), KERF_PLAIN_VST_PLUGIN (the plug-in built without
sanitizers, for Ardour), KERF_ARDOUR_TOOLS (the folder of vst-render.sh), KERF_PLAIN_AU_PLUGIN ("Kerf 2.so"
built without sanitizers), KERF_AU_HOST (the Audio Unit test host) and KERF_RUN_SCRIPT (scripts/run).

    application_test.py Application.testPlaysEachSliceAtItsNote
"""

import collections
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

import mido
import numpy
import soundfile

APPLICATION = os.environ.get("KERF_APPLICATION", "")
TOOL = os.environ.get("KERF_SESSION_TOOL", "")
VST_PLUGIN = os.environ.get("KERF_VST_PLUGIN", "")
VST_HOST = os.environ.get("KERF_VST_HOST", "")
PLAIN_VST_PLUGIN = os.environ.get("KERF_PLAIN_VST_PLUGIN", "")
ARDOUR_TOOLS = os.environ.get("KERF_ARDOUR_TOOLS", "")
AU_PLUGIN = os.environ.get("KERF_PLAIN_AU_PLUGIN", "")
AU_HOST = os.environ.get("KERF_AU_HOST", "")
RUN_SCRIPT = os.environ.get("KERF_RUN_SCRIPT", "")
SCANNER = "/usr/lib/ardour7/ardour-vst-scanner"
RATE = 44100
BLOCK = 512
HITS = [0.0, 0.5, 1.0, 1.5]
PITCHES = [220.0, 330.0, 495.0, 660.0]
SLICE = int(0.5 * RATE)
# Each slice key once: start in seconds, held a little longer than the slice.
NOTE_STARTS = [0.5, 1.5, 2.5, 3.5]
NOTE_LENGTH = 0.6
END = 4.5


def write_loop(path):
    """Four decaying tones at the hits, mono 16-bit, silent for the last 10 ms of each half second."""
    x = numpy.zeros(int(2.0 * RATE))
    t = numpy.arange(int(0.49 * RATE)) / RATE
    for hit, pitch in zip(HITS, PITCHES):
        start = int(round(hit * RATE))
        x[start:start + len(t)] = 0.8 * numpy.sin(2 * numpy.pi * pitch * t) * numpy.exp(-t / 0.08)
    soundfile.write(path, x, RATE, subtype="PCM_16")
    return soundfile.read(path, dtype="float64")[0]


def write_tones(path, count):
    """count decaying tones a quarter second apart, each a little higher, mono 16-bit; what was written."""
    x = numpy.zeros(int(count * 0.25 * RATE))
    t = numpy.arange(int(0.24 * RATE)) / RATE
    for i in range(count):
        start = int(i * 0.25 * RATE)
        x[start:start + len(t)] = 0.8 * numpy.sin(2 * numpy.pi * (220 + 40 * i) * t) * numpy.exp(-t / 0.05)
    soundfile.write(path, x, RATE, subtype="PCM_16")
    return soundfile.read(path, dtype="float64")[0]


def to_ticks(seconds, tempos, division):
    """The tick at seconds under a tempo map of (seconds, microseconds per quarter) from 0 on."""
    tick = 0.0
    for (start, tempo), (end, _) in zip(tempos, tempos[1:] + [(float("inf"), 0)]):
        tick += (min(seconds, end) - start) * 1e6 / tempo * division
        if seconds <= end:
            break
    return round(tick)


def write_midi(path, keys, tempos=None):
    """Each key at its note start, format 0 at 120 beats per minute, or format 1 with the tempo map in the
    first track when tempos (a list of (seconds, microseconds per quarter) from 0 on) are given."""
    division = 960
    midi = mido.MidiFile(type=1 if tempos else 0, ticks_per_beat=division)
    if tempos:
        tempo_track = mido.MidiTrack()
        midi.tracks.append(tempo_track)
        now = 0
        for start, tempo in tempos:
            tick = to_ticks(start, tempos, division)
            tempo_track.append(mido.MetaMessage("set_tempo", tempo=tempo, time=tick - now))
            now = tick
    track = mido.MidiTrack()
    midi.tracks.append(track)
    tempos = tempos or [(0.0, 500000)]
    events = []
    for start, key in zip(NOTE_STARTS, keys):
        events.append((to_ticks(start, tempos, division), 1, key))
        events.append((to_ticks(start + NOTE_LENGTH, tempos, division), 0, key))
    now = 0
    for tick, on, key in sorted(events):
        kind = "note_on" if on else "note_off"
        track.append(mido.Message(kind, note=key, velocity=100 if on else 0, time=tick - now))
        now = tick
    midi.save(path)


# What the session tool prints: the engine's resolution, its slices as (start, key) and its sample's path.
Session = collections.namedtuple("Session", "resolution slices sample")


def session(output):
    lines = output.splitlines()
    resolution = float(next(line.split()[1] for line in lines if line.startswith("resolution ")))
    sample = next(line[len("sample "):] for line in lines if line.startswith("sample "))
    found = [(int(line.split()[1]), int(line.split()[3])) for line in lines if line.startswith("slice ")]
    return Session(resolution, found, sample)


class ProcessTest(unittest.TestCase):
    def setUp(self):
        for path, what in ((APPLICATION, "KERF_APPLICATION"), (TOOL, "KERF_SESSION_TOOL")):
            self.assertTrue(path and os.path.isfile(path), f"{what} names no file: {path!r}")
        folder = tempfile.TemporaryDirectory(prefix="kerf-application-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        # The shared-data folder is empty: no installed factory folder of the machine's is read.
        self.env = dict(os.environ, HOME=self.folder, XDG_DATA_HOME=os.path.join(self.folder, "data"),
                        XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                        KERF_FOLDER_SHARED_DATA=os.path.join(self.folder, "shared"))
        self.loop = write_loop(os.path.join(self.folder, "loop.wav"))

    def tool(self, *arguments, env=None):
        result = subprocess.run([TOOL, *arguments], env=env or self.env, capture_output=True, text=True,
                                timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return session(result.stdout)

    def slice_loop(self, *state):
        resolution, found, _ = self.tool("slice", os.path.join(self.folder, "loop.wav"), *state)
        self.assertEqual(len(found), 4, found)
        # The detector's resolution: its 64-frame envelope blocks, and the move of each onset back to a zero
        # crossing at most 15 ms before it.
        self.assertEqual(resolution, 1)
        for (start, _), hit in zip(found, HITS):
            self.assertLessEqual(abs(start - hit * RATE), 64 + 0.015 * RATE, found)
        keys = [key for _, key in found]
        self.assertEqual(keys, sorted(keys))
        self.assertEqual(len(set(keys)), 4)
        return found

    def start(self, env, cwd=None, apart=False):
        """The application in cwd; with apart, its standard error is a pipe of its own."""
        return subprocess.Popen([APPLICATION], env=env, cwd=cwd, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE if apart else subprocess.STDOUT, text=True)

    def wait_for_capture(self, process, capture, frames):
        """Waits until the virtual device has written frames of stereo to capture."""
        wanted = 44 + frames * 2 * 4
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and process.poll() is None:
            if os.path.exists(capture) and os.path.getsize(capture) >= wanted:
                break
            time.sleep(0.05)
        self.assertIsNone(process.poll(), "the application ended by itself")
        self.assertGreaterEqual(os.path.getsize(capture), wanted, "the capture stopped growing")

    def run_briefly(self, how=signal.SIGTERM):
        """Starts the application, lets it play a block, then ends it with how; its output."""
        capture = os.path.join(self.folder, "brief.wav")
        if os.path.exists(capture):
            os.remove(capture)
        process = self.start(dict(self.env, KERF_AUDIO_CAPTURE=capture))
        self.wait_for_capture(process, capture, BLOCK)
        return self.stop(process, how)

    def stop(self, process, how=signal.SIGTERM):
        process.send_signal(how)
        output, _ = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 0, output)
        return output

    def play(self, keys, tempos=None, cwd=None):
        """The capture of the application playing keys at the note starts. In cwd, the MIDI file and the
        capture are named relative to it, as a user would type them there."""
        folder = cwd or self.folder
        write_midi(os.path.join(folder, "notes.mid"), keys, tempos)
        capture = os.path.join(folder, "capture.wav")
        named = (lambda name: name) if cwd else (lambda name: os.path.join(folder, name))
        env = dict(self.env, KERF_MIDI_FILE=named("notes.mid"), KERF_AUDIO_CAPTURE=named("capture.wav"))
        process = self.start(env, cwd=cwd)
        # The capture grows in real time: wait for the last note's end to be written.
        self.wait_for_capture(process, capture, int(END * RATE))
        self.stop(process)
        audio, rate = soundfile.read(capture, dtype="float64")
        self.assertEqual(rate, RATE)
        return audio

    def restored_state(self):
        """A state holding a loop of more slices than the factory preset a fresh instance starts from, so that
        the key of its last slice plays only once the restored engine reaches the audio thread (the audio thread
        plays the groups of the last refresh); the state's file, that key and the slice's first 0.2 s."""
        loop = write_tones(os.path.join(self.folder, "tones.wav"), 12)
        state = os.path.join(self.folder, "state.bin")
        found = self.tool("slice", os.path.join(self.folder, "tones.wav"), state).slices
        self.assertEqual(len(found), 12, found)
        start, key = found[-1]
        return state, key, loop[start:start + int(0.2 * RATE)]

    def host_env(self):
        """The environment of a host that restores a state: settings of its own, with no default patch (the
        session tool stored one), so the instance starts from the factory preset."""
        return dict(self.env, XDG_DATA_HOME=os.path.join(self.folder, "host-data"))

    def assertPlaysTheSliceAtOnce(self, audio, source):
        """audio (frames by 2 channels) plays the mono source on both channels from its first frame."""
        for channel in (0, 1):
            played = audio[:len(source), channel]
            self.assertGreater(numpy.abs(played[:BLOCK]).max(), 1e-2, f"channel {channel}: the first block sounds")
            correlation = numpy.dot(played, source) / (numpy.linalg.norm(played) * numpy.linalg.norm(source))
            self.assertGreater(correlation, 0.99, f"channel {channel}")

    def assertSlicesAtTheirNotes(self, found, audio):
        """Each slice of found sounds from its note start on, and nothing between them."""
        self.assertTrue(numpy.all(numpy.isfinite(audio)), "no NaN or infinity")
        self.assertLess(numpy.abs(audio).max(), 1.0, "no clipping")
        left = audio[:, 0]
        window = int(0.4 * RATE)
        for i, ((start, _), note) in enumerate(zip(found, NOTE_STARTS)):
            source = self.loop[start:start + window]
            # The onset: the first sample that sounds at or after the note, within one block.
            at = int(round(note * RATE))
            sounding = numpy.nonzero(numpy.abs(left[at - BLOCK:at + 2 * BLOCK]) > 1e-4)[0]
            self.assertTrue(len(sounding), f"slice {i} does not sound")
            onset = at - BLOCK + int(sounding[0])
            self.assertLessEqual(abs(onset - at), BLOCK, f"slice {i} starts at {onset}, the note at {at}")
            # Events land on their frames, so the slice starts at the note.
            played = left[at:at + window]
            correlation = numpy.dot(played, source) / (numpy.linalg.norm(played) * numpy.linalg.norm(source))
            self.assertGreater(correlation, 0.99, f"slice {i}")
            # Silence from after the slice's end to the next note.
            quiet = left[at + int(0.55 * RATE) + BLOCK:int((note + 0.95) * RATE)]
            self.assertLess(numpy.abs(quiet).max(), 1e-3, f"after slice {i}")
        self.assertLess(numpy.abs(left[:int(0.5 * RATE) - BLOCK]).max(), 1e-4, "silence before the first note")


class Application(ProcessTest):
    def testPlaysEachSliceAtItsNote(self):
        found = self.slice_loop()
        self.assertSlicesAtTheirNotes(found, self.play([key for _, key in found]))

    def testPlaysAFileAtItsOwnTempo(self):
        # 60 beats per minute, then 240 from the first second: the file's tempo map, in its first track, times
        # the notes of the second; at 120 beats per minute every note would come early.
        found = self.slice_loop()
        tempos = [(0.0, 1000000), (1.0, 250000)]
        self.assertSlicesAtTheirNotes(found, self.play([key for _, key in found], tempos))

    def testQuitAndRestartKeepsTheSession(self):
        found = self.slice_loop()
        for how in (signal.SIGINT, signal.SIGHUP):
            self.run_briefly(how)
            self.assertEqual(self.tool("print")[1], found, f"after {how}")

    def testADamagedSessionStartsFromTheFactoryPresetAndIsKeptAside(self):
        self.slice_loop()
        prefs = os.path.join(self.folder, "data", "Orvane", "Kerf", "prefs")
        with open(prefs, "rb") as file:
            whole = file.read()
        with open(prefs, "wb") as file:
            file.write(whole[:len(whole) // 2])
        output = self.run_briefly()
        self.assertIn("do not decode", output)
        with open(prefs + ".damaged", "rb") as file:
            self.assertEqual(file.read(), whole[:len(whole) // 2])
        fresh = os.path.join(self.folder, "fresh")
        initial = self.tool("print", env=dict(self.env, HOME=fresh, XDG_DATA_HOME=os.path.join(fresh, "data")))
        self.assertEqual(initial.sample, "Kerf-125-01.wav", "the initial state is the factory preset's")
        self.assertEqual(self.tool("print"), initial)


class Failures(ProcessTest):
    """What is wrong with the user's files is said on standard error while the application runs, in plain words
    with the path, and nothing else is printed. These used to reach only the log: the user heard silence."""

    def said(self, env):
        """Starts the application, waits for its first line on standard error, then ends it with SIGTERM, which
        must exit with 0 and leave that line the only one printed; the line."""
        process = self.start(env, apart=True)
        printed = {"out": [], "err": []}
        first = threading.Event()

        def read(stream, lines):
            for line in stream:
                lines.append(line)
                first.set()

        readers = [threading.Thread(target=read, args=(process.stdout, printed["out"])),
                   threading.Thread(target=read, args=(process.stderr, printed["err"]))]
        for reader in readers:
            reader.start()
        first.wait(timeout=60)
        self.assertIsNone(process.poll(), "the application ended by itself")
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=60)
        for reader in readers:
            reader.join(timeout=60)
        self.assertEqual(process.returncode, 0, printed)
        self.assertEqual(printed["out"], [], "nothing on standard output")
        self.assertEqual(len(printed["err"]), 1, printed["err"])
        return printed["err"][0].rstrip("\n")

    def testAnOrdinaryRunAndQuitPrintsNothing(self):
        # Every quit used to print "Locator was never attached".
        capture = os.path.join(self.folder, "brief.wav")
        process = self.start(dict(self.env, KERF_AUDIO_CAPTURE=capture), apart=True)
        self.wait_for_capture(process, capture, BLOCK)
        process.send_signal(signal.SIGTERM)
        output, errors = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 0, errors)
        self.assertEqual((output, errors), ("", ""))

    def testAMidiFileThatIsMissingOrDamagedIsSaidAtOnce(self):
        whole = os.path.join(self.folder, "whole.mid")
        write_midi(whole, [60, 61, 62, 63])
        with open(whole, "rb") as file:
            data = file.read()
        cases = [
            ("missing.mid", None, "MIDI file not found: {path}"),
            ("cut.mid", data[:len(data) - 9], "MIDI file damaged, playing what reads: {path}: Track 1, byte 14: "
                                               "the file ends inside a chunk"),
            ("text.mid", b"notes: C D E F\n" * 4, "MIDI file does not read, nothing to play: {path}: "
                                                  "Not a Standard MIDI File"),
        ]
        for name, content, text in cases:
            path = os.path.join(self.folder, name)
            if content is not None:
                with open(path, "wb") as file:
                    file.write(content)
            self.assertEqual(self.said(dict(self.env, KERF_MIDI_FILE=path)), "kerf: " + text.format(path=path),
                             name)

    def testWithoutAnXDisplayItSaysOnceThatNoWindowCanOpenAndWhy(self):
        # It used to play and capture without a word.
        cases = [(None, "DISPLAY is not set, so there is no X display to open it on"),
                 (":7919", "no X display answers at DISPLAY=:7919")]
        for display, why in cases:
            env = {name: value for name, value in self.env.items() if name != "DISPLAY"}
            if display:
                env["DISPLAY"] = display
            self.assertEqual(self.said(env), "kerf: no window can open: " + why, display)

    def testASessionWhoseSampleMovedSaysWhichFileIsMissing(self):
        self.slice_loop()
        loop = os.path.join(self.folder, "loop.wav")
        os.rename(loop, os.path.join(self.folder, "moved.wav"))
        self.assertEqual(self.said(self.env), "kerf: sample file not found: " + loop)


class Paths(ProcessTest):
    """Relative paths name files in the folder the user started the application from."""

    def setUp(self):
        super().setUp()
        self.user = os.path.join(self.folder, "user")
        os.mkdir(self.user)

    def testRelativeMidiAndCaptureFilesAreTheStartingFoldersFiles(self):
        found = self.slice_loop()
        self.assertSlicesAtTheirNotes(found, self.play([key for _, key in found], cwd=self.user))

    def testTheRunScriptBuildsInTheCheckoutAndStartsTheApplicationWhereItWasStarted(self):
        # A stand-in checkout: the script itself, a setup and a cmake that only note where they ran, and an
        # application that notes its folder and uses the two files as the real one would.
        self.assertTrue(RUN_SCRIPT and os.path.isfile(RUN_SCRIPT), f"KERF_RUN_SCRIPT names no file: {RUN_SCRIPT!r}")
        checkout = os.path.join(self.folder, "checkout")
        tools = os.path.join(self.folder, "tools")
        log = os.path.join(self.folder, "log.txt")
        os.makedirs(os.path.join(checkout, "scripts"))
        os.makedirs(os.path.join(checkout, "build", "release", "product"))
        os.mkdir(tools)
        shutil.copy(RUN_SCRIPT, os.path.join(checkout, "scripts", "run"))
        stand_ins = {
            os.path.join(checkout, "scripts", "setup"): 'echo "setup $PWD" >> "$RUN_LOG"',
            os.path.join(tools, "cmake"): 'echo "cmake $PWD $*" >> "$RUN_LOG"',
            os.path.join(checkout, "build", "release", "product", "kerf"):
                'echo "kerf $PWD $*" >> "$RUN_LOG"\n'
                'cat "$KERF_MIDI_FILE" > "$KERF_AUDIO_CAPTURE"',
        }
        for path, body in stand_ins.items():
            with open(path, "w") as file:
                file.write("#!/bin/sh\n" + body + "\n")
            os.chmod(path, 0o755)
        with open(os.path.join(self.user, "notes.mid"), "w") as file:
            file.write("the user's notes")
        env = dict(self.env, PATH=tools + os.pathsep + self.env["PATH"], RUN_LOG=log, KERF_MIDI_FILE="notes.mid",
                   KERF_AUDIO_CAPTURE="out.wav")
        result = subprocess.run([os.path.join(checkout, "scripts", "run"), "first", "second"], cwd=self.user,
                                env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(log) as file:
            ran = file.read().splitlines()
        self.assertEqual(len(ran), 4, ran)
        self.assertEqual(ran[:2], [f"setup {checkout}", f"cmake {checkout} --preset release"])
        self.assertTrue(ran[2].startswith(f"cmake {checkout} --build --preset release"), ran[2])
        self.assertEqual(ran[3], f"kerf {self.user} first second")
        with open(os.path.join(self.user, "out.wav")) as file:
            self.assertEqual(file.read(), "the user's notes")
        self.assertEqual(sorted(os.listdir(checkout)), ["build", "scripts"], "nothing written in the checkout")


class VstPlugin(ProcessTest):
    def testPlaysTheSameAudioAsTheApplication(self):
        for path, what in ((VST_PLUGIN, "KERF_VST_PLUGIN"), (VST_HOST, "KERF_VST_HOST")):
            self.assertTrue(path and os.path.isfile(path), f"{what} names no file: {path!r}")
        state = os.path.join(self.folder, "state.bin")
        found = self.slice_loop(state)
        keys = [key for _, key in found]
        notes = os.path.join(self.folder, "notes.txt")
        with open(notes, "w") as lines:
            for start, key in zip(NOTE_STARTS, keys):
                lines.write(f"{start} {NOTE_LENGTH} {key} 100 0\n")
        rendered = os.path.join(self.folder, "vst.f32")
        tail = END - NOTE_STARTS[-1] - NOTE_LENGTH
        # Unloaded, the plug-in leaves libcrypto's start-up allocations behind, which the host cannot name.
        env = dict(self.env, ASAN_OPTIONS="detect_leaks=0")
        result = subprocess.run([VST_HOST, "render", VST_PLUGIN, notes, rendered, str(tail), state], env=env,
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        theirs = numpy.fromfile(rendered, dtype="<f4").astype(numpy.float64).reshape(-1, 2)
        ours = self.play(keys)
        frames = min(len(theirs), len(ours))
        self.assertGreaterEqual(frames, int((END - 0.1) * RATE))
        difference = numpy.abs(theirs[:frames] - ours[:frames])
        worst = int(numpy.argmax(difference.max(axis=1)))
        self.assertLessEqual(difference.max(), 1e-6, f"first differing frame {worst}: {theirs[worst]} {ours[worst]}")
        self.assertGreater(numpy.abs(theirs).max(), 0.1, "the notes sound")


    def testAStateRestoredWithoutTheEditorPlaysFromTheNextBlock(self):
        # A host reopening a project sets the rate, the block size and the state, then plays: no editor opens,
        # so no idle call ever reaches the plug-in. The last slice used to stay silent.
        state, key, source = self.restored_state()
        notes = os.path.join(self.folder, "notes.txt")
        with open(notes, "w") as lines:
            lines.write(f"0 0.3 {key} 100 0\n")
        rendered = os.path.join(self.folder, "vst.f32")
        env = dict(self.host_env(), ASAN_OPTIONS="detect_leaks=0")
        result = subprocess.run([VST_HOST, "render", VST_PLUGIN, notes, rendered, "0", state], env=env,
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        audio = numpy.fromfile(rendered, dtype="<f4").astype(numpy.float64).reshape(-1, 2)
        self.assertPlaysTheSliceAtOnce(audio, source)


    def set_states(self, out, *states):
        """The answers of the plug-in's effSetChunk for each state in turn on one fresh instance, and the states
        it gave before the first and after each."""
        env = dict(self.host_env(), ASAN_OPTIONS="detect_leaks=0")
        result = subprocess.run([VST_HOST, "states", VST_PLUGIN, out, *states], env=env, capture_output=True,
                                text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        given = []
        for i in range(len(states) + 1):
            with open(f"{out}.{i}", "rb") as file:
                given.append(file.read())
        return [int(line) for line in result.stdout.split()], given

    def testAStateSetOnAFreshInstanceIsGivenBackAsTheSameBytes(self):
        # A fresh instance given a state used to give it back with its transport flags changed.
        state = self.restored_state()[0]
        answers, (_, first) = self.set_states(os.path.join(self.folder, "first"), state)
        self.assertEqual(answers, [os.path.getsize(state)])
        taken = os.path.join(self.folder, "taken.bin")
        with open(taken, "wb") as file:
            file.write(first)
        answers, (_, second) = self.set_states(os.path.join(self.folder, "second"), taken)
        self.assertEqual(answers, [len(first)])
        self.assertEqual(second, first)

    def testARefusedStateAnswersZeroAndChangesNothing(self):
        state = self.restored_state()[0]
        with open(state, "rb") as file:
            whole = file.read()
        for name, damaged in (("cut by one byte", whole[:-1]), ("header alone", whole[:12])):
            with self.subTest(name):
                path = os.path.join(self.folder, "damaged.bin")
                with open(path, "wb") as file:
                    file.write(damaged)
                answers, (_, before, after) = self.set_states(os.path.join(self.folder, "out"), state, path)
                self.assertEqual(answers, [len(whole), 0], "a refused state used to answer its size")
                self.assertEqual(after, before)


class AudioUnit(ProcessTest):
    def testAStateRestoredWithoutIdleCallsPlaysFromTheNextBlockInUnitsOfEitherEntry(self):
        for path, what in ((AU_PLUGIN, "KERF_PLAIN_AU_PLUGIN"), (AU_HOST, "KERF_AU_HOST")):
            self.assertTrue(path and os.path.isfile(path), f"{what} names no file: {path!r}")
        state, key, source = self.restored_state()
        rendered = os.path.join(self.folder, "au.f32")
        result = subprocess.run([AU_HOST, "play", AU_PLUGIN, str(key), "0.3", rendered, state], env=self.host_env(),
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        units = numpy.fromfile(rendered, dtype="<f4").astype(numpy.float64).reshape(2, -1, 2)
        for audio, entry in zip(units, ("AudioUnitFactory", "AudioUnitEntry")):
            with self.subTest(entry=entry):
                self.assertPlaysTheSliceAtOnce(audio, source)


class Ardour(ProcessTest):
    def setUp(self):
        super().setUp()
        self.assertTrue(PLAIN_VST_PLUGIN and os.path.isfile(PLAIN_VST_PLUGIN),
                        f"KERF_PLAIN_VST_PLUGIN names no file: {PLAIN_VST_PLUGIN!r}")
        self.assertTrue(os.access(SCANNER, os.X_OK), f"{SCANNER} is missing: scripts/setup installs ardour")
        self.env.pop("DISPLAY", None)
        self.env["XDG_CACHE_HOME"] = os.path.join(self.folder, "cache")

    def testTheScannerFindsAnInstrument(self):
        env = dict(self.env, LD_LIBRARY_PATH="/usr/lib/ardour7")
        result = subprocess.run([SCANNER, "-f", PLAIN_VST_PLUGIN], env=env, capture_output=True, text=True,
                                timeout=120)
        found = [line for line in result.stdout.splitlines() if "Found Plugin: " in line]
        self.assertEqual(len(found), 1, result.stdout + result.stderr)
        self.assertIn("Kerf", found[0])

    def testPlaysTheLoopAsTheApplicationDoes(self):
        # The plug-in starts from the default patch the session tool stores beside the last session.
        found = self.slice_loop()
        keys = [key for _, key in found]
        midi = os.path.join(self.folder, "notes.mid")
        write_midi(midi, keys)
        rendered = os.path.join(self.folder, "ardour.wav")
        env = dict(self.env, VST_RENDER_TAIL=str(END - NOTE_STARTS[-1] - NOTE_LENGTH), VST_RENDER_RATE=str(RATE))
        result = subprocess.run([os.path.join(ARDOUR_TOOLS, "vst-render.sh"), PLAIN_VST_PLUGIN, midi, rendered],
                                env=env, capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        theirs = soundfile.read(rendered, dtype="float64")[0][:, 0]
        ours = self.play(keys)[:, 0]
        for note in NOTE_STARTS:
            at = int(round(note * RATE))
            onsets = []
            for audio in (theirs, ours):
                sounding = numpy.nonzero(numpy.abs(audio[at - BLOCK:at + 2 * BLOCK]) > 1e-4)[0]
                self.assertTrue(len(sounding), f"the note at {note} s sounds")
                onsets.append(int(sounding[0]))
            self.assertLessEqual(abs(onsets[0] - onsets[1]), 0.001 * RATE, f"onsets at {note} s: {onsets}")
            a = theirs[at:at + int(0.4 * RATE)]
            b = ours[at:at + int(0.4 * RATE)]
            correlation = numpy.dot(a, b) / (numpy.linalg.norm(a) * numpy.linalg.norm(b))
            self.assertGreater(correlation, 0.99, f"the note at {note} s")


if __name__ == "__main__":
    unittest.main()
