#!/usr/bin/python3
"""A user's script inside the application: the tremolo example of data/scripts/tremolo named by KERF_SCRIPT
over a 2 s 440 Hz sine (made by sox, sliced by the session tool into one slice) played by a MIDI file that holds
its note for 2 s, heard through KERF_AUDIO_CAPTURE; the session brings the script back at a new start with the
LFO's shape and the gains' own levels, and the program KERF_SCRIPT names wins over another the session names;
broken copies of the example leave Kerf's own sound. The example's view opens a window of its LFO's curve, matched against references in data/,
which a drag turns from triangle to square, and the tremolo with it. The gate example shuts the slice for 250 ms
every 500 ms, at least 30 dB down and open at the level without it, and keeps the user's level across quits; the
knob example's view raises the slice's pitch by the semitones of a drag. The build passes application_test.py's
variables; KERF_UPDATE_REFERENCES=1 writes the references anew.

    script_test.py Script.testTheExampleGivesTheSliceAFourHertzTremolo
"""

import math
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

import mido
import numpy
import soundfile

import application_test as application
import editor_test
from editor_test import grab, xdotool

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "scripts")
EXAMPLE = os.path.join(EXAMPLES, "tremolo")
RATE = application.RATE
# The note: from 0.1 s, held for 2 s; the capture runs a little past its end.
NOTE_START, NOTE_LENGTH = 0.1, 2.0
CAPTURED = 2.3
# The view's test plays this many notes, one every NOTE_EVERY seconds.
NOTES, NOTE_EVERY = 24, 2.5
# A period of the 4 Hz tremolo in RMS windows.
PERIOD = 25
# The view's window: its view port of the LFO's curve.
VIEW_SIZE = (384, 128)
# RMS windows of 10 ms; minima are windows lowest within 100 ms either side.
WINDOW = int(0.01 * RATE)
REACH = 10


def envelope(channel):
    """The RMS of each 10 ms window of channel while the note is held, past its first 100 ms."""
    begin, end = int((NOTE_START + 0.1) * RATE), int((NOTE_START + NOTE_LENGTH - 0.05) * RATE)
    held = channel[begin:end]
    count = len(held) // WINDOW
    return numpy.sqrt(numpy.mean(held[:count * WINDOW].reshape(count, WINDOW) ** 2, axis=1))


def frames(capture):
    """The stereo frames the virtual device has written to capture so far."""
    return (os.path.getsize(capture) - 44) // 8


def minima(rms):
    """The centre of each run of windows below the envelope's middle in dB, but for runs cut by its ends: a
    triangle's trough is flat at the bottom, where the lowest window is any of several."""
    level = 20 * numpy.log10(numpy.maximum(rms, 1e-9))
    low = level < (level.max() + level.min()) / 2
    found, start = [], None
    for i, below in enumerate(low):
        if below and start is None:
            start = i
        elif not below and start is not None:
            if start > 0:
                found.append((start + i - 1) / 2)
            start = None
    return found


def depth_db(rms):
    return 20 * numpy.log10(rms.max() / max(rms.min(), 1e-9))


def steepest_rise_db(rms):
    """The largest rise between two windows: a square's edge, where a triangle climbs a little each window."""
    return numpy.diff(20 * numpy.log10(numpy.maximum(rms, 1e-9))).max()


def level_db(rms):
    """The level of an envelope's loudest windows: the sine's steady level where a gate is open."""
    return 20 * numpy.log10(numpy.percentile(rms, 90))


def runs_below(rms, floor):
    """The centre (in windows) and the lowest level in dB of each run of windows below floor dB, but for runs cut
    by the envelope's ends."""
    level = 20 * numpy.log10(numpy.maximum(rms, 1e-9))
    found, start = [], None
    for i, below in enumerate(level < floor):
        if below and start is None:
            start = i
        elif not below and start is not None:
            if start > 0:
                found.append(((start + i - 1) / 2, level[start:i].min()))
            start = None
    return found


def gain_to_normal(gain):
    """A volume parameter's normalised value for a linear gain: the law the guide's table gives."""
    return math.log2(gain / 0.19349106 + 1) / 3.5


