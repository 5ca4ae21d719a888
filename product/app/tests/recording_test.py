#!/usr/bin/python3
"""The screen recorder and the player view as a user of the application reaches them, through the X server:
Ctrl+R, a few seconds of a changing editor, Ctrl+R again, and the video in ScreenCapture/Kerf/ on the desktop as
ffprobe and ffmpeg read it; the same with the window at 1280 x 720 (Ctrl+W) partly past the screen; the header's
player button turning the player view on and off. The build passes what editor_test.py takes.

    recording_test.py Recording.testARecordingOfTheChangingEditorBecomesAVideoOfIt
"""

import glob
import os
import subprocess
import time
import unittest

import numpy
from PIL import Image

import editor_test as editor

# The video's frame rate; the GUI clock captures at most 40 frames a second, and the video has 30 of them.
VIDEO_RATE = 30
# How far the video's length may lie from the time between the two presses: the press reaches the application,
# and the first stored frame the test, a little later than they happen.
LENGTH_SLACK = 1.0
# The width the video is read back at, to keep the frames small.
PROBE_WIDTH = 160
# A picture of the editor takes many more values than this; an empty capture or a flat colour takes one or two.
MIN_COLOURS = 24
# The largest mean difference, in levels, between the video's last frame and the window's last screenshot,
# both at PROBE_WIDTH: the encoder's loss and the scaling.
LAST_FRAME_DIFFERENCE = 12
# The header's player button, at the window's right end, in the player view as in the normal one.
PLAYER_BUTTON = (966, 16)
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


def colours(picture):
    return len(numpy.unique(picture.reshape(-1, 3), axis=0))


class RecordingTest(editor.EditorTest):
    def setUp(self):
        super().setUp()
        # The system's chooser answers "Where is ffmpeg?" with Debian's, as a user would choose it, and cancels
        # every other dialog.
        with open(os.path.join(self.folder, "bin", "zenity"), "w") as file:
            file.write('#!/bin/sh\necho "$@" >> "$(dirname "$0")/zenity.log"\n'
                       'case "$*" in *"Where is ffmpeg?"*) echo /usr/bin/ffmpeg; exit 0;; esac\nexit 1\n')
        self.desktop = os.path.join(self.folder, "desktop")
        self.captures = os.path.join(self.desktop, "ScreenCapture", "Kerf")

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

    def record(self, changes):
        """Ctrl+R, changes() while the recording runs, Ctrl+R again; the video once its work folder is gone, and the
        seconds from the first stored frame to the second press."""
        self.key("ctrl+r")
        folder = self.wait_for(lambda: [found for found in glob.glob(os.path.join(self.captures, "*", ""))
                                        if glob.glob(os.path.join(found, "*.raw"))], "no frame was stored")[0]
        began = time.monotonic()
        changes()
        self.key("ctrl+r")
        seconds = time.monotonic() - began
        self.wait_for(lambda: not os.path.exists(folder), "the work folder stays", 300)
        video = folder.rstrip("/") + ".mp4"
        self.assertTrue(os.path.isfile(video), os.listdir(self.captures))
        return video, seconds

    def assertAVideoOfTheWindow(self, video, seconds, size):
        """The video is the window's size (rounded up to even sides), lasts as long as the recording at 30 frames a
        second, and no frame of it is one flat colour; its frames."""
        facts = probe(video)
        even = tuple(side + side % 2 for side in size)
        self.assertEqual((int(facts["width"]), int(facts["height"])), even, facts)
        length = float(facts["duration"])
        self.assertLess(abs(length - seconds), LENGTH_SLACK, (length, seconds))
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

        def changes():
            self.drop(*editor.WAVEFORM_CENTRE, os.path.join(self.folder, "loop.wav"))
            shots.append(self.split_in_eight(self.screenshot(unlike=empty)))
        video, seconds = self.record(changes)
        shown = self.assertAVideoOfTheWindow(video, seconds, empty.shape[1::-1])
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

        def changes():
            for step in range(12):
                editor.xdotool("mousemove", "--window", self.window, 300 + 40 * step, 200 + 20 * (step % 3))
                time.sleep(0.25)
        video, seconds = self.record(changes)
        shown = self.assertAVideoOfTheWindow(video, seconds, (1280, 720))
        # What lies past the screen is the editor's too, not the capture's black.
        scale = PROBE_WIDTH / 1280
        right = int((SCREEN[0] - PAST_THE_SCREEN[0]) * scale)
        bottom = int((SCREEN[1] - PAST_THE_SCREEN[1]) * scale)
        self.assertGreaterEqual(colours(shown[-1][bottom:, right:]), MIN_COLOURS // 4)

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
