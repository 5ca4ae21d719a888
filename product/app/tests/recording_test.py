#!/usr/bin/python3
"""The screen recorder and the player view as a user of the application reaches them, through the X server:
Ctrl+R, a few seconds of a changing editor, Ctrl+R again, and the video in ScreenCapture/Kerf/ on the desktop as
ffprobe and ffmpeg read it: as long as the time between the presses, a change at its time, the recording's mark in
the window and in none of the frames; the same with the window at 1280 x 720 (Ctrl+W) partly past the screen; the
header's player button turning the player view on and off. The build passes what editor_test.py takes.

    recording_test.py Recording.testARecordingOfTheChangingEditorBecomesAVideoOfIt
"""

import glob
import os
import signal
import subprocess
import time
import unittest

import threading

import numpy
from PIL import Image

import editor_test as editor

# The video's frame rate; the GUI clock captures at most 40 frames a second, and the video has 30 of them.
VIDEO_RATE = 30
# How far a change may show after its time in the video: the picture captured at a tick is the one drawn at the
# tick before, and a loaded machine's ticks come late.
CHANGE_SLACK = 0.2
# The recording's mark in the window, a red square at the end of the header: its middle, from the top-right
# corner, and how far its red may lie from the one the window shows.
MARK = (5, 5)
MARK_RED = (230, 31, 31)
MARK_TOLERANCE = 40
# The side of the corner of the frames looked at for the mark.
CORNER = 16
# The LFO tab of the envelope tabs: a click on it shows another envelope below the tabs, where the change is looked
# for in the frames (rows, columns).
LFO_TAB = (473, 241)
ENVELOPE = (slice(256, 292), slice(390, 980))
# The width the video is read back at, to keep the frames small.
PROBE_WIDTH = 160
# A picture of the editor takes many more values than this; an empty capture or a flat colour takes one or two.
MIN_COLOURS = 24
# The largest mean difference, in levels, between the video's last frame and the window's last screenshot,
# both at PROBE_WIDTH: the encoder's loss and the scaling.
LAST_FRAME_DIFFERENCE = 12
# The header's player button, at the window's right end, in the player view as in the normal one.
PLAYER_BUTTON = (966, 16)
# How long the application is stopped at the first press in the test of a press read late: several frames.
LATE = 0.3
# The X server's times are whole milliseconds.
SERVER_TICK = 0.001
# The screen of the test's server.
SCREEN = (1280, 800)
# Where the 1280 x 720 window is moved so that its right and bottom parts lie past the screen.
PAST_THE_SCREEN = (400, 300)


def geometry(window):
    """The window's x, y, width and height on the screen, as xwininfo says them."""
    output = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True, check=True,
                            timeout=30).stdout
    fields = {}
    for line in output.splitlines():
        name, _, value = line.strip().partition(":")
        fields[name] = value.strip()
    return tuple(int(fields[name]) for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def probe(video):
    """ffprobe's facts of the video's stream and its length."""
    output = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                             "stream=width,height,nb_read_frames:format=duration", "-of", "default=nw=1", video],
                            capture_output=True, text=True, check=True, timeout=120).stdout
    return dict(line.split("=", 1) for line in output.splitlines() if "=" in line)


def frames(video, width, height):
    """Every frame of the video, scaled to PROBE_WIDTH, as frames by rows by columns by RGB."""
    rows = round(height * PROBE_WIDTH / width)
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", video, "-vf", f"scale={PROBE_WIDTH}:{rows}", "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"], capture_output=True, check=True, timeout=300).stdout
    return numpy.frombuffer(raw, numpy.uint8).reshape(-1, rows, PROBE_WIDTH, 3)