class StoredScript:
    """The script component's state inside a stored session: the program path as a 16-bit count and UTF-16
    units, the enabled flag, the store handler's number, the count of its bytes and the bytes (from .bytes on)."""

    def __init__(self, session, program):
        path = program.encode("utf-16-le")
        self.path = session.find(len(program).to_bytes(2, "little") + path) + 2
        assert self.path >= 2 and session.count(path) == 1, "the session names the program once"
        at = self.path + len(path) + 1
        self.number = int.from_bytes(session[at:at + 4], "little", signed=True)
        self.count = int.from_bytes(session[at + 4:at + 8], "little")
        self.bytes = at + 8
        self.stored = session[self.bytes:self.bytes + self.count]


class ScriptState(StoredScript):
    """The tremolo's stored bytes: its shape, the count of levels and each gain's own level."""

    def __init__(self, session, program):
        super().__init__(session, program)
        stored, count = self.stored, self.count
        self.shape = numpy.frombuffer(stored[:4], "<f4")[0]
        levels = int.from_bytes(stored[4:8], "little", signed=True)
        assert count == 8 + 4 * levels, count
        self.levels = numpy.frombuffer(stored[8:], "<f4")


class GateState(StoredScript):
    """The gate's stored bytes: the count of levels, then each gain's own level."""

    def __init__(self, session, program):
        super().__init__(session, program)
        levels = int.from_bytes(self.stored[:4], "little", signed=True)
        assert self.count == 4 + 4 * levels, self.count
        self.levels = numpy.frombuffer(self.stored[4:], "<f4")


