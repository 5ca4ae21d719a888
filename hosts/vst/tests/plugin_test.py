#!/usr/bin/python3
"""The test plug-in "Kerf Test Synth.so" in outside hosts: what it exports, Ardour's scanner, a headless
Ardour session playing a MIDI file through it (ardour/vst-render.sh), the same under valgrind's memcheck,
a saved session whose plug-in state is damaged (ardour/vst-state.sh) and our own test host.

The build passes the paths in the environment: KERF_TEST_PLUGIN (the plug-in, built without sanitizers),
KERF_TEST_HOST (kerf_vst_test_host) and KERF_ARDOUR_TOOLS (the folder of vst-render.sh). Run one case:

    plugin_test.py Ardour.testPlaysAMidiFileAsOurOwnHostDoes
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common", "testing"))
from host_editor import EditorHost  # noqa: E402

PLUGIN = os.environ.get("KERF_TEST_PLUGIN", "")
HOST = os.environ.get("KERF_TEST_HOST", "")
TOOLS = os.environ.get("KERF_ARDOUR_TOOLS", "")
SCANNER = "/usr/lib/ardour7/ardour-vst-scanner"
RATE = 44100
TAIL = 0.5
# Note times on Ardour's grid of 1/1920 beat at 120 beats per minute that also fall on whole samples:
# multiples of 1/60 s (735 samples). Start, length in seconds, key, velocity.
NOTES = [(0.5, 0.25, 60, 100), (1.0, 0.25, 64, 90), (1.5, 1 / 3, 67, 127)]


def run(command, timeout=300, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=timeout, **options)


def memcheck_errors(reports, plugin):
    """The errors of memcheck's XML reports, as (kind, the first frame's function, whether a frame is in
    plugin's code); a report cut short where its process was killed still holds the errors before."""
    errors = []
    for report in reports:
        with open(report, encoding="utf-8", errors="replace") as file:
            text = file.read()
        if "</valgrindoutput>" not in text:
            text += "</valgrindoutput>"
        for error in xml.etree.ElementTree.fromstring(text).iter("error"):
            frames = error.findall("./stack/frame")
            functions = [frame.findtext("fn", "?") for frame in frames]
            errors.append((error.findtext("kind", "?"), functions[0] if functions else "?",
                           any(frame.findtext("obj", "") == plugin for frame in frames)))
    return errors


def private_home(folder):
    """An environment whose home and XDG folders lie in folder: no user setting is read or written."""
    env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, "config"),
               XDG_CACHE_HOME=os.path.join(folder, "cache"), XDG_DATA_HOME=os.path.join(folder, "data"))
    env.pop("DISPLAY", None)
    return env


class PluginTest(unittest.TestCase):
    def setUp(self):
        for path, what in ((PLUGIN, "KERF_TEST_PLUGIN"), (HOST, "KERF_TEST_HOST")):
            self.assertTrue(path and os.path.isfile(path), f"{what} names no file: {path!r}")
        self.folder = tempfile.TemporaryDirectory(prefix="kerf-vst-plugin-")
        self.addCleanup(self.folder.cleanup)
        self.env = private_home(self.folder.name)


class Exports(PluginTest):
    def testOnlyTheEntryPointIsExported(self):
        result = run(["nm", "-D", "--defined-only", PLUGIN])
        self.assertEqual(result.returncode, 0, result.stderr)
        names = {line.split()[-1] for line in result.stdout.splitlines() if line.strip()}
        self.assertEqual(names, {"VSTPluginMain"})


class Loading(PluginTest):
    def testTwoInstancesClosedAndUnloadedTwiceLeaveNoThreadAndNoLibrary(self):
        result = run([HOST, "cycle", PLUGIN], env=self.env)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


class Scanner(PluginTest):
    def testArdoursScannerFindsThePluginByItsProductName(self):
        self.assertTrue(os.access(SCANNER, os.X_OK), f"{SCANNER} is missing: scripts/setup installs ardour")
        env = dict(self.env, LD_LIBRARY_PATH="/usr/lib/ardour7")
        result = run([SCANNER, "-f", PLUGIN], env=env)
        found = [line for line in result.stdout.splitlines() if "Found Plugin: " in line]
        self.assertEqual(len(found), 1, result.stdout + result.stderr)
        self.assertIn("Kerf Test Synth", found[0])