def corner_frames(video, width):
    """The top-right CORNER x CORNER pixels of every frame of the video, at full size, as frames by rows by columns
    by RGB."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", video, "-vf", f"crop={CORNER}:{CORNER}:{width - CORNER}:0",
                          "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True, check=True, timeout=300).stdout
    return numpy.frombuffer(raw, numpy.uint8).reshape(-1, CORNER, CORNER, 3)


class KeyPresses:
    """The server's times of the key presses on a window, as xev, a client of its own, hears them: the moment each
    press happened, however late the application reads it."""

    def __init__(self, test, window):
        self.test = test
        self.window = window
        self.lines = []
        self.xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-id", str(window), "-event", "keyboard", "-event",
                                     "property"], stdout=subprocess.PIPE, text=True)
        test.addCleanup(self.close)
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()
        # xev listens once it hears a property of the window change.
        test.wait_for(self.listens, "xev does not hear the window")

    def read(self):
        for line in self.xev.stdout:
            self.lines.append(line)

    def listens(self):
        subprocess.run(["xprop", "-id", str(self.window), "-f", "KERF_TEST_READY", "8s", "-set", "KERF_TEST_READY",
                        "1"], check=True, timeout=30)
        return any(line.startswith("PropertyNotify") for line in list(self.lines))

    def times(self, keysym):
        """The server times of the presses of keysym (its name, as "r"), in seconds."""
        lines = list(self.lines)
        found = []
        for index, line in enumerate(lines):
            block = lines[index:index + 3]
            if line.startswith("KeyPress event") and any(f", {keysym})" in each for each in block):
                time_field = next(each for each in block if "time " in each)
                found.append(int(time_field.split("time ")[1].split(",")[0]) / 1000)
        return found

    def close(self):
        self.xev.terminate()
        self.xev.wait(timeout=30)


def colours(picture):
    return len(numpy.unique(picture.reshape(-1, 3), axis=0))


class RecordingTest(editor.EditorTest):
    def setUp(self):
        super().setUp()
        # The system's chooser cancels every dialog: the encoder is Debian's ffmpeg on the search path.
        self.desktop = os.path.join(self.folder, "desktop")
        self.captures = os.path.join(self.desktop, "ScreenCapture", "Kerf")

    def tearDown(self):
        # The first recording used to ask "Where is ffmpeg?" with ffmpeg on the path.
        log = os.path.join(self.folder, "bin", "zenity.log")
        asked = open(log).read() if os.path.exists(log) else ""
        super().tearDown()
        self.assertNotIn("Where is ffmpeg?", asked)

    def started(self):
        """A first start with Setup closed; the screenshot."""
        self.open(KERF_FOLDER_DESKTOP=self.desktop)
        return self.closeSetup()

    def wait_for(self, found, what, seconds=60):
        """found()'s answer once it is not empty; fails with what after seconds."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            answer = found()
            if answer:
                return answer
            time.sleep(0.1)
        self.fail(what)

    def press(self, keys):
        """Types keys as key() does; when the press happened, and how unsure that is (half the call's time)."""
        editor.xdotool("windowfocus", "--sync", self.window)
        before = time.monotonic()
        editor.xdotool("key", "--clearmodifiers", keys)
        after = time.monotonic()
        return (before + after) / 2, (after - before) / 2

    def record(self, changes, late=0.0):
        """Ctrl+R, changes(pressed) while the recording runs (pressed: when Ctrl+R was), Ctrl+R again; the video once
        its work folder is gone, and the seconds between the presses as the X server stamped them, how unsure they
        are (a millisecond). Each press comes once the window has kept still. With late, the application is stopped
        at the first press for that many seconds, so that it reads the press that late."""
        keys = KeyPresses(self, self.window)
        self.settled()
        if late:
            self.process.send_signal(signal.SIGSTOP)
        pressed, _ = self.press("ctrl+r")
        if late:
            # A stall the test makes, not a wait for something.
            time.sleep(late)
            self.process.send_signal(signal.SIGCONT)
        folder = self.wait_for(lambda: glob.glob(os.path.join(self.captures, "*", "")), "no work folder")[0]
        changes(pressed)
        self.settled()
        self.press("ctrl+r")
        self.wait_for(lambda: not os.path.exists(folder), "the work folder stays", 300)
        video = folder.rstrip("/") + ".mp4"
        self.assertTrue(os.path.isfile(video), os.listdir(self.captures))
        presses = self.wait_for(lambda: keys.times("r")[1:] and keys.times("r"), "xev did not hear both presses")
        return video, presses[1] - presses[0], SERVER_TICK

    def assertAVideoOfTheWindow(self, video, seconds, unsure, size):
        """The video is the window's size (rounded up to even sides), lasts from press to press within a frame at 30
        frames a second (a 5 s recording used to be two frames short), and no frame of it is one flat colour; its
        frames."""
        facts = probe(video)
        even = tuple(side + side % 2 for side in size)
        self.assertEqual((int(facts["width"]), int(facts["height"])), even, facts)
        length = float(facts["duration"])
        self.assertLessEqual(abs(length - seconds), 1 / VIDEO_RATE + unsure, (length, seconds))
        count = int(facts["nb_read_frames"])
        self.assertLessEqual(abs(count - length * VIDEO_RATE), 1, facts)
        shown = frames(video, *even)
        self.assertEqual(len(shown), count)
        flat = [index for index, frame in enumerate(shown) if colours(frame) < MIN_COLOURS]
        self.assertEqual(flat, [], "frames of one flat colour")
        return shown

    def assertShows(self, frame, shot):
        """frame (at PROBE_WIDTH) is the picture of the screenshot."""
        scaled = numpy.asarray(Image.fromarray(shot.astype(numpy.uint8)).resize(
            (frame.shape[1], frame.shape[0]), Image.BILINEAR)).astype(numpy.int16)
        difference = numpy.abs(scaled - frame.astype(numpy.int16)).mean()
        self.assertLess(difference, LAST_FRAME_DIFFERENCE)