class ScriptRun(application.ProcessTest):
    """A slice of a 440 Hz sine and an example's copy to run on it."""

    def setUp(self):
        super().setUp()
        self.sine = os.path.join(self.folder, "sine.wav")
        subprocess.run(["sox", "-n", "-r", str(RATE), "-c", "1", "-b", "16", self.sine, "synth", "2", "sine",
                        "440", "vol", "0.5"], check=True, timeout=60)
        found = self.tool("slice", self.sine).slices
        self.assertEqual(len(found), 1, found)
        self.key = found[0][1]

    def example(self, name="tremolo", source=EXAMPLE):
        """A copy of the example in source in the test's folder: its program's path."""
        folder = os.path.join(self.folder, name)
        shutil.copytree(source, folder)
        return os.path.join(folder, "program.txt")

    def notes(self, count=1):
        """A MIDI file of count notes of the slice, each held for NOTE_LENGTH from NOTE_START + i × NOTE_EVERY."""
        midi = mido.MidiFile(type=0, ticks_per_beat=960)
        track = mido.MidiTrack()
        midi.tracks.append(track)
        # 120 beats per minute: 1920 ticks a second.
        gap = NOTE_START
        for _ in range(count):
            track.append(mido.Message("note_on", note=self.key, velocity=100, time=round(gap * 1920)))
            track.append(mido.Message("note_off", note=self.key, velocity=0, time=round(NOTE_LENGTH * 1920)))
            gap = NOTE_EVERY - NOTE_LENGTH
        path = os.path.join(self.folder, "note.mid")
        midi.save(path)
        return path

    def listen(self, program=None):
        """The capture's left channel while the application plays the slice's note, with program as
        KERF_SCRIPT (none without); what the application said is kept in self.said."""
        return self.played(self.notes(), program, CAPTURED)

    def played(self, notes, program, seconds):
        """The capture's first seconds of its left channel while the application plays the MIDI file notes,
        with program as KERF_SCRIPT (none without); what the application said is kept in self.said."""
        capture = os.path.join(self.folder, "capture.wav")
        if os.path.exists(capture):
            os.remove(capture)
        env = dict(self.env, KERF_MIDI_FILE=notes, KERF_AUDIO_CAPTURE=capture)
        env.pop("KERF_SCRIPT", None)
        if program:
            env["KERF_SCRIPT"] = program
        process = self.start(env)
        self.wait_for_capture(process, capture, int(seconds * RATE))
        self.said = self.stop(process)
        audio, rate = soundfile.read(capture, dtype="float64")
        self.assertEqual(rate, RATE)
        return audio[:int(seconds * RATE), 0]

    def drag_up(self, window, start, steps, pixels):
        """Presses at start in window and drags up by steps of pixels, each step once the window shows the last
        one taken, then releases and moves the pointer away."""
        xdotool("mousemove", "--window", window, *start)
        xdotool("mousedown", 1)
        for _ in range(steps):
            before = grab(window)
            xdotool("mousemove_relative", "--", 0, -pixels)
            deadline = time.monotonic() + 30
            while numpy.array_equal(grab(window), before):
                self.assertLess(time.monotonic(), deadline, "the drag's step never showed")
                time.sleep(0.02)
        xdotool("mouseup", 1)
        xdotool("mousemove", *editor_test.OUTSIDE)

    def window(self, process, title, size, colours):
        """The window titled title once it is size (any, for None) and shows more than colours colours; its id."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            self.assertIsNone(process.poll(), "the application ended by itself")
            time.sleep(0.1)
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                   capture_output=True, text=True)
            if found.returncode != 0 or not found.stdout.split():
                continue
            window = int(found.stdout.split()[-1])
            try:
                shot = grab(window)
            except subprocess.CalledProcessError:
                continue
            sized = size is None or shot.shape[:2] == (size[1], size[0])
            if sized and len(numpy.unique(shot.reshape(-1, 3), axis=0)) > colours:
                return window
        self.fail(f"the window {title} never showed")

    def session(self):
        """The stored settings, which hold the last session, and their file."""
        path = os.path.join(self.folder, "data", "Orvane", "Kerf", "prefs")
        with open(path, "rb") as file:
            return bytearray(file.read()), path



class Script(ScriptRun):
    def assertTremolo(self, rms):
        """Minima 250 ms apart within 5 % (25 windows, give or take 1.25), at least 12 dB deep."""
        found = minima(rms)
        self.assertGreaterEqual(len(found), 5, found)
        for a, b in zip(found, found[1:]):
            self.assertLessEqual(abs((b - a) - 25), 1.25, found)
        self.assertGreaterEqual(depth_db(rms), 12.0)

    def testTheExampleGivesTheSliceAFourHertzTremolo(self):
        self.assertTremolo(envelope(self.listen(self.example())))

        plain = envelope(self.listen())
        self.assertLess(depth_db(plain), 1.0, "without KERF_SCRIPT the slice is steady")

    def testASessionComesBackWithItsShapeAndLevelsAndTheNamedProgramWins(self):
        program = self.example()
        first = envelope(self.listen(program))
        self.assertTremolo(first)
        self.assertLess(steepest_rise_db(first), 5.0, "a triangle")
        # The session keeps the shape and the gain's own level; the test turns the shape into a square, as a drag
        # of the view's curve would.
        stored, path = self.session()
        state = ScriptState(stored, os.path.realpath(program))
        self.assertEqual((state.number, state.shape, len(state.levels)), (1, 0.0, 1), "the example's layout")
        level = state.levels[0]
        self.assertGreater(level, 0.0)
        stored[state.bytes:state.bytes + 4] = numpy.float32(1.0).tobytes()
        with open(path, "wb") as file:
            file.write(stored)
        square = envelope(self.listen(program))
        self.assertTremolo(square)
        self.assertGreater(steepest_rise_db(square), 10.0, "the restored shape: a square's edges")
        # Stored again at the quit: the shape, and the level the tremolo moved the gain around, not the value the
        # gain held at that moment.
        stored, path = self.session()
        state = ScriptState(stored, os.path.realpath(program))
        self.assertEqual((state.shape, state.levels.tolist()), (1.0, [level]))

        # The session edited to name a copy of the example in another folder: a start under the program of the
        # first folder runs that one, the one KERF_SCRIPT names, and the loop and its slice stay. It used to run
        # none.
        other = os.path.realpath(self.example("tremolx"))
        self.assertEqual(len(other), len(os.path.realpath(program)))
        stored[state.path:state.path + 2 * len(other)] = other.encode("utf-16-le")
        with open(path, "wb") as file:
            file.write(stored)
        self.assertTremolo(envelope(self.listen(program)))
        # And the terminal says so once, and nothing else.
        self.assertEqual(self.said, f"kerf: the named program runs in place of the session's: {other}\n")
        restored = self.tool("print")
        self.assertEqual(len(restored.slices), 1, "the loop's slice is kept")
        self.assertEqual(os.path.realpath(restored.sample), os.path.realpath(self.sine))
        # And the other way: the session naming the first program, a start whose program lies in the other folder.
        stored[state.path:state.path + 2 * len(other)] = os.path.realpath(program).encode("utf-16-le")
        with open(path, "wb") as file:
            file.write(stored)
        self.assertTremolo(envelope(self.listen(other)))
        refused = os.path.realpath(program)
        self.assertEqual(self.said, f"kerf: the named program runs in place of the session's: {refused}\n")
        self.assertEqual(len(self.tool("print").slices), 1, "the loop and its slice are kept")

    def testARunWithTheExampleSaysNothingAndAMissingProgramIsSaid(self):
        # Every run used to print the script runtime's own notes: a binding type without a null object, the
        # cycles its contexts broke at the quit.
        capture = os.path.join(self.folder, "capture.wav")
        example, missing = self.example(), os.path.join(self.folder, "missing.txt")
        # The second start, without a program, also says why the session's program stays unloaded.
        refused = ("kerf: program outside the allowed folders not loaded, still remembered: "
                   f"{os.path.realpath(example)}\n")
        for program, said in ((example, ""), (missing, f"kerf: script not found: {missing}\n" + refused)):
            if os.path.exists(capture):
                os.remove(capture)
            process = self.start(dict(self.env, KERF_SCRIPT=program, KERF_AUDIO_CAPTURE=capture), apart=True)
            self.wait_for_capture(process, capture, RATE // 10)
            process.send_signal(signal.SIGTERM)
            output, errors = process.communicate(timeout=60)
            self.assertEqual(process.returncode, 0, errors)
            self.assertEqual((output, errors), ("", said), program)

    def testABrokenExampleLeavesKerfsOwnSound(self):
        plain = self.listen()
        self.assertGreater(numpy.abs(plain).max(), 0.1, "the slice sounds")
        without_initialise = self.example("without-initialise")
        with open(without_initialise) as file:
            text = file.read()
        with open(without_initialise, "w") as file:
            file.write(text.replace("void OnInitalise()", "void OnStart()"))
        broken_processor = self.example("broken-processor")
        with open(os.path.join(os.path.dirname(broken_processor), "processor.txt"), "a") as file:
            file.write("\nvoid Block(Nodal::Access a, Int32 frames) { this is no script }\n")
        for program in (without_initialise, broken_processor):
            heard = self.listen(program)
            correlation = numpy.dot(heard, plain) / (numpy.linalg.norm(heard) * numpy.linalg.norm(plain))
            self.assertGreater(correlation, 0.999, program)

    def testTheExamplesViewOpensAWindowTitledTremoloWhoseDragMakesTheTremoloSquareAndAQuitKeepsIt(self):
        editor_test.use_private_display(self)
        capture = os.path.join(self.folder, "capture.wav")
        env = dict(self.env, KERF_SCRIPT=self.example(), KERF_AUDIO_CAPTURE=capture, KERF_MIDI_FILE=self.notes(NOTES))
        process = self.start(env)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        view = self.view_window(process)
        self.assertLooksLike(self.settled(view), "triangle")
        triangle = self.next_note(process, capture)

        # Up by 128 pixels from the middle of the curve: one unit of shape, from triangle to square.
        self.drag_up(view, (VIEW_SIZE[0] // 2, VIEW_SIZE[1] // 2), 8, 16)
        self.assertLooksLike(self.settled(view), "square")
        square = self.next_note(process, capture)

        # Control+Q in the editor's window and a new start: the view and the tremolo come back square.
        editor = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Kerf$"], capture_output=True,
                                text=True).stdout.split()
        self.assertTrue(editor, "the editor's window")
        xdotool("windowfocus", "--sync", editor[-1])
        xdotool("key", "--clearmodifiers", "ctrl+q")
        self.assertEqual(process.wait(timeout=60), 0)
        os.remove(capture)
        process = self.start(env)
        self.assertLooksLike(self.settled(self.view_window(process)), "square")
        restarted = self.next_note(process, capture)
        self.stop(process)

        for rms in (triangle, square, restarted):
            self.assertTremolo(rms)
        # The engine smooths its gains over tens of milliseconds, which rounds the square's corners: what tells
        # it from the triangle are its edges, a rise of over 12 dB within 10 ms in each period, where the
        # triangle climbs under 5 dB a window.
        self.assertLess(steepest_rise_db(triangle), 5.0, triangle.round(3))
        for rms in (square, restarted):
            for begin in range(0, len(rms) - PERIOD + 1, PERIOD):
                self.assertGreater(steepest_rise_db(rms[begin:begin + PERIOD + 1]), 12.0, rms.round(3))

    def next_note(self, process, capture):
        """The envelope of the first note that starts after what the capture holds now, heard whole."""
        now = frames(capture) + RATE // 10
        index = next((i for i in range(NOTES) if (NOTE_START + i * NOTE_EVERY) * RATE > now), None)
        self.assertIsNotNone(index, "no note is left to hear")
        start = NOTE_START + index * NOTE_EVERY
        self.wait_for_capture(process, capture, int((start + NOTE_LENGTH + 0.1) * RATE))
        # Read as it grows, past its 44-byte header: stereo 32-bit floats.
        with open(capture, "rb") as file:
            file.seek(44 + int((start - NOTE_START) * RATE) * 8)
            heard = numpy.frombuffer(file.read(int(CAPTURED * RATE) * 8), dtype="<f4").reshape(-1, 2)
        return envelope(heard[:, 0].astype(numpy.float64))

    def view_window(self, process):
        """The "Tremolo" window, above the editor's, once it shows its curve; its id."""
        return self.window(process, "Tremolo", VIEW_SIZE, 8)

    def settled(self, window):
        shot = editor_test.settle(window)
        if shot is None:
            self.fail("the view never settled")
        return shot

    def assertLooksLike(self, shot, name):
        editor_test.assert_like_reference(self, shot, f"script-view-{name}", "script_test")