class ArdourTest(PluginTest):
    """The notes, their render by our own host and the comparison of sounds, for the tests that run Ardour."""

    def write_midi(self, path):
        import mido
        beat = 0.5  # seconds at 120 beats per minute
        midi = mido.MidiFile(ticks_per_beat=1920)
        track = mido.MidiTrack()
        midi.tracks.append(track)
        track.append(mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(120)))
        events = []
        for start, length, key, velocity in NOTES:
            events.append((round(start / beat * 1920), "note_on", key, velocity))
            events.append((round((start + length) / beat * 1920), "note_off", key, 0))
        now = 0
        for tick, kind, key, velocity in sorted(events):
            track.append(mido.Message(kind, note=key, velocity=velocity, time=tick - now))
            now = tick
        midi.save(path)

    def wav_check(self):
        import importlib.util
        spec = importlib.util.spec_from_file_location("wav_check", os.path.join(TOOLS, "wav-check.py"))
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        return module

    def render_ours(self, midi):
        """The notes of midi through a fresh instance in our own host, as Ardour's 32-bit float stereo."""
        import numpy
        notes = os.path.join(self.folder.name, "notes.txt")
        with open(notes, "w") as lines:
            subprocess.run(["/usr/bin/python3", os.path.join(TOOLS, "mid2notes.py"), midi], stdout=lines, check=True)
        ours = os.path.join(self.folder.name, "ours.f32")
        result = run([HOST, "render", PLUGIN, notes, ours, str(TAIL)], env=self.env)
        self.assertEqual(result.returncode, 0, result.stderr)
        return numpy.fromfile(ours, dtype="<f4").astype(numpy.float64).reshape(-1, 2)

    def assertSameSound(self, theirs, mine):
        import numpy
        self.assertEqual(theirs.shape, mine.shape)
        difference = numpy.abs(theirs - mine)
        worst = int(numpy.argmax(difference.max(axis=1)))
        self.assertLessEqual(difference.max(), 1e-6, f"first differing frame {worst}: {theirs[worst]} {mine[worst]}")
        self.assertGreater(numpy.abs(mine).max(), 0.1, "the notes sound")



class Ardour(ArdourTest):
    def testPlaysAMidiFileAsOurOwnHostDoes(self):
        midi = os.path.join(self.folder.name, "notes.mid")
        self.write_midi(midi)
        rendered = os.path.join(self.folder.name, "ardour.wav")
        env = dict(self.env, VST_RENDER_TAIL=str(TAIL), VST_RENDER_RATE=str(RATE))
        result = run([os.path.join(TOOLS, "vst-render.sh"), PLUGIN, midi, rendered], env=env)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        check = run(["/usr/bin/python3", os.path.join(TOOLS, "wav-check.py"), rendered] +
                    [str(start) for start, _, _, _ in NOTES])
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

        theirs, rate = self.wav_check().read_wav(rendered)
        self.assertEqual(rate, RATE)
        self.assertSameSound(theirs, self.render_ours(midi))

    def testADamagedSessionStateLeavesThePluginPlayingTheStateItHad(self):
        import base64
        import re
        midi = os.path.join(self.folder.name, "notes.mid")
        self.write_midi(midi)
        env = dict(self.env, VST_RENDER_TAIL=str(TAIL), VST_RENDER_RATE=str(RATE))
        state = os.path.join(TOOLS, "vst-state.sh")
        saved = os.path.join(self.folder.name, "saved")
        # Level, parameter 0, from its first 0.5 to 0.9.
        result = run([state, "save", PLUGIN, midi, saved, "0", "0.9"], env=env)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(os.path.join(saved, "state.ardour")) as file:
            session = file.read()
        chunk = re.search(r'<chunk program="0">([^<]+)</chunk>', session)
        self.assertIsNotNone(chunk, "the plug-in's state is a chunk in the session")
        # Ardour sets the parameters it saved beside the chunk after the chunk: without them the chunk alone
        # says what the plug-in plays.
        controls = re.compile(r'\n\s*<Controllable name="(Level|Detune|Long Pa)"[^>]*/>')
        self.assertEqual(len(controls.findall(session)), 3)
        damaged = base64.b64encode(base64.b64decode(chunk.group(1))[:-6]).decode()
        cases = {
            "intact": session,
            "damaged": session[:chunk.start(1)] + damaged + session[chunk.end(1):],
            "intact alone": controls.sub("", session),
            "damaged alone": controls.sub("", session[:chunk.start(1)] + damaged + session[chunk.end(1):]),
        }
        ours = self.render_ours(midi)
        for name, text in cases.items():
            with self.subTest(name):
                folder = os.path.join(self.folder.name, name.replace(" ", "-"))
                shutil.copytree(saved, folder)
                with open(os.path.join(folder, "state.ardour"), "w") as file:
                    file.write(text)
                rendered = os.path.join(self.folder.name, name.replace(" ", "-") + ".wav")
                result = run([state, "render", PLUGIN, folder, rendered], env=env)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                refusals = [line for line in result.stdout.splitlines() if line.startswith("kerf: ")]
                if name.startswith("damaged"):
                    self.assertEqual(refusals, ["kerf: the host's state is damaged and does not decode",
                                                "kerf: the host's state was refused; the plug-in keeps the state it had"])
                else:
                    self.assertEqual(refusals, [])
                theirs, _ = self.wav_check().read_wav(rendered)
                # A fresh instance's Level is 0.5: the refused chunk leaves it there, the rest play at 0.9.
                self.assertSameSound(theirs, ours if name == "damaged alone" else ours * 1.8)


