#!/usr/bin/python3
"""What a new user does and sees in the application's editor, through the X server as the user would: the window
at a first start, a loop dropped and sliced, its slices played, a marker dragged and undone, an even split, and the
whole of it back after a quit and a new start. Each step ends in a screenshot compared with a reference in
data/; KERF_UPDATE_REFERENCES=1 writes the references instead. Besides application_test.py's variables the build
passes KERF_XDND_PEER (kerf_xdnd_peer), KERF_QUARRY_SERVER (quarry-server) and KERF_BUILD_FOLDER (the build, whose
programs scripts/serve runs).

    editor_test.py Editor.testFirstStartShowsSetup
"""

import fcntl
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import mido
import numpy
import soundfile
from PIL import Image

import application_test as application

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "hosts", "common",
                                "testing"))
import pictures  # noqa: E402
from pictures import agree  # noqa: E402
from private_display import start_server, stop_server  # noqa: E402

XDND_PEER = os.environ.get("KERF_XDND_PEER", "")
QUARRY_SERVER = os.environ.get("KERF_QUARRY_SERVER", "")
BUILD_FOLDER = os.environ.get("KERF_BUILD_FOLDER", "")
SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts", "serve")
REFERENCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
UPDATE = os.environ.get("KERF_UPDATE_REFERENCES") == "1"
# Captures 100 ms apart that agree in a row before a screenshot is taken.
SETTLED_CAPTURES = 5
RATE = application.RATE
# Places measured on the references, in the window's pixels (985 x 712 at every start).
# The "OK" of the first start's "Setup".
SETUP_OK = (396, 624)
# The slice display's waveform, right of the side pane and as wide as the page; a place in its middle.
WAVEFORM_LEFT, WAVEFORM_RIGHT = 262, 985
WAVEFORM_CENTRE = (530, 108)
# The waveform's second row from the bottom, where the start handles are wide enough that the first slice's
# shows beside the trim marker.
HANDLE_ROW = 182
# How far right of its slice's start a handle reaches in that row.
HANDLE_REACH = 3
# The main-menu button in the header and the menu's "User Manual" (below the File items of a preset with its
# loop).
MAIN_MENU, USER_MANUAL = (241, 15), (217, 257)
# The slice-mode popup at the top of SLICE and its "Split"; the division popup under it and its "8".
SLICE_MODE, SLICE_MODE_SPLIT = (303, 278), (291, 351)
SUB_POPUP, SUB_POPUP_EIGHT = (291, 310), (282, 383)
# The Loop button in the mode row above SLICE.
LOOP_TARGET = (331, 213)
# How far the marker drag moves a slice start, in pixels.
MARKER_DRAG = 30
# An empty place in the side pane.
QUIET_PLACE = (130, 300)
# A place on the screen outside the window, where the window opens.
OUTSIDE = (1270, 790)