class Gate(ScriptRun):
    """The gate of data/scripts/gate: every slice's gain open for 250 ms, shut for 250 ms, keeping the user's own
    levels."""

    def gate(self):
        return self.example("gate", os.path.join(EXAMPLES, "gate"))

    def assertGated(self, rms, open_db):
        """Shut stretches 500 ms apart (50 windows, give or take 1.5), each reaching 30 dB below open_db, and the
        open stretches within 1 dB of it."""
        shut = runs_below(rms, open_db - 30)
        self.assertGreaterEqual(len(shut), 3, shut)
        for (a, _), (b, _) in zip(shut, shut[1:]):
            self.assertLessEqual(abs((b - a) - 50), 1.5, shut)
        for _, lowest in shut:
            self.assertLess(lowest, open_db - 30, shut)
        self.assertLess(abs(level_db(rms) - open_db), 1.0, "open at the level without the gate")

    def testTheGateShutsEverySliceForAQuarterSecondEveryHalfSecond(self):
        plain = envelope(self.listen())
        self.assertLess(depth_db(plain), 1.0)
        self.assertGated(envelope(self.listen(self.gate())), level_db(plain))

    def testAUsersLevelSurvivesAQuitWhileTheGateIsShutAndLowersTheOpenGate(self):
        program = self.gate()
        plain = level_db(envelope(self.listen()))
        self.listen(program)
        stored, path = self.session()
        state = GateState(stored, os.path.realpath(program))
        self.assertEqual((state.number, len(state.levels)), (1, 1), "the example's layout: one slice, one level")
        # The default gain, 0 dB, whatever the gate held when the application quit.
        self.assertAlmostEqual(state.levels[0], gain_to_normal(1.0), places=3)
        # The user's level halved: -6 dB, as Kerf::GainToNormal(0.5) writes it.
        halved = gain_to_normal(0.5)
        stored[state.bytes + 4:state.bytes + 8] = numpy.float32(halved).tobytes()
        with open(path, "wb") as file:
            file.write(stored)
        for start in ("restored", "and again"):
            self.assertGated(envelope(self.listen(program)), plain - 6.02)
            stored, _ = self.session()
            self.assertEqual(GateState(stored, os.path.realpath(program)).levels.tolist(), [numpy.float32(halved)],
                             start)