class ArdourMemcheck(ArdourTest):
    """Ardour rendering through the plug-in under memcheck: no read or write of the plug-in's outside its own
    memory, on any thread, the processing included. Errors with no frame of the plug-in are Ardour's own."""

    def testARenderUnderMemcheckHasNoErrorInThePluginsCode(self):
        if not shutil.which("valgrind"):
            self.skipTest("valgrind is not installed (scripts/setup installs it)")
        midi = os.path.join(self.folder.name, "notes.mid")
        self.write_midi(midi)
        rendered = os.path.join(self.folder.name, "ardour.wav")
        reports = os.path.join(self.folder.name, "memcheck")
        env = dict(self.env, VST_RENDER_TAIL=str(TAIL), VST_RENDER_RATE=str(RATE), VST_RENDER_TIMEOUT="900",
                   VST_LUA_MEMCHECK=reports)
        result = run([os.path.join(TOOLS, "vst-render.sh"), PLUGIN, midi, rendered], env=env, timeout=2000)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        files = [os.path.join(self.folder.name, name) for name in os.listdir(self.folder.name)
                 if name.startswith("memcheck.")]
        self.assertTrue(files, "memcheck wrote no report")
        errors = memcheck_errors(files, PLUGIN)
        self.assertEqual([error for error in errors if error[2]], [])
        # The plug-in ran under memcheck: Ardour's render is the one our own host makes.
        theirs, _ = self.wav_check().read_wav(rendered)
        self.assertSameSound(theirs, self.render_ours(midi))

    def testTheReportsErrorsAreToldByWhetherAFrameIsThePlugins(self):
        plugin = "/build/Kerf Test Synth.so"
        report = os.path.join(self.folder.name, "report.xml")

        def error(kind, *frames):
            stack = "".join(f"<frame><obj>{obj}</obj><fn>{fn}</fn></frame>" for obj, fn in frames)
            return f"<error><kind>{kind}</kind><stack>{stack}</stack></error>"

        cases = [
            ("none", "", []),
            ("Ardour's own", error("InvalidRead", ("/usr/lib/ardour7/libardour.so", "ARDOUR::Port::connected")),
             [("InvalidRead", "ARDOUR::Port::connected", False)]),
            ("through the plug-in", error("InvalidWrite", ("/usr/lib/libc.so.6", "memcpy"), (plugin, "process")),
             [("InvalidWrite", "memcpy", True)]),
        ]
        for name, errors, expected in cases:
            for closed in (True, False):
                with self.subTest(name, closed=closed):
                    with open(report, "w", encoding="utf-8") as file:
                        file.write("<?xml version=\"1.0\"?>\n<valgrindoutput><pid>1</pid>" + errors +
                                   ("</valgrindoutput>" if closed else ""))
                    self.assertEqual(memcheck_errors([report], plugin), expected)


class Editor(PluginTest):
    def testTheHostWindowHoldsTheEditorUntilInputEnds(self):
        self.assertIn("DISPLAY", os.environ, "no X server: scripts/test starts Xvfb")
        from PIL import Image
        env = dict(self.env, DISPLAY=os.environ["DISPLAY"])
        host = EditorHost([HOST, "editor", PLUGIN], env)
        self.addCleanup(lambda: host.process.poll() is None and host.close())
        self.assertEqual(set(host.ids), {"host", "editor"})
        tree = host.tree()
        self.assertIn(host.ids["editor"], tree, "the editor's window lies in the host's:\n" + tree)
        png = os.path.join(self.folder.name, "editor.png")
        host.capture(host.ids["editor"], png)
        # The test synth's editor is a bare window of its own size; the product's pages are drawn by its tests.
        with Image.open(png) as picture:
            self.assertEqual(picture.size, (320, 200))
        self.assertRegex(tree, r"\n\s+" + host.ids["editor"] + r" .*320x200\+0\+0")
        self.assertIn("1 child:", tree)
        status, error = host.close()
        self.assertEqual(status, 0, error)


if __name__ == "__main__":
    unittest.main()
