#!/usr/bin/python3
"""The product's editor page inside our own plug-in test hosts: "Kerf VST.so" in the VST host's window and
"Kerf 2.so" in the Audio Unit host's, each given the state kerf_session_tool writes for a loop sliced into the
last session. The window holds the plug-in's; its capture matches the reference in data/ (channels within 2, at
most 0.1 % of the pixels off; a failure prints the box of the differing pixels and keeps a diff); a click on a
slice other than the first moves the focus there.

Every test has an X server of its own: no window of a test beside it covers the captures, and the pointer is the
test's alone. The build passes KERF_SESSION_TOOL, KERF_PLAIN_VST_PLUGIN, KERF_PLAIN_VST_HOST (the VST test host
built without sanitizers), KERF_PLAIN_AU_PLUGIN, KERF_AU_HOST and KERF_BUILD_FOLDER (where diffs are kept).
With KERF_UPDATE_REFERENCES=1 the captures are written as the references instead of compared.

    plugin_editor_test.py VstEditor.testShowsTheSlicedLoop
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "hosts", "common", "testing"))
sys.path.insert(0, HERE)
from application_test import session, write_loop  # noqa: E402
from host_editor import EditorHost  # noqa: E402
import pictures  # noqa: E402
from pictures import differing, pixels  # noqa: E402
from private_display import start_server, stop_server  # noqa: E402

TOOL = os.environ.get("KERF_SESSION_TOOL", "")
VST_PLUGIN = os.environ.get("KERF_PLAIN_VST_PLUGIN", "")
VST_HOST = os.environ.get("KERF_PLAIN_VST_HOST", "")
AU_PLUGIN = os.environ.get("KERF_PLAIN_AU_PLUGIN", "")
AU_HOST = os.environ.get("KERF_AU_HOST", "")
REFERENCES = os.path.join(HERE, "data")
UPDATE = os.environ.get("KERF_UPDATE_REFERENCES") == "1"
# How far right of its marker a handle reaches on the foot row.
HANDLE_REACH = 4


def bright(picture, x, y):
    height, width = picture.shape[:2]
    return 0 <= x < width and 0 <= y < height and picture[y, x].min() >= 200


def handles(picture):
    """The slice markers' handles: white right triangles six pixels high and wide standing on the markers' foot
    row. The focused slice's range markers and the trim marker cover their left parts, so each is found by its
    bare right end on the foot row and the row above, one pixel further left there. Their markers' x in order,
    and the row the most of them stand on; ([], None) without any."""
    rows = {}
    for y, x in zip(*numpy.nonzero(picture.min(axis=2) >= 200)):
        x, y = int(x), int(y)
        step = bright(picture, x - 1, y - 1) and not bright(picture, x, y - 1)
        bare = not any(bright(picture, x + dx, y + dy) for dx, dy in ((1, 0), (0, 1)))
        if step and bare:
            rows.setdefault(y, []).append(x - HANDLE_REACH)
    if not rows:
        return [], None
    foot = max(rows, key=lambda y: len(rows[y]))
    return sorted(rows[foot]), foot


def waveform_top(picture, x, foot):
    """The first row of the waveform: the top of the marker at x, whose gap strip beside the line, a gradient of
    warm greys, runs down to the handles."""
    def warm_grey(y):
        red, _, blue = (int(value) for value in picture[y, x - 1])
        return red >= 90 and red - blue >= 8
    y = foot - 7
    while y > 0 and warm_grey(y - 1):
        y -= 1
    return y


class EditorTest(unittest.TestCase):
    """One host with one plug-in: HOST and PLUGIN name the environment's entries, WINDOW the id line of the
    window the plug-in puts into the host's, REFERENCE the reference picture's name."""
    HOST = PLUGIN = WINDOW = REFERENCE = ""

    def setUp(self):
        for what in (self.HOST, self.PLUGIN, "KERF_SESSION_TOOL"):
            path = os.environ.get(what, "")
            self.assertTrue(path and os.path.isfile(path), f"{what} names no file: {path!r}")
        folder = tempfile.TemporaryDirectory(prefix="kerf-plugin-editor-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        server, display = start_server()
        self.assertIsNotNone(server, "Xvfb does not start")
        self.addCleanup(stop_server, server)
        self.env = dict(os.environ, HOME=self.folder, XDG_DATA_HOME=os.path.join(self.folder, "data"),
                        XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                        XDG_CACHE_HOME=os.path.join(self.folder, "cache"),
                        KERF_FOLDER_SHARED_DATA=os.path.join(self.folder, "shared"), DISPLAY=display,
                        LIBGL_ALWAYS_SOFTWARE="1")

    def sliced_state(self):
        """The state chunk of a loop of four hits sliced into the last session; the slices' starts."""
        write_loop(os.path.join(self.folder, "loop.wav"))
        state = os.path.join(self.folder, "state.bin")
        result = subprocess.run([TOOL, "slice", os.path.join(self.folder, "loop.wav"), state], env=self.env,
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        starts = [start for start, _ in session(result.stdout).slices]
        self.assertEqual(len(starts), 4, result.stdout)
        return state, starts

    def open_editor(self, state):
        """The host showing the plug-in's editor with state, in settings of its own: the instance starts from the
        factory preset, so what it shows of the loop comes from the state alone."""
        env = dict(self.env, XDG_DATA_HOME=os.path.join(self.folder, "host-data"))
        host = EditorHost([os.environ[self.HOST], "editor", os.environ[self.PLUGIN], state], env)
        self.addCleanup(lambda: host.process.poll() is None and host.close())
        self.assertEqual(set(host.ids), {"host", self.WINDOW}, host.process.poll() is None or host.close())
        return host

    def xdotool(self, *arguments):
        result = subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)

    def settled_capture(self, host, name):
        """The plug-in's window once it has drawn (more than one colour) and captures 100 ms apart have agreed
        for half a second, the pointer outside it; the file and its pixels."""
        self.xdotool("mousemove", "1279", "799")
        png = os.path.join(self.folder, name)
        previous = None
        alike = 0
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            host.capture(host.ids[self.WINDOW], png)
            current = pixels(png)
            # A loaded machine can hold the host still for two captures mid-draw: the picture keeps still for
            # half a second.
            same = previous is not None and previous.shape == current.shape and (previous == current).all()
            alike = alike + 1 if same else 0
            if alike >= 5:
                return png, current
            previous = current if current.min() != current.max() else None
            time.sleep(0.1)
        self.fail(f"{name}: the picture does not settle")

    def assertMatchesReference(self, png, name):
        """png against the reference name in data/; with KERF_UPDATE_REFERENCES=1, png becomes the reference."""
        reference = os.path.join(REFERENCES, name)
        if UPDATE:
            shutil.copyfile(png, reference)
            return
        self.assertTrue(os.path.isfile(reference), f"no reference {reference}: KERF_UPDATE_REFERENCES=1 writes it")
        message = pictures.mismatch(png, reference, name.replace(".png", ""), "plugin-editor-diffs")
        if message:
            self.fail(message)

    def check_shows_the_sliced_loop(self):
        state, _ = self.sliced_state()
        host = self.open_editor(state)
        tree = host.tree()
        self.assertRegex(tree, r"\n\s+" + host.ids[self.WINDOW] + r" ", "the host's window holds the plug-in's:\n"
                         + tree)
        png, picture = self.settled_capture(host, "editor.png")
        # The host's window takes the editor's size; a smaller one used to cut the page off, and xwd shows the
        # hidden part black.
        size = subprocess.run(["xwininfo", "-id", host.ids["host"]], env=self.env, capture_output=True, text=True,
                              timeout=30).stdout
        self.assertIn(f"Width: {picture.shape[1]}\n", size)
        self.assertIn(f"Height: {picture.shape[0]}\n", size)
        self.assertMatchesReference(png, self.REFERENCE)
        status, error = host.close()
        self.assertEqual(status, 0, error)

    def check_a_click_on_a_slice_moves_the_focus(self):
        state, starts = self.sliced_state()
        host = self.open_editor(state)
        _, before = self.settled_capture(host, "before.png")
        markers, foot = handles(before)
        self.assertEqual(len(markers), len(starts), f"handles at {markers} on row {foot}")
        top = waveform_top(before, markers[1], foot)
        self.assertLess(top, foot - 16, f"the waveform's rows from {top} to {foot}")
        # The second slice, in the middle of the waveform's rows.
        clicked = 1
        x = (markers[clicked] + markers[clicked + 1]) // 2
        self.xdotool("mousemove", "--window", host.ids[self.WINDOW], str(x), str((top + foot) // 2), "click", "1")
        _, after = self.settled_capture(host, "after.png")
        changed = differing(after, before)[top:foot - 7]
        bounds = list(zip(markers, markers[1:] + [before.shape[1]]))
        moved = [index for index, (x0, x1) in enumerate(bounds) if changed[:, x0 + 3:x1 - 3].any()]
        # The focus's highlight lands on the clicked slice and leaves the one it was on; the rest stay as they were.
        self.assertIn(clicked, moved, f"the slices that changed: {moved}")
        self.assertLessEqual(len(moved), 2, f"the slices that changed: {moved}")
        status, error = host.close()
        self.assertEqual(status, 0, error)


class VstEditor(EditorTest):
    HOST, PLUGIN, WINDOW, REFERENCE = "KERF_PLAIN_VST_HOST", "KERF_PLAIN_VST_PLUGIN", "editor", "plugin-editor.png"

    def testShowsTheSlicedLoop(self):
        self.check_shows_the_sliced_loop()

    def testAClickOnASliceMovesTheFocus(self):
        self.check_a_click_on_a_slice_moves_the_focus()


class AudioUnitEditor(EditorTest):
    HOST, PLUGIN, WINDOW, REFERENCE = "KERF_AU_HOST", "KERF_PLAIN_AU_PLUGIN", "container", "plugin-editor.png"

    def testShowsTheSlicedLoop(self):
        self.check_shows_the_sliced_loop()

    def testAClickOnASliceMovesTheFocus(self):
        self.check_a_click_on_a_slice_moves_the_focus()


if __name__ == "__main__":
    unittest.main()