def frequency(channel):
    """The frequency of channel's strongest partial, in Hz, to a tenth of a hertz (its peak's bins interpolated)."""
    spectrum = numpy.abs(numpy.fft.rfft(channel * numpy.hanning(len(channel))))
    peak = int(spectrum[1:].argmax()) + 1
    a, b, c = numpy.log(spectrum[peak - 1:peak + 2] + 1e-12)
    return (peak + 0.5 * (a - c) / (a - 2 * b + c)) * RATE / len(channel)


class Knob(ScriptRun):
    """The knob view of data/scripts/knob: a knob in its own window that drives the first slice's pitch."""

    # The view's window, and how far a drag of the knob moves the pitch: 128 pixels the range of 72 semitones.
    SIZE = (128, 128)
    SEMITONES_PER_PIXEL = 72 / 128

    def heard(self, process, capture):
        """The frequency of the next note the capture holds whole, past its first 100 ms."""
        now = frames(capture) + RATE // 10
        index = next((i for i in range(NOTES) if (NOTE_START + i * NOTE_EVERY) * RATE > now), None)
        self.assertIsNotNone(index, "no note is left to hear")
        start = NOTE_START + index * NOTE_EVERY
        self.wait_for_capture(process, capture, int((start + NOTE_LENGTH) * RATE))
        with open(capture, "rb") as file:
            file.seek(44 + int((start + 0.1) * RATE) * 8)
            heard = numpy.frombuffer(file.read(int(1.5 * RATE) * 8), dtype="<f4").reshape(-1, 2)
        return frequency(heard[:, 0].astype(numpy.float64))

    def testAKnobDraggedUpRaisesTheSlicesPitchByItsSemitonesAndAQuitKeepsIt(self):
        editor_test.use_private_display(self)
        capture = os.path.join(self.folder, "capture.wav")
        env = dict(self.env, KERF_SCRIPT=self.example("knob", os.path.join(EXAMPLES, "knob")),
                   KERF_AUDIO_CAPTURE=capture, KERF_MIDI_FILE=self.notes(NOTES))
        process = self.start(env)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        view = self.window(process, "Pitch", self.SIZE, 2)
        self.assertAlmostEqual(self.heard(process, capture), 440.0, delta=0.5)

        # Up by 16 pixels from the knob's middle: an eighth of the range, 9 semitones.
        self.drag_up(view, (self.SIZE[0] // 2, self.SIZE[1] // 2), 4, 4)
        raised = 440.0 * 2 ** (16 * self.SEMITONES_PER_PIXEL / 12)
        self.assertAlmostEqual(self.heard(process, capture), raised, delta=1.0)

        # The pitch is the slice's own, kept by the session: Control+Q and a new start play it raised.
        editor = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Kerf$"], capture_output=True,
                                text=True).stdout.split()
        xdotool("windowfocus", "--sync", editor[-1])
        xdotool("key", "--clearmodifiers", "ctrl+q")
        self.assertEqual(process.wait(timeout=60), 0)
        os.remove(capture)
        process = self.start(env)
        self.window(process, "Pitch", self.SIZE, 2)
        self.assertAlmostEqual(self.heard(process, capture), raised, delta=1.0)
        self.stop(process)

class Echo(ScriptRun):
    """The echo of data/scripts/echo over a loop of a chromatic scale: each note a fifth up (seven keys, seven
    semitones), and once more an eighth note later at half its velocity."""

    KEYS = 7
    # An eighth note at the transport's first tempo, 120 beats a minute.
    DELAY = 0.25
    # The note: from 0.5 s, held for 0.1 s; the capture runs past its echo's end.
    START, HELD, HEARD = 0.5, 0.1, 1.5
    VELOCITY = 100

    def setUp(self):
        application.ProcessTest.setUp(self)
        self.scale = os.path.join(self.folder, "scale.wav")
        write_scale(self.scale)
        found = self.tool("slice", self.scale).slices
        self.assertEqual([key for _, key in found], list(range(36, 44)), found)

    def play(self, key, program=None):
        """The capture's left channel while the application plays key once, with program as KERF_SCRIPT."""
        midi = mido.MidiFile(type=0, ticks_per_beat=960)
        track = mido.MidiTrack()
        midi.tracks.append(track)
        # 120 beats per minute: 1920 ticks a second.
        track.append(mido.Message("note_on", note=key, velocity=self.VELOCITY, time=round(self.START * 1920)))
        track.append(mido.Message("note_off", note=key, velocity=0, time=round(self.HELD * 1920)))
        notes = os.path.join(self.folder, "note.mid")
        midi.save(notes)
        return self.played(notes, program, self.HEARD)

    def tones(self, channel):
        """Each tone of channel: its onset in seconds (the first sample above -40 dB after 20 ms below), its
        frequency and its level in dB over 80 ms from 5 ms after the onset."""
        loud = numpy.abs(channel) > 0.01
        found, quiet = [], int(0.02 * RATE)
        for i in numpy.flatnonzero(loud):
            if i - quiet >= 0 and not loud[i - quiet:i].any():
                held = channel[i + int(0.005 * RATE):i + int(0.085 * RATE)]
                found.append((i / RATE, frequency(held), 20 * numpy.log10(numpy.sqrt(numpy.mean(held ** 2)))))
        return found

    def testTheEchoPlaysEachNoteAFifthUpAndAgainAnEighthNoteLaterAtHalfTheVelocity(self):
        fifth = 440.0 * 2 ** (self.KEYS / 12)
        plain = self.tones(self.play(36))
        self.assertEqual(len(plain), 1, plain)
        self.assertAlmostEqual(plain[0][1], 440.0, delta=1.0)
        # The slice a fifth up, played by its own key: where and how loud the transposed note should sound.
        (played, pitch, level), = self.tones(self.play(36 + self.KEYS))
        self.assertAlmostEqual(pitch, fifth, delta=1.0)

        program = self.example("echo", os.path.join(EXAMPLES, "echo"))
        heard = self.tones(self.play(36, program))
        self.assertNotIn(os.path.dirname(program), self.said, "the terminal names no file of the example: it builds")
        self.assertEqual(len(heard), 2, heard)
        (note, note_pitch, note_level), (echo, echo_pitch, echo_level) = heard
        self.assertLess(abs(note - played), 0.001, "the note at its own time")
        self.assertAlmostEqual(note_pitch, fifth, delta=1.0)
        self.assertAlmostEqual(note_level, level, delta=0.2)
        self.assertLess(abs(echo - note - self.DELAY), 0.002, "an eighth note later")
        self.assertAlmostEqual(echo_pitch, fifth, delta=1.0)
        # Half the velocity through the slices' velocity sensitivity of 50 %: the level 1 - 0.5 x (1 - v).
        velocity = self.VELOCITY / 127
        expected = 20 * math.log10((1 - 0.5 * (1 - velocity / 2)) / (1 - 0.5 * (1 - velocity)))
        self.assertAlmostEqual(echo_level - note_level, expected, delta=0.3)

    def testAnEchoWhoseProcessorDoesNotCompileLeavesKerfsOwnSound(self):
        plain = self.play(36)
        program = self.example("broken-echo", os.path.join(EXAMPLES, "echo"))
        with open(os.path.join(os.path.dirname(program), "processor.txt"), "a") as file:
            file.write("\nvoid Block(Nodal::Access a, Int32 frames) { this is no script }\n")
        heard = self.play(36, program)
        self.assertIn("processor.txt", self.said, "the compiler's error")
        correlation = numpy.dot(heard, plain) / (numpy.linalg.norm(heard) * numpy.linalg.norm(plain))
        self.assertGreater(correlation, 0.999)


def write_scale(path):
    """Eight tones a semitone apart from 440 Hz, one every half second, each 0.15 s long with a 30 ms fade (so
    that its end is no onset), made by sox: slice k of the loop sounds k semitones above 440 Hz."""
    parts = []
    for k in range(8):
        part = f"{path}.{k}.wav"
        subprocess.run(["sox", "-n", "-r", str(RATE), "-c", "1", "-b", "16", part, "synth", "0.15", "sine",
                        str(440.0 * 2 ** (k / 12)), "vol", "0.5", "fade", "0", "0.15", "0.03", "pad", "0", "0.35"],
                       check=True, timeout=60)
        parts.append(part)
    subprocess.run(["sox", *parts, path], check=True, timeout=60)
    for part in parts:
        os.remove(part)


if __name__ == "__main__":
    unittest.main()