# The exports and the "Files" pane, measured on their references.
# The export strip's MIDI and slice buttons, in the MIX section.
EXPORT_MIDI, EXPORT_SLICE = (392, 596), (416, 596)
# The file manager's window, on the screen right of the editor's, and where the drags end in it.
TAKE = (980, 100, 280, 300)
TAKE_CENTRE = (TAKE[0] + TAKE[2] // 2, TAKE[1] + TAKE[3] // 2)
# The side pane's "Files" tab, the path popup in its header, "Home" at the top of the popup's menu.
FILES_TAB = (81, 10)
PATH_POPUP = (120, 51)
HOME_PLACE = (60, 89)
# The first row of the pane's listing and the height of a row.
FIRST_ROW, ROW_HEIGHT = (80, 86), 25
# ppq of the dropped MIDI file and the ticks of a slice of the loop split in eight.
EXPORT_PPQ = 384
EIGHTH_TICKS = 192
# The silence at the end of the test loop, which a slice file's tail leaves out.
LOOP_SILENT_END = int(0.01 * RATE) + 1
# How far up from the window's foot a notification stands, and the list's margin under it.
NOTIFICATION_ROOM, NOTIFICATION_MARGIN = 80, 8
# The header's height, over the page and the side pane.
HEADER_HEIGHT = 32
# The SLICE section's left and right, below the slice display.
SLICE_SECTION = (262, 380)


def write_notes(path, keys, starts, length):
    """Each key at its start in seconds, held for length, at 120 beats per minute."""
    midi = mido.MidiFile(type=0, ticks_per_beat=960)
    track = mido.MidiTrack()
    midi.tracks.append(track)
    events = sorted([(round(start * 1920), 1, key) for start, key in zip(starts, keys)] +
                    [(round((start + length) * 1920), 0, key) for start, key in zip(starts, keys)])
    now = 0
    for tick, on, key in events:
        track.append(mido.Message("note_on" if on else "note_off", note=key, velocity=100 if on else 0,
                                  time=tick - now))
        now = tick
    midi.save(path)


def grab(window):
    """The window's pixels as rows by columns by RGB; with "root", the whole screen's, every window where it shows."""
    where = ["-root"] if window == "root" else ["-id", str(window)]
    xwd = subprocess.run(["xwd", "-silent", *where], capture_output=True, check=True, timeout=30)
    pnm = subprocess.run(["xwdtopnm"], input=xwd.stdout, capture_output=True, check=True, timeout=30)
    png = subprocess.run(["pnmtopng"], input=pnm.stdout, capture_output=True, check=True, timeout=30)
    with tempfile.TemporaryFile() as file:
        file.write(png.stdout)
        file.seek(0)
        return numpy.asarray(Image.open(file).convert("RGB")).astype(numpy.int16)


def settle(window, unlike=None):
    """The window once captures 100 ms apart have agreed for half a second (and, with unlike, it has changed
    from that picture); None when it does not within 30 s."""
    deadline = time.monotonic() + 30
    last = grab(window)
    alike = 0
    while time.monotonic() < deadline:
        time.sleep(0.1)
        shot = grab(window)
        # A loaded machine can hold the application still for two captures in the middle of a fade: the
        # picture must keep still for half a second.
        alike = alike + 1 if agree(shot, last) else 0
        if alike >= SETTLED_CAPTURES and (unlike is None or not agree(shot, unlike)):
            return shot
        last = shot
    return None


def assert_like_reference(test, shot, name, folder):
    """shot matches the reference data/name.png (written anew under KERF_UPDATE_REFERENCES=1); a mismatch keeps
    both pictures and their difference in folder's output and names its box."""
    path = os.path.join(REFERENCES, f"{name}.png")
    if UPDATE:
        Image.fromarray(shot.astype(numpy.uint8)).save(path)
        return
    test.assertTrue(os.path.isfile(path), f"no reference {path}: run with KERF_UPDATE_REFERENCES=1")
    message = pictures.mismatch(shot, pictures.pixels(path), name, folder)
    if message:
        test.fail(message)


def use_private_display(test, size="1280x800"):
    """Gives test an X server of its own (a screen of size) for its life, as DISPLAY of its environment and of this
    process, and the display's drag lock: windows of tests beside it would cover its captures and take its
    pointer."""
    server, display = start_server(size)
    test.assertIsNotNone(server, "Xvfb does not start")
    test.addCleanup(stop_server, server)
    previous = os.environ.get("DISPLAY")
    os.environ["DISPLAY"] = test.env["DISPLAY"] = display
    test.addCleanup(lambda: os.environ.__setitem__("DISPLAY", previous) if previous is not None
                    else os.environ.pop("DISPLAY", None))
    test.addCleanup(hold_drag_lock())


def xdotool(*arguments):
    subprocess.run(["xdotool", *map(str, arguments)], check=True, timeout=30)


def hold_drag_lock():
    """The display's drag lock, taken as the C++ tests take it (framework/testing/DisplayDragLock.h), held until
    the returned function is called, which removes the lock file. The tests hold it throughout: they move the
    one pointer of the display and stack their windows at one place, as dragging tests on it do."""
    name = "/tmp/kerf-xdnd" + os.environ.get("DISPLAY", "").replace(":", "_").replace("/", "_") + ".lock"
    while True:
        file = open(name, "a")
        fcntl.flock(file, fcntl.LOCK_EX)
        # The holder before removed the file as it let go: then the lock is the one of the file there now.
        try:
            held = os.path.samestat(os.fstat(file.fileno()), os.stat(name))
        except FileNotFoundError:
            held = False
        if held:
            break
        file.close()

    def release():
        os.unlink(name)
        file.close()
    return release


class EditorTest(application.ProcessTest):
    # The screen of the test's X server.
    SCREEN = "1280x800"

    def setUp(self):
        super().setUp()
        use_private_display(self, self.SCREEN)
        # A zenity that answers every dialog with a cancel, so that no dialog of the desktop ever waits.
        stubs = os.path.join(self.folder, "bin")
        os.mkdir(stubs)
        zenity = os.path.join(stubs, "zenity")
        with open(zenity, "w") as file:
            file.write('#!/bin/sh\necho "$@" >> "$(dirname "$0")/zenity.log"\nexit 1\n')
        os.chmod(zenity, 0o755)
        self.env["PATH"] = stubs + os.pathsep + self.env["PATH"]
        self.capture = os.path.join(self.folder, "capture.wav")
        self.process = None

    def tearDown(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=60)
        # The next test looks for its window by the title: this one's goes first.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and subprocess.run(["xdotool", "search", "--name", "^Kerf$"],
                                                             capture_output=True).returncode == 0:
            time.sleep(0.1)

    def open(self, **extra):
        """Starts the application playing into the capture; its window."""
        if os.path.exists(self.capture):
            os.remove(self.capture)
        env = dict(self.env, KERF_AUDIO_CAPTURE=self.capture, **extra)
        # Its output goes to a file, which no pipe left unread can stop.
        self.output = open(os.path.join(self.folder, "output.txt"), "w+")
        self.addCleanup(self.output.close)
        self.process = subprocess.Popen([application.APPLICATION], env=env, stdout=self.output,
                                        stderr=subprocess.STDOUT)
        # Mapped, the window is blank until the page's first frame. A window of the test before may still be
        # on its way out: one that goes away is searched for again.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            self.assertIsNone(self.process.poll(), "the application ended by itself")
            time.sleep(0.1)
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Kerf$"],
                                   capture_output=True, text=True)
            if found.returncode != 0 or not found.stdout.split():
                continue
            self.window = int(found.stdout.split()[-1])
            try:
                shot = grab(self.window)
            except subprocess.CalledProcessError:
                continue
            if shot.shape[0] > 100 and len(numpy.unique(shot.reshape(-1, 3), axis=0)) > 16:
                return self.window
        self.fail("the window never showed the page")

    def quit(self):
        """Control+Q: the application ends by itself with 0."""
        self.key("ctrl+q")
        self.process.wait(timeout=60)
        self.output.seek(0)
        self.assertEqual(self.process.returncode, 0, self.output.read())

    def key(self, keys):
        # Typed through the server to the focused window: sent to a window that closes on the press, the release
        # would fail and leave the keys held for every later start on the display.
        xdotool("windowfocus", "--sync", self.window)
        xdotool("key", "--clearmodifiers", keys)

    def click(self, x, y, repeat=1):
        xdotool("mousemove", "--window", self.window, x, y)
        xdotool("click", "--repeat", repeat, "--delay", 80, 1)

    def drag(self, start, end, arrived, steps=8):
        """Drags from start to end and lets go once arrived(capture) holds: the page takes the pointer's place at
        its next frame, and a release before it would end the drag short of end."""
        xdotool("mousemove", "--window", self.window, *start)
        xdotool("mousedown", 1)
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            xdotool("mousemove", "--window", self.window, x, y)
            time.sleep(0.03)
        deadline = time.monotonic() + 30
        while not arrived(grab(self.window)) and time.monotonic() < deadline:
            time.sleep(0.1)
        xdotool("mouseup", 1)

    def drop(self, x, y, path):
        result = subprocess.run([XDND_PEER, "drop", str(self.window), str(x), str(y), path],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def screenshot(self, unlike=None):
        """The window once captures 100 ms apart have agreed for half a second, the pointer outside it; with
        unlike, once it has also changed from that screenshot. The pointer passes over the empty side pane on its
        way, which ends the hover, and the hint, of what it left."""
        xdotool("mousemove", "--window", self.window, *QUIET_PLACE)
        time.sleep(0.1)
        xdotool("mousemove", *OUTSIDE)
        return self.settled(unlike)

    def settled(self, unlike=None):
        """The window once captures 100 ms apart have agreed for half a second, wherever the pointer is."""
        shot = settle(self.window, unlike)
        if shot is None:
            self.fail("the window never settled" + (" on a change" if unlike is not None else ""))
        return shot

    def assertLooksLike(self, shot, name):
        """shot matches the reference name; a mismatch keeps the difference image and names its box."""
        assert_like_reference(self, shot, f"editor-{name}", "editor_test")

    def assertAgrees(self, shot, expected, name):
        """shot agrees with expected; otherwise both and their difference are kept, and its box named."""
        message = pictures.mismatch(shot, expected, name, "editor_test")
        if message:
            self.fail(message)

    def closeSetup(self):
        """The first start's "Setup", closed by its "OK"."""
        return self.clicked(SETUP_OK, self.screenshot())

    def clicked(self, place, before):
        """Clicks at place; the screenshot once the window has changed from before and settled."""
        self.click(*place)
        return self.screenshot(unlike=before)

    def loaded(self):
        """A first start with the loop dropped on the waveform; the screenshot."""
        self.open()
        empty = self.closeSetup()
        self.drop(*WAVEFORM_CENTRE, os.path.join(self.folder, "loop.wav"))
        return self.screenshot(unlike=empty)

    def split_in_eight(self, shot):
        for place in (SLICE_MODE, SLICE_MODE_SPLIT, SUB_POPUP, SUB_POPUP_EIGHT):
            shot = self.clicked(place, shot)
        return shot

    def markers(self, shot):
        """The x of each slice start: the white handles in the handle row at the waveform's foot, found by their
        right ends, which the focused slice's range markers (drawn over the handles' left parts) leave bare."""
        row = shot[HANDLE_ROW, WAVEFORM_LEFT:WAVEFORM_RIGHT]
        white = (row.min(axis=1) >= 200).astype(int)
        ends = numpy.nonzero(numpy.diff(numpy.concatenate([white, [0]])) == -1)[0]
        return [WAVEFORM_LEFT + int(x) - HANDLE_REACH for x in ends]

    def sliced(self):
        """The last session's slices, as the session tool reads them once the application has quit."""
        return self.tool("print").slices

    def assertSounds(self, audio, source, what):
        """audio holds source, each from its first sounding frame on: a slice can begin with silence."""
        sounding = numpy.nonzero(numpy.abs(audio) > 1e-4)[0]
        self.assertTrue(len(sounding), f"{what} does not sound")
        source = source[numpy.argmax(numpy.abs(source) > 1e-4):]
        played = audio[sounding[0]:sounding[0] + len(source)]
        self.assertEqual(len(played), len(source), f"{what} sounds too late to be heard whole")
        correlation = numpy.dot(played, source) / (numpy.linalg.norm(played) * numpy.linalg.norm(source))
        self.assertGreater(correlation, 0.99, what)


class Editor(EditorTest):
    def testFirstStartShowsSetup(self):
        self.open()
        self.assertLooksLike(self.screenshot(), "1-setup")
        self.assertLooksLike(self.closeSetup(), "1-empty")

    def testAFirstStartWithoutADisplayStillShowsSetupAtTheNextStart(self):
        # A first start that could open no window used to store Setup as closed.
        env = {name: value for name, value in self.env.items() if name != "DISPLAY"}
        headless = subprocess.Popen([application.APPLICATION], env=dict(env, KERF_AUDIO_CAPTURE=self.capture),
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertIn("kerf: no window can open", headless.stdout.readline())
        # A second of sound played: the main loop has run its GUI clock, Setup's first frame among it, forty
        # times over.
        self.wait_for_capture(headless, self.capture, RATE)
        headless.send_signal(signal.SIGTERM)
        output, _ = headless.communicate(timeout=60)
        self.assertEqual(headless.returncode, 0, output)
        self.open()
        self.assertLooksLike(self.screenshot(), "1-setup")

    def testADroppedLoopShowsSlicedByDetect(self):
        self.assertLooksLike(self.loaded(), "2-detected")
        self.quit()
        found = self.sliced()
        self.assertEqual(len(found), 4, found)
        for (start, _), hit in zip(found, application.HITS):
            self.assertLessEqual(abs(start - hit * RATE), 64 + 0.015 * RATE, found)

    def testMidiNotesOnTheSlicesKeysPlayThem(self):
        self.loaded()
        self.quit()
        found = self.sliced()
        keys = [key for _, key in found]
        midi = os.path.join(self.folder, "notes.mid")
        application.write_midi(midi, keys)
        self.open(KERF_MIDI_FILE=midi)
        self.wait_for_capture(self.process, self.capture, int(application.END * RATE))
        self.quit()
        self.assertSlicesAtTheirNotes(found, soundfile.read(self.capture, dtype="float64")[0])

    def testAClickOnASlicePlaysIt(self):
        shot = self.loaded()
        xs = self.markers(shot)
        self.assertEqual(len(xs), 4, xs)
        # Silence first, so that the click's sound is the first in the capture.
        self.wait_for_capture(self.process, self.capture, RATE // 2)
        self.click((xs[1] + xs[2]) // 2, WAVEFORM_CENTRE[1])
        time.sleep(1.5)
        self.quit()
        found = self.sliced()
        audio = soundfile.read(self.capture, dtype="float64")[0][:, 0]
        start = found[1][0]
        self.assertSounds(audio, self.loop[start:start + int(0.4 * RATE)], "the clicked slice")

    def testADraggedMarkerMovesTheSliceStartAndOneUndoPutsItBack(self):
        loaded = self.loaded()
        xs = self.markers(loaded)
        self.assertEqual(len(xs), 4, xs)
        # The dragged slice takes the focus, which the undo leaves: it has it before the drag, so the picture after
        # the undo is the one before.
        self.key("Right")
        self.key("Right")
        before = self.screenshot(unlike=loaded)
        target = xs[2] + MARKER_DRAG
        self.drag((xs[2] + 1, HANDLE_ROW), (target + 1, HANDLE_ROW),
                  lambda shot: any(abs(x - target) <= 1 for x in self.markers(shot)))
        dragged = self.screenshot()
        self.assertLooksLike(dragged, "4-dragged")
        moved = self.markers(dragged)
        self.assertEqual(moved[:2] + moved[3:], xs[:2] + xs[3:])
        self.assertLessEqual(abs(moved[2] - xs[2] - MARKER_DRAG), 1, (xs, moved))
        self.key("ctrl+z")
        self.assertAgrees(self.screenshot(), before, "4-undone")

    def testSplitInEightGivesEightEqualSlices(self):
        self.assertLooksLike(self.split_in_eight(self.loaded()), "5-split")
        self.quit()
        found = self.sliced()
        self.assertEqual(len(found), 8, found)
        # Equal parts, each start after the first moved to the nearest zero crossing within 512 frames.
        self.assertEqual(found[0][0], 0)
        for i, (start, _) in enumerate(found):
            self.assertLessEqual(abs(start - i * RATE // 4), 512, found)

    def splitAndRestart(self):
        """A loop split in eight, the Loop edit target chosen, a quit and a new start that plays each slice's key
        in turn; the screenshot before the quit, the slices then, the note starts and the new start's capture."""
        before = self.clicked(LOOP_TARGET, self.split_in_eight(self.loaded()))
        self.quit()
        found = self.sliced()
        self.assertEqual(len(found), 8, found)
        midi = os.path.join(self.folder, "notes.mid")
        starts = [0.5 + 0.5 * i for i in range(8)]
        write_notes(midi, [key for _, key in found], starts, 0.3)
        self.open(KERF_MIDI_FILE=midi)
        self.wait_for_capture(self.process, self.capture, int((starts[-1] + 0.5) * RATE))
        return before, found, starts

    def testAQuitAndANewStartBringBackTheSlicedLoop(self):
        _, found, starts = self.splitAndRestart()
        self.quit()
        self.assertEqual(self.sliced(), found)
        audio = soundfile.read(self.capture, dtype="float64")[0][:, 0]
        length = int(0.24 * RATE)
        for i, ((start, _), note) in enumerate(zip(found, starts)):
            at = int(round(note * RATE))
            self.assertSounds(audio[at - application.BLOCK:at + length + application.BLOCK],
                              self.loop[start:start + length], f"slice {i}")

    def testAQuitAndANewStartBringBackThePage(self):
        # The new start focuses the first slice, as the page does whenever it opens. A window that cannot be
        # resized opens at the page's own size: the factory preset of a first start shows the header's embed
        # indicator, the loop dropped since does not, and the indicator's room goes to the name, so the new
        # window is as wide as the one quit.
        before, _, _ = self.splitAndRestart()
        self.assertLooksLike(before, "7-before-the-quit")
        after = self.screenshot()
        self.assertLooksLike(after, "7-after-a-new-start")
        self.assertEqual(after.shape, before.shape)
        # The side pane and the SLICE section are as they were; the markers stand where they stood along the
        # display, which spans the window.
        self.assertAgrees(after[:, :SLICE_SECTION[0]], before[:, :SLICE_SECTION[0]], "7-side-pane")
        below = slice(HANDLE_ROW + 4, None)
        self.assertAgrees(after[below, :SLICE_SECTION[1]], before[below, :SLICE_SECTION[1]], "7-slice-section")
        width = {"before": before.shape[1] - WAVEFORM_LEFT, "after": after.shape[1] - WAVEFORM_LEFT}
        stood = [(x - WAVEFORM_LEFT) / width["before"] for x in self.markers(before)]
        stand = [(x - WAVEFORM_LEFT) / width["after"] for x in self.markers(after)]
        self.assertEqual(len(stand), 8, stand)
        self.assertTrue(numpy.allclose(stand, stood, atol=1.5 / width["after"]), (stood, stand))


class FileManager:
    """kerf_xdnd_peer's take window at TAKE: what is dropped on it is copied into folder."""

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder)
        self.process = subprocess.Popen([XDND_PEER, "take", *map(str, TAKE), folder], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()
        self.said = self.line(30)

    def read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())

    def line(self, seconds):
        try:
            return self.lines.get(timeout=seconds)
        except queue.Empty:
            return None

    def next_drop(self, seconds=30):
        """The uris of the next drop once it is done; None when none is done within seconds."""
        deadline = time.monotonic() + seconds
        uris = []
        while (line := self.line(max(0.0, deadline - time.monotonic()))) is not None:
            if line == "done":
                return uris
            uris.append(line.split(" ", 1)[1])
        return None

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)
        self.reader.join(timeout=30)
        self.process.stdout.close()


class EditorExports(EditorTest):
    """Step 6: the slices and their MIDI notes dragged out onto a file manager."""

    def setUp(self):
        super().setUp()
        self.manager = FileManager(os.path.join(self.folder, "dropped"))
        self.addCleanup(self.manager.close)
        self.assertTrue((self.manager.said or "").startswith("window "), self.manager.said)

    def carry(self, button, until=None):
        """Presses button, moves past the drag threshold and carries the drag onto the file manager; once until
        holds (or at once), lets go there. The uris dropped."""
        xdotool("mousemove", "--window", self.window, *button)
        xdotool("mousedown", 1)
        for step in range(1, 4):
            xdotool("mousemove", "--window", self.window, button[0] + 2 * step, button[1])
            time.sleep(0.05)
        x, y = button[0] + 6, button[1]
        for step in range(1, 9):
            xdotool("mousemove", x + (TAKE_CENTRE[0] - x) * step // 8, y + (TAKE_CENTRE[1] - y) * step // 8)
            time.sleep(0.05)
        held = until() if until else None
        xdotool("mouseup", 1)
        return held, self.manager.next_drop()

    def rendered(self, names):
        """The exported files in the dated drag folder once the render has filled each; the screenshot then."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            found = {}
            for folder, _, files in os.walk(self.folder):
                if folder.startswith(self.manager.folder):
                    continue
                found.update({name: os.path.join(folder, name) for name in files if name in names})
            if len(found) == len(names) and all(os.path.getsize(path) > 44 for path in found.values()):
                # The page posts its message on the frame the render ends; the drag stays where it is.
                return self.settled()
            time.sleep(0.1)
        self.fail(f"the render never filled {names}")

    def testTheSlicesAndTheMidiNotesDraggedOntoAFileManagerLandThere(self):
        shot = self.split_in_eight(self.loaded())
        self.key("ctrl+a")
        self.screenshot(unlike=shot)
        names = [f"loop Slice {i:02d}.wav" for i in range(1, 9)]
        ready, uris = self.carry(EXPORT_SLICE, lambda: self.rendered(names))
        self.assertIsNotNone(uris, "the file manager took no drop")
        # Both texts stand over the page while the mouse button is held.
        self.assertLooksLike(ready, "6-files-ready")
        self.assertEqual(sorted(os.path.basename(uri) for uri in uris),
                         [name.replace(" ", "%20") for name in names])
        lengths = []
        for name in names:
            path = os.path.join(self.manager.folder, name)
            self.assertTrue(os.path.isfile(path), sorted(os.listdir(self.manager.folder)))
            facts = {option: subprocess.run(["soxi", option, path], capture_output=True, text=True, check=True,
                                            timeout=30).stdout.strip() for option in ("-r", "-b", "-c", "-s")}
            self.assertEqual((facts["-r"], facts["-b"], facts["-c"]), ("44100", "24", "1"), name)
            lengths.append(int(facts["-s"]))

        _, uris = self.carry(EXPORT_MIDI)
        self.assertIsNotNone(uris, "the file manager took no drop")
        # Named after the document, which the dropped loop opened.
        self.assertEqual([os.path.basename(uri) for uri in uris], ["loop.mid"])
        self.quit()
        found = self.sliced()
        # Each file holds its slice's sound whole, a file with a tail ending where the sound does: the last one
        # without the loop's silent end, the others with the next slice's start ringing on.
        ends = [start for start, _ in found[1:]] + [len(self.loop) - LOOP_SILENT_END]
        for name, length, (start, _), end in zip(names, lengths, found, ends):
            self.assertGreaterEqual(length, end - start, name)
        keys = [key for _, key in found]
        midi = mido.MidiFile(os.path.join(self.manager.folder, "loop.mid"))
        self.assertEqual(midi.ticks_per_beat, EXPORT_PPQ)
        now, ons, last_off = 0, [], None
        for message in midi.tracks[0]:
            now += message.time
            if message.type == "note_on" and message.velocity > 0:
                ons.append((now, message.note))
            elif message.type in ("note_off", "note_on"):
                last_off = now
        # On the eighths, but for the moves of the starts to zero crossings: at the starts, scaled to the ticks.
        self.assertEqual([key for _, key in ons], keys)
        ticks = 8 * EIGHTH_TICKS / len(self.loop)
        for (tick, _), (start, _) in zip(ons, found):
            self.assertLessEqual(abs(tick - start * ticks), 1, (ons, found))
        self.assertEqual(ons[0][0], 0)
        self.assertEqual(last_off, 8 * EIGHTH_TICKS)


class EditorFiles(EditorTest):
    """Step 2's other road: the loop double-clicked in the "Files" pane."""

    def testALoopDoubleClickedInTheFilesPaneShowsSlicedByDetect(self):
        self.open()
        shot = self.closeSetup()
        shot = self.clicked(FILES_TAB, shot)
        shot = self.clicked(PATH_POPUP, shot)
        shot = self.clicked(HOME_PLACE, shot)
        rows = sorted((name + "/" if os.path.isdir(os.path.join(self.folder, name)) else name)
                      for name in os.listdir(self.folder) if not name.startswith("."))
        row = sorted(rows, key=lambda name: (not name.endswith("/"), name.lower())).index("loop.wav")
        self.click(FIRST_ROW[0], FIRST_ROW[1] + row * ROW_HEIGHT, repeat=2)
        # The page as the drop leaves it; the pane beside it names the test's own folder.
        path = os.path.join(REFERENCES, "editor-2-detected.png")
        dropped = numpy.asarray(Image.open(path).convert("RGB")).astype(numpy.int16)
        page = slice(WAVEFORM_LEFT, None)
        self.assertAgrees(self.screenshot(unlike=shot)[:, page], dropped[:, page], "2-files-detected")
        self.quit()
        found = self.sliced()
        self.assertEqual(len(found), 4, found)
        for (start, _), hit in zip(found, application.HITS):
            self.assertLessEqual(abs(start - hit * RATE), 64 + 0.015 * RATE, found)

    def testAPresetDoubleClickedWithPreviewOnOpensWithItsLoop(self):
        # The double-click's first press previews the preset (preview is on at a first start); the open that
        # followed used to leave its loop to the preview and show the page without it.
        factory = os.environ.get("KERF_FACTORY_FOLDER", "")
        for name in ("Kerf-125-01.kf", "Kerf-125-01.wav"):
            shutil.copy(os.path.join(factory, name), self.folder)
        self.open()
        empty = self.closeSetup()
        self.drop(*WAVEFORM_CENTRE, os.path.join(self.folder, "loop.wav"))
        shot = self.screenshot(unlike=empty)
        for place in (FILES_TAB, PATH_POPUP, HOME_PLACE):
            shot = self.clicked(place, shot)
        rows = sorted((name + "/" if os.path.isdir(os.path.join(self.folder, name)) else name)
                      for name in os.listdir(self.folder) if not name.startswith("."))
        row = sorted(rows, key=lambda name: (not name.endswith("/"), name.lower())).index("Kerf-125-01.kf")
        self.click(FIRST_ROW[0], FIRST_ROW[1] + row * ROW_HEIGHT, repeat=2)
        # The page under the header as a first start shows the same preset: its loop, sliced as it was saved.
        expected = pictures.pixels(os.path.join(REFERENCES, "editor-1-empty.png"))
        below = (slice(HEADER_HEIGHT, None), slice(WAVEFORM_LEFT, None))
        opened = self.screenshot(unlike=shot)
        self.assertAgrees(opened[below], expected[below], "2-files-preset")




class QuarryServer:
    """quarry-server on 127.0.0.1 at a free port, over a fresh certificate and database in folder, seeded with the
    accounts (id, email, password) and the repositories (key, schema) of the namespace space. close() ends it."""

    def __init__(self, folder, accounts, space, repositories):
        self.folder = folder
        self.certificate = os.path.join(folder, "cert.pem")
        key = os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out",
                        self.certificate], capture_output=True, check=True, timeout=60)
        seed = os.path.join(folder, "seed")
        shelf = os.path.join(seed, "repositories", space)
        os.makedirs(shelf)
        with open(os.path.join(seed, "accounts"), "w") as file:
            file.writelines(f"{number} {email} {password}\n" for number, email, password in accounts)
        for repository, schema in repositories:
            # The key's bytes from the lowest, as the server names its files.
            with open(os.path.join(shelf, repository.to_bytes(4, "little").hex() + ".xml"), "w") as file:
                file.write(schema)
        self.process, self.host = None, ""
        self.log = open(os.path.join(folder, "server.txt"), "w+")
        port_file = os.path.join(folder, "port")
        self.process = subprocess.Popen([QUARRY_SERVER, "--port-file", port_file, "--database",
                                         os.path.join(folder, "store.sqlite"), "--certificate", self.certificate,
                                         "--key", key, "--seed", seed], stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and self.process.poll() is None:
            if os.path.exists(port_file):
                with open(port_file) as file:
                    self.host = "127.0.0.1:" + file.read()
                return
            time.sleep(0.05)
        self.stop()

    def close(self):
        self.stop()
        self.log.close()

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None

    def said(self):
        self.log.seek(0)
        return self.log.read()


# The store's namespace of the product's "Nimbus" pane, and the repositories its menu lists: one outside any
# group, two in "Loops", and one for another product, which it leaves out.
NIMBUS_SPACE = "Nimbus"
STORE_REPOSITORIES = [
    (0x0A0B0F01, '<Schema><Properties name="Drums" relevance="Kerf" admin="9"/><Structure/></Schema>'),
    (0x0A0B0F02, '<Schema><Properties name="Bass" group="Loops" relevance="Kerf" admin="9"/><Structure/></Schema>'),
    (0x0A0B0F03, '<Schema><Properties name="Keys" group="Loops" relevance="Kerf" admin="9"/><Structure/></Schema>'),
    (0x0A0B0F04, '<Schema><Properties name="Voices" relevance="Other" admin="9"/><Structure/></Schema>'),
]
STORE_ACCOUNT = (9, "admin@example.com", "secret09")
# The pane's "Login", the login wizard's right button ("Agree", "Next"), its terms text and password field.
STORE_LOGIN = (129, 371)
WIZARD_RIGHT, WIZARD_TERMS, WIZARD_PASSWORD = (598, 529), (475, 370), (478, 429)
# The pane's content under its header, the blue of its "Login" button, the fill of the "Drop Folders Here"
# button of a library without folders, the repository popup in the header, and the row of the menu's last entry.
STORE_CONTENT = (slice(110, 670), slice(0, 255))
LOGIN_BLUE = (60, 120, 200)
STORE_PROMPT, PROMPT_FILL = (slice(380, 388), slice(60, 200)), (44, 44, 44)
STORE_REPOSITORY = (130, 51)
STORE_LAST_ENTRY = (slice(230, 245), slice(20, 220))


class StoreSignIn:
    """What the tests of the pane signed in to a server share."""

    def until(self, holds, what):
        """The window's pixels once holds(capture) does, for up to 30 seconds."""
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            shot = grab(self.window)
            if holds(shot):
                return shot
            time.sleep(0.1)
        self.fail(what)

    def until_sounds(self, after, what):
        """Waits, for up to 60 seconds, until the capture sounds past its frame after."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and self.process.poll() is None:
            # Stereo frames of 32-bit floats after the 44 bytes of the header; the left channel.
            left = numpy.fromfile(self.capture, dtype="<f4", offset=44)[after * 2::2]
            if len(left) and numpy.abs(left).max() > 0.01:
                return
            time.sleep(0.05)
        self.fail(f"{what} does not sound")

    def signIn(self, email, password):
        """A first start signed in through the pane's "Login" and the login wizard; the screenshot then."""
        self.open()
        shot = self.clicked(STORE_LOGIN, self.closeSetup())
        # "Agree" goes on once the service terms have been scrolled to their end.
        xdotool("mousemove", "--window", self.window, *WIZARD_TERMS)
        xdotool("click", "--repeat", 60, "--delay", 30, 5)
        self.until(lambda shot: shot[WIZARD_RIGHT[1], WIZARD_RIGHT[0], 2] >= 150, "the terms never let Agree on")
        # The login page focuses its empty email field.
        shot = self.clicked(WIZARD_RIGHT, shot)
        xdotool("type", "--delay", 30, email)
        self.click(*WIZARD_PASSWORD)
        xdotool("type", "--delay", 30, password)
        self.click(*WIZARD_RIGHT)
        # Signed in, the "Login" button goes and the pane opens the server's first repository for Kerf, where it
        # used to stay on the user's own samples library, which has no folders yet and asks for one.
        self.until(lambda shot: not (shot[STORE_CONTENT] == LOGIN_BLUE).all(axis=2).any(),
                   "the pane never showed signed in")
        signed = self.screenshot(unlike=shot)
        self.assertFalse((signed[STORE_PROMPT] == PROMPT_FILL).all(), "the pane stayed on the samples library")
        return signed


class EditorStore(StoreSignIn, EditorTest):
    """The "Nimbus" pane signed in to quarry-server through its Login button and the login wizard."""

    def setUp(self):
        super().setUp()
        self.assertTrue(QUARRY_SERVER and os.path.isfile(QUARRY_SERVER),
                        f"KERF_QUARRY_SERVER names no file: {QUARRY_SERVER!r}")
        folder = os.path.join(self.folder, "server")
        os.mkdir(folder)
        self.server = QuarryServer(folder, [STORE_ACCOUNT], NIMBUS_SPACE, STORE_REPOSITORIES)
        self.addCleanup(self.server.close)
        self.assertTrue(self.server.host, "quarry-server does not start: " + self.server.said())
        self.env.update(KERF_SERVICE_SERVER=self.server.host, KERF_SERVICE_PATH="quarry/api.php",
                        KERF_SERVICE_CERTIFICATES=self.server.certificate)

    def testSignedInTheRepositoryMenuListsTheServersRepositoriesForKerf(self):
        signed = self.signIn(*STORE_ACCOUNT[1:])
        self.click(*STORE_REPOSITORY)
        # The menu first says "Contacting server..."; the server's answer puts the entries in its place.
        self.until(lambda shot: (shot[STORE_LAST_ENTRY].min(axis=2) >= 150).any(), "the menu never listed Keys")
        # The user's own libraries under "Local", then the server's repository of no group under no header, then
        # "Loops"; "Voices" is another product's.
        self.assertLooksLike(self.screenshot(unlike=signed), "8-store-menu")
        # Escape closes it and leaves the pane as it was.
        self.key("Escape")
        self.assertAgrees(self.screenshot(), signed, "8-store-menu-closed")
        self.quit()


class Serve:
    """scripts/serve on a fresh folder at a free port of 127.0.0.1 with this build's programs, the password on its
    input: the settings it prints to start Kerf with, once it serves. close() stops it as Ctrl+C does."""

    def __init__(self, folder, password):
        self.log = open(folder + ".txt", "w+")
        self.process = subprocess.Popen([SERVE, folder, "--listen", "127.0.0.1:0"], stdin=subprocess.PIPE,
                                        stdout=self.log, stderr=subprocess.STDOUT, text=True,
                                        env=dict(os.environ, KERF_BUILD_FOLDER=BUILD_FOLDER), start_new_session=True)
        self.process.stdin.write(password + "\n")
        self.process.stdin.close()
        self.settings = {}
        # The first start publishes the factory content before it prints the settings: a few minutes at most.
        deadline = time.monotonic() + 600
        while time.monotonic() < deadline and self.process.poll() is None and len(self.settings) < 3:
            self.settings = dict(line.split()[1].split("=", 1) for line in self.said().splitlines()
                                 if line.strip().startswith("export KERF_SERVICE_"))
            time.sleep(0.1)

    def said(self):
        self.log.seek(0)
        return self.log.read()

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGINT)
            try:
                self.process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.log.close()


# The administrator scripts/serve makes; in the pane, the factory content's entry in the repository menu, the
# search box, the first record and the list under the search box.
SERVE_ADMIN, SERVE_PASSWORD = "admin@kerf.local", "serve-test-password"
FACTORY_ENTRY, FACTORY_ENTRY_ROW = (73, 193), (slice(187, 200), slice(25, 120))
SEARCH_BOX, SEARCH_CLEAR, FIRST_RECORD, LIST_EMPTY = (98, 90), (13, 90), (40, 115), (130, 400)
# The preset's name in the header; the tempo and beats fields of its loop.
PRESET_NAME = (slice(4, 28), slice(376, 500))
TEMPO_AND_BEATS = (slice(441, 459), slice(600, 980))
RECORD_ROW, RECORD_COUNT, SEARCH_TEXT = (slice(106, 124), slice(0, 200)), (slice(82, 99), slice(200, 258)), \
    (slice(82, 99), slice(26, 190))


class Served(StoreSignIn, EditorTest):
    """Kerf started with the settings of scripts/serve, first started in a fresh folder given PASSWORD."""

    PASSWORD = SERVE_PASSWORD

    def setUp(self):
        super().setUp()
        self.assertTrue(BUILD_FOLDER and os.path.isdir(BUILD_FOLDER),
                        f"KERF_BUILD_FOLDER names no folder: {BUILD_FOLDER!r}")
        self.server = Serve(os.path.join(self.folder, "server"), self.PASSWORD)
        self.addCleanup(self.server.close)
        self.assertEqual(len(self.server.settings), 3, "scripts/serve does not serve: " + self.server.said())
        self.env.update(self.server.settings)


class EditorServeMadePassword(Served):
    """An empty password at the first start: scripts/serve makes one, says it once, and publishes and signs in
    with it."""

    PASSWORD = ""

    def testTheMadePasswordSignsInToTheFactoryContent(self):
        said = self.server.said()
        made = re.findall(rf"^The password of {re.escape(SERVE_ADMIN)} is (\S+) \(shown once: keep it\)$", said,
                          re.MULTILINE)
        self.assertEqual(len(made), 1, said)
        self.assertEqual(len(made[0]), 20, said)
        self.signIn(SERVE_ADMIN, made[0])
        self.click(*STORE_REPOSITORY)
        self.until(lambda shot: (shot[FACTORY_ENTRY_ROW].min(axis=2) >= 150).any(),
                   "the menu never listed the factory content")
        self.quit()


class EditorServe(Served):
    """A new user's content server: scripts/serve in a fresh folder, and Kerf signed in to it through the pane's
    Login, the factory content listed, searched, auditioned and opened."""

    def testTheFactoryContentOfScriptsServeIsListedSearchedAuditionedAndOpened(self):
        signed = self.signIn(SERVE_ADMIN, SERVE_PASSWORD)
        # The test's loop in place of the factory preset, so that the record's preset shows when it opens.
        self.drop(*WAVEFORM_CENTRE, os.path.join(self.folder, "loop.wav"))
        dropped = self.screenshot(unlike=signed)
        self.click(*STORE_REPOSITORY)
        self.until(lambda shot: (shot[FACTORY_ENTRY_ROW].min(axis=2) >= 150).any(),
                   "the menu never listed the factory content")
        menu = self.screenshot(unlike=dropped)
        self.assertLooksLike(menu, "9-serve-menu")
        listed = self.clicked(FACTORY_ENTRY, menu)
        self.assertLooksLike(listed, "9-serve-factory")
        # A search that matches nothing empties the list; one that matches brings the record back. Each ends with
        # a click beside the list, which takes the focus, and the text cursor's blinking, from the box.
        shown = lambda shot: (shot[RECORD_ROW].min(axis=2) >= 150).any()  # noqa: E731
        self.click(*SEARCH_BOX)
        xdotool("type", "--delay", 30, "zzz")
        self.click(*LIST_EMPTY)
        self.until(lambda shot: not shown(shot), "a search of zzz kept the record")
        nothing = self.settled()
        self.assertLooksLike(nothing, "9-serve-search")
        self.click(*SEARCH_BOX)
        for _ in range(3):
            self.key("BackSpace")
        xdotool("type", "--delay", 30, "125")
        self.click(*LIST_EMPTY)
        self.until(shown, "a search of 125 did not find the record")
        found = self.settled()
        for part in (RECORD_ROW, RECORD_COUNT):
            self.assertAgrees(found[part], listed[part], "9-serve-found")
        # Its clear button empties the search and keeps the list.
        self.click(*SEARCH_CLEAR)
        self.until(lambda shot: (shot[SEARCH_TEXT].min(axis=2) < 150).all(), "the clear button left the search")
        cleared = self.settled()
        for part in (RECORD_ROW, RECORD_COUNT):
            self.assertAgrees(cleared[part], listed[part], "9-serve-cleared")
        # A click auditions the record's preview, streamed from the server, into a capture silent until then.
        self.wait_for_capture(self.process, self.capture, RATE // 2)
        before = (os.path.getsize(self.capture) - 44) // 8
        self.click(*FIRST_RECORD)
        self.until_sounds(before, "the preview")
        # A double-click opens its preset, downloaded from the server: the factory preset as a fresh start shows
        # it, its name over its loop in eight slices at their places, at its tempo and beats. The loop the
        # publishing encoded used to come back a little longer (the encoder's delay and padding), at 122.5 BPM
        # and 3.9 beats, its slices off their hits.
        self.assertEqual(len(self.markers(cleared)), 4, "the test's loop was open")
        self.click(*FIRST_RECORD, repeat=2)
        opened = self.screenshot(unlike=cleared)
        expected = pictures.pixels(os.path.join(REFERENCES, "editor-1-empty.png"))
        self.assertAgrees(opened[PRESET_NAME], expected[PRESET_NAME], "9-serve-opened")
        self.assertEqual(self.markers(opened), self.markers(expected), "the factory preset's slices")
        self.assertAgrees(opened[TEMPO_AND_BEATS], expected[TEMPO_AND_BEATS], "9-serve-tempo")
        self.quit()


class EditorSeams(EditorTest):
    """What a new user meets first: a damaged file's notification, and a loop dropped while Setup is open."""

    def testADamagedFilesNotificationShowsWholeInsideTheWindow(self):
        with open(os.path.join(self.folder, "cut.wav"), "wb") as file:
            file.write(b"RIFF\x10\x00\x00\x00WAVEjunkjunkjunk")
        self.open()
        empty = self.closeSetup()
        self.drop(*WAVEFORM_CENTRE, os.path.join(self.folder, "cut.wav"))
        shot = self.screenshot(unlike=empty)
        # The notification's text: light pixels at the page's foot that the page before it did not have.
        foot = slice(shot.shape[0] - NOTIFICATION_ROOM, shot.shape[0])
        lit = (shot[foot, WAVEFORM_LEFT:].min(axis=2) >= 150) & (empty[foot, WAVEFORM_LEFT:].min(axis=2) < 150)
        rows = numpy.nonzero(lit.any(axis=1))[0]
        self.assertTrue(len(rows), "no notification at the page's foot")
        bottom = shot.shape[0] - NOTIFICATION_ROOM + rows[-1]
        # It used to be measured one line short and stood cut by the window's foot.
        self.assertLessEqual(bottom, shot.shape[0] - 1 - NOTIFICATION_MARGIN, "the text reaches the window's foot")
        self.assertGreaterEqual(rows[-1] - rows[0] + 1, 8, "the whole height of the text")
        # The terminal says why, which it used to keep to itself.
        self.quit()
        self.output.seek(0)
        self.assertIn("kerf: sample file not read (no fmt chunk): " + os.path.join(self.folder, "cut.wav"),
                      self.output.read().splitlines())

    def openedManual(self, opened, first=False, **extra):
        """Starts the application with extra (first: its first start, which shows Setup), chooses "User Manual"
        and quits; what the opener got, or None once the terminal says the manual is not installed (the
        window's picture of the menu, then of the notice, kept as self.menu and self.noticed)."""
        self.open(**extra)
        self.menu = self.clicked(MAIN_MENU, self.closeSetup() if first else self.screenshot())
        self.click(*USER_MANUAL)
        said = "kerf: The User Manual is not installed (cmake --install puts it there): "
        deadline = time.monotonic() + 30
        while not os.path.exists(opened):
            self.output.seek(0)
            if said in self.output.read():
                self.noticed = self.screenshot(unlike=self.menu)
                self.quit()
                return None
            self.assertLess(time.monotonic(), deadline, "the menu opened nothing and said nothing")
            time.sleep(0.1)
        self.quit()
        with open(opened) as file:
            got = file.read()
        os.remove(opened)
        return got

    def testTheMainMenusUserManualOpensTheInstalledOrTheBuiltManualOrSaysWhyNot(self):
        # The item used to launch a manual nothing installed, and said nothing when the launch failed; the
        # application of the build said "not installed" beside the manual the build had written.
        self.assertTrue(BUILD_FOLDER and os.path.isdir(BUILD_FOLDER), f"KERF_BUILD_FOLDER names no folder: {BUILD_FOLDER!r}")
        opened = os.path.join(self.folder, "opened.txt")
        opener = os.path.join(self.folder, "bin", "xdg-open")
        with open(opener, "w") as file:
            file.write(f'#!/bin/sh\necho "$1" >> "{opened}"\n')
        os.chmod(opener, 0o755)
        prefix = os.path.join(self.folder, "installed")
        result = subprocess.run(["cmake", "--install", BUILD_FOLDER, "--prefix", prefix, "--component", "documentation"],
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        documentation = os.path.join("Orvane", "Kerf", "Documentation", "index.html")
        shared = os.path.join(prefix, "share")
        manual = os.path.join(shared, documentation)
        self.assertTrue(os.path.isfile(manual))
        self.assertEqual(self.openedManual(opened, True, KERF_FOLDER_SHARED_DATA=shared), manual + "\n",
                         "the opener got the installed manual")
        self.output.seek(0)
        self.assertNotIn("User Manual", self.output.read())

        # Nothing installed: the manual the build wrote beside the application.
        built = os.path.join(BUILD_FOLDER, "share", documentation)
        self.assertTrue(os.path.isfile(built), "the build writes its manual")
        got = self.openedManual(opened)
        self.assertIsNotNone(got, "the application of the build found no manual")
        self.assertEqual(os.path.realpath(got.strip()), os.path.realpath(built), "the opener got the build's manual")

        # Neither: the terminal and the window say so.
        alone = os.path.join(self.folder, "alone")
        os.mkdir(alone)
        self.assertIsNone(self.openedManual(opened, KERF_FOLDER_APPLICATION=alone), "nothing to open")
        self.output.seek(0)
        # The line holds the file log's message, its first 128 bytes, the path last.
        text = ("The User Manual is not installed (cmake --install puts it there): " +
                os.path.join(self.folder, "shared", documentation))
        self.assertIn("kerf: " + text[:128], self.output.read().splitlines())
        foot = slice(self.noticed.shape[0] - NOTIFICATION_ROOM, self.noticed.shape[0])
        lit = ((self.noticed[foot, WAVEFORM_LEFT:].min(axis=2) >= 150) &
               (self.menu[foot, WAVEFORM_LEFT:].min(axis=2) < 150))
        self.assertTrue(lit.any(), "no notification at the page's foot")

    def testALoopDroppedWhileSetupIsOpenReachesTheEditor(self):
        self.open()
        setup = self.screenshot()
        # Setup covers the waveform's middle at a first start; it used to take the drop and do nothing.
        self.drop(*WAVEFORM_CENTRE, os.path.join(self.folder, "loop.wav"))
        self.screenshot(unlike=setup)
        self.quit()
        found = self.sliced()
        self.assertEqual(len(found), 4, found)

if __name__ == "__main__":
    unittest.main()