class Recording(RecordingTest):
    def testARecordingOfTheChangingEditorBecomesAVideoOfIt(self):
        empty = self.started()
        shots = []

        def changes(pressed):
            self.drop(*editor.WAVEFORM_CENTRE, os.path.join(self.folder, "loop.wav"))
            shots.append(self.split_in_eight(self.screenshot(unlike=empty)))
        video, seconds, unsure = self.record(changes)
        shown = self.assertAVideoOfTheWindow(video, seconds, unsure, empty.shape[1::-1])
        self.assertShows(shown[-1], shots[-1])
        self.assertGreater(numpy.abs(shown[0].astype(numpy.int16) - shown[-1]).mean(), 1, "the editor changed")

    def testAWindowAtItsSmallRecordingSizePartlyPastTheScreenIsRecordedWhole(self):
        self.started()
        self.key("ctrl+w")
        self.wait_for(lambda: geometry(self.window)[2:] == (1280, 720), "Ctrl+W did not size the window")
        x, y, width, height = geometry(self.window)
        # Kept on the screen, moved in only as far as it had to be from the first start's place.
        self.assertGreaterEqual(x, 0)
        self.assertLessEqual(x + width, SCREEN[0])
        self.assertLessEqual(y + height, SCREEN[1])
        editor.xdotool("windowmove", self.window, *PAST_THE_SCREEN)
        self.wait_for(lambda: geometry(self.window)[:2] == PAST_THE_SCREEN, "the window did not move")

        def changes(pressed):
            for step in range(12):
                editor.xdotool("mousemove", "--window", self.window, 300 + 40 * step, 200 + 20 * (step % 3))
                time.sleep(0.25)
        video, seconds, unsure = self.record(changes)
        shown = self.assertAVideoOfTheWindow(video, seconds, unsure, (1280, 720))
        # What lies past the screen is the editor's too, not the capture's black.
        scale = PROBE_WIDTH / 1280
        right = int((SCREEN[0] - PAST_THE_SCREEN[0]) * scale)
        bottom = int((SCREEN[1] - PAST_THE_SCREEN[1]) * scale)
        self.assertGreaterEqual(colours(shown[-1][bottom:, right:]), MIN_COLOURS // 4)

    # Each video used to begin 0.6 to 0.75 s after the press, once the recorder had made room for its frames: it was
    # that much shorter than the recording, and showed every change that much early.
    def testAVideoLastsFromPressToPressAndShowsAChangeAtItsTimeWithoutTheRecordingsMark(self):
        width, height = self.started().shape[1::-1]
        seen = {}

        def changes(pressed):
            seen["window"] = self.settled()
            # The change, two seconds after the press; the second press, five seconds after the first.
            editor.xdotool("mousemove", "--window", self.window, *LFO_TAB)
            self.wait_until(pressed + 2)
            before = time.monotonic()
            editor.xdotool("click", 1)
            seen["change"] = (before + time.monotonic()) / 2 - pressed
            self.wait_until(pressed + 5)
        video, seconds, unsure = self.record(changes)
        corner = seen["window"][MARK[1], width - MARK[0]]
        self.assertLess(numpy.abs(corner - MARK_RED).max(), MARK_TOLERANCE, f"the window shows the mark: {corner}")
        shown = self.assertAVideoOfTheWindow(video, seconds, unsure, (width, height))
        self.assertGreater(seconds, 4.5)
        # The change shows first in the frame of its time.
        scale = PROBE_WIDTH / width
        band = shown[:, round(ENVELOPE[0].start * scale):round(ENVELOPE[0].stop * scale),
                     round(ENVELOPE[1].start * scale):round(ENVELOPE[1].stop * scale)].astype(numpy.int16)
        changed = [index for index in range(1, len(band)) if numpy.abs(band[index] - band[index - 1]).mean() > 1]
        self.assertTrue(changed, "the change shows")
        self.assertLess(abs(changed[0] / VIDEO_RATE - seen["change"]), CHANGE_SLACK, (changed, seen["change"]))
        # The mark is the window's, never a frame's.
        corners = corner_frames(video, width + width % 2)
        red = [index for index, frame in enumerate(corners)
               if numpy.abs(frame[MARK[1], CORNER - MARK[0]].astype(int) - MARK_RED).max() < MARK_TOLERANCE]
        self.assertEqual(red, [], "frames with the mark")

    # The recording used to begin when the application read the first press: read late, it made a video that much
    # shorter than the time between the presses.
    def testAVideoLastsFromPressToPressThoughTheApplicationReadsThePressLate(self):
        width, height = self.started().shape[1::-1]
        video, seconds, unsure = self.record(lambda pressed: self.wait_until(pressed + 3), late=LATE)
        self.assertAVideoOfTheWindow(video, seconds, unsure, (width, height))

    def wait_until(self, moment):
        """Sleeps until the monotonic clock reads moment."""
        time.sleep(max(0.0, moment - time.monotonic()))

    def testThePlayerButtonTurnsThePlayerViewOnAndOff(self):
        normal = self.started()
        player = self.clicked(PLAYER_BUTTON, normal)
        self.assertEqual(player.shape, normal.shape, "the window keeps its size")
        # The editor's waveform is gone from under the header.
        waveform = (slice(editor.HEADER_HEIGHT + 8, 180), slice(editor.WAVEFORM_LEFT, editor.WAVEFORM_RIGHT))
        self.assertFalse(editor.agree(player[waveform], normal[waveform]))
        self.assertAgrees(self.clicked(PLAYER_BUTTON, player), normal, "player-view-off")


if __name__ == "__main__":
    unittest.main()
