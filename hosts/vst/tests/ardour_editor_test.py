#!/usr/bin/python3
"""A VST2 plug-in's own editor in Ardour (ardour/vst-editor.sh) beside the same editor in our test host.

The build passes KERF_TEST_PLUGIN (the plug-in, built without sanitizers), KERF_TEST_HOST (kerf_vst_test_host),
KERF_ARDOUR_TOOLS (the folder of vst-editor.sh), KERF_EDITOR_TITLE (the title Ardour gives the plug-in's window)
and KERF_BUILD_FOLDER (where the pictures of a mismatch are kept), each test on an X server of its own. The
editor's picture in Ardour matches ours, or KERF_ARDOUR_REFERENCE when given: channels within 2, at most 0.1 % of
the pixels off. Run one case:

    ardour_editor_test.py ArdourEditor.testShowsTheEditorAsOurHostDoes
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common", "testing"))
from host_editor import EditorHost  # noqa: E402
import pictures  # noqa: E402
from private_display import start_server, stop_server  # noqa: E402

PLUGIN = os.environ.get("KERF_TEST_PLUGIN", "")
HOST = os.environ.get("KERF_TEST_HOST", "")
TOOLS = os.environ.get("KERF_ARDOUR_TOOLS", "")
TITLE = os.environ.get("KERF_EDITOR_TITLE", "")
# Where our host's picture cannot be Ardour's, the picture Ardour shows, checked by eye: the product's page lays
# itself out around a transport that Ardour's running engine drives. KERF_UPDATE_REFERENCES=1 writes it.
REFERENCE = os.environ.get("KERF_ARDOUR_REFERENCE", "")
UPDATE = os.environ.get("KERF_UPDATE_REFERENCES") == "1"
SETTLE = 5  # seconds an editor that shows one colour has to draw: vst-editor.sh's VST_EDITOR_SETTLE


def private_home(folder):
    """An environment whose home, XDG and temporary folders lie in folder."""
    return dict(os.environ, HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, "config"),
                XDG_CACHE_HOME=os.path.join(folder, "cache"), XDG_DATA_HOME=os.path.join(folder, "data"),
                TMPDIR=folder)


def off_background(picture):
    """How many pixels differ from the picture's commonest colour, its background."""
    counts = sorted(count for count, _ in picture.getcolors(picture.width * picture.height))
    return sum(counts[:-1])


@unittest.skipUnless(shutil.which("ardour"), "ardour is not installed (scripts/setup installs it)")
class ArdourEditor(unittest.TestCase):
    def setUp(self):
        for value, what in ((PLUGIN, "KERF_TEST_PLUGIN"), (HOST, "KERF_TEST_HOST")):
            self.assertTrue(value and os.path.isfile(value), f"{what} names no file: {value!r}")
        self.assertIn("DISPLAY", os.environ, "no X server: scripts/test starts Xvfb")
        self.folder = tempfile.TemporaryDirectory(prefix="kerf-vst-ardour-editor-")
        self.addCleanup(self.folder.cleanup)
        self.env = private_home(self.folder.name)
        # A display of the test's own: windows of tests beside it would cover Ardour's and its captures.
        server, self.env["DISPLAY"] = start_server()
        self.assertIsNotNone(server, "Xvfb does not start")
        self.addCleanup(stop_server, server)
        self.script = os.path.join(TOOLS, "vst-editor.sh")

    def run_script(self, *arguments, env=None):
        return subprocess.run([self.script, *arguments], capture_output=True, text=True, timeout=300,
                              env=env or self.env)

    def left(self):
        """What the script left in the temporary folder."""
        return [name for name in os.listdir(self.folder.name) if name.startswith("vst-editor.")]

    def ours(self):
        """The editor's size and picture in our test host."""
        from PIL import Image
        host = EditorHost([HOST, "editor", PLUGIN], self.env)
        self.addCleanup(lambda: host.process.poll() is None and host.close())
        self.assertEqual(set(host.ids), {"host", "editor"})
        # The editor lays itself out and draws on the host's idle calls: wait as the script does, for two
        # captures 100 ms apart that agree and are not all one colour, or that agree after SETTLE seconds.
        png = os.path.join(self.folder.name, "ours.png")
        last, settle, deadline = b"", time.monotonic() + SETTLE, time.monotonic() + 60
        while time.monotonic() < deadline:
            host.capture(host.ids["editor"], png)
            with Image.open(png) as capture:
                picture = capture.convert("RGB")
            held = picture.tobytes() == last
            if held and (off_background(picture) or time.monotonic() > settle):
                break
            last = picture.tobytes()
            time.sleep(0.1)
        status, error = host.close()
        self.assertEqual(status, 0, error)
        return picture.size, picture

    def expected(self, ours):
        """What Ardour must show: our host's picture, or the reference when one is named."""
        from PIL import Image
        if not REFERENCE:
            return ours
        self.assertTrue(os.path.isfile(REFERENCE), f"no reference {REFERENCE}: KERF_UPDATE_REFERENCES=1 writes it")
        with Image.open(REFERENCE) as reference:
            return reference.convert("RGB")

    def testShowsTheEditorAsOurHostDoes(self):
        from PIL import Image
        _, picture = self.ours()
        result = self.run_script(PLUGIN)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        lines = dict(line.split(" ", 1) for line in result.stdout.splitlines())
        self.assertEqual(lines["title"], TITLE)
        editor, size = lines["editor"].split()
        self.assertRegex(editor, r"^0x[0-9a-f]+$")
        png = lines["capture"]
        self.assertEqual(os.path.dirname(png), self.folder.name)
        with Image.open(png) as capture:
            shown = capture.convert("RGB")
        if REFERENCE and UPDATE:
            shown.save(REFERENCE)
        expected = self.expected(picture)
        self.assertEqual(size, "%dx%d" % expected.size, "the editor's size in Ardour")
        self.assertEqual(shown.size, expected.size)
        # A page drawn in our host is drawn in Ardour too, not left blank.
        if off_background(picture):
            self.assertGreater(off_background(shown), 0, "the editor is blank in Ardour")
        self.assertPicturesAgree(shown, expected)
        # Ardour's folders went with it: only the capture is left.
        self.assertEqual(self.left(), [os.path.basename(png)])

    def assertPicturesAgree(self, shown, expected):
        """Ardour's picture of the editor is the expected one; otherwise both and their difference are kept."""
        message = pictures.mismatch(shown, expected, "ardour", "ardour_editor_test")
        if message:
            self.fail(message)

    def testBadUsageExitsWithTwo(self):
        no_display = {key: value for key, value in self.env.items() if key != "DISPLAY"}
        for arguments, env in (((), None), ((PLUGIN, PLUGIN), None),
                               ((os.path.join(self.folder.name, "missing.so"),), None), ((PLUGIN,), no_display)):
            with self.subTest(arguments=arguments, display=env is None):
                result = self.run_script(*arguments, env=env)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("usage:", result.stderr)

    def testAFileThatIsNoPluginFailsWithTheScannersLog(self):
        fake = os.path.join(self.folder.name, "fake.so")
        with open(fake, "wb") as out:
            out.write(b"not a shared object")
        result = self.run_script(fake)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("ardour-vst-scanner rejected", result.stderr)
        self.assertEqual(result.stdout, "")
        self.assertEqual(self.left(), [])


if __name__ == "__main__":
    unittest.main()
