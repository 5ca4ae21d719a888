#!/usr/bin/python3
"""The test plug-in "Kerf Test Synth 2.so" loaded by our own host program: what it exports, opening and closing
units through both entry points and unloading it twice, and its editor inside a host window.

The build passes the paths in the environment: KERF_TEST_PLUGIN (the plug-in, built without
sanitizers) and KERF_TEST_HOST (kerf_au_test_host). Run one case:

    plugin_test.py Editor.testTheHostWindowHoldsTheContainerWhichHoldsTheEditor
"""

import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common", "testing"))
from host_editor import EditorHost  # noqa: E402

PLUGIN = os.environ.get("KERF_TEST_PLUGIN", "")
HOST = os.environ.get("KERF_TEST_HOST", "")


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, **options)


class PluginTest(unittest.TestCase):
    def setUp(self):
        for path, what in ((PLUGIN, "KERF_TEST_PLUGIN"), (HOST, "KERF_TEST_HOST")):
            self.assertTrue(path and os.path.isfile(path), f"{what} names no file: {path!r}")
        self.folder = tempfile.TemporaryDirectory(prefix="kerf-au-plugin-")
        self.addCleanup(self.folder.cleanup)
        home = self.folder.name
        self.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                        XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_DATA_HOME=os.path.join(home, "data"))


class Exports(PluginTest):
    def testOnlyTheEntryPointsTheViewFactoryAndThePumpAreExported(self):
        result = run(["nm", "-D", "--defined-only", PLUGIN])
        self.assertEqual(result.returncode, 0, result.stderr)
        names = {line.split()[-1] for line in result.stdout.splitlines() if line.strip()}
        self.assertEqual(names, {"AudioUnitFactory", "AudioUnitEntry", "AudioUnitIdle",
                                 "AudioUnitkerfV2_PluginViewFactory"})

    def testTheObjectSaysItIsTheAudioUnit(self):
        symbols = run(["nm", "--defined-only", PLUGIN])
        self.assertEqual(symbols.returncode, 0, symbols.stderr)
        found = re.search(r"^([0-9a-f]+) [dD] _ZN6Vantor6System16kApplicationTypeE$", symbols.stdout, re.M)
        self.assertIsNotNone(found, "no kApplicationType in the object")
        address = int(found.group(1), 16)
        # Its byte lies in the section whose addresses hold it, at the same distance from the section's start.
        sections = run(["objdump", "-h", PLUGIN])
        self.assertEqual(sections.returncode, 0, sections.stderr)
        for size, start, offset in re.findall(r"^\s*\d+ \S+\s+([0-9a-f]+)\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)",
                                              sections.stdout, re.M):
            start, size, offset = int(start, 16), int(size, 16), int(offset, 16)
            if start <= address < start + size:
                with open(PLUGIN, "rb") as plugin:
                    plugin.seek(offset + address - start)
                    self.assertEqual(plugin.read(1), b"\x02", "kApplicationType of the Audio Unit is 2")
                return
        self.fail(f"no section holds kApplicationType at {address:#x}")


class Loading(PluginTest):
    def testUnitsOfBothEntriesOpenPlayCloseAndUnloadTwiceLeavingNoThread(self):
        env = dict(self.env)
        env.pop("DISPLAY", None)
        result = run([HOST, "cycle", PLUGIN], env=env)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


class Editor(PluginTest):
    def testTheHostWindowHoldsTheContainerWhichHoldsTheEditor(self):
        self.assertIn("DISPLAY", os.environ, "no X server: scripts/test starts Xvfb")
        result = run([HOST, "editor", PLUGIN], env=self.env, stdin=subprocess.DEVNULL)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        container = re.search(r"^container (0x[0-9a-f]+)$", result.stdout, re.M).group(1)
        tree = result.stdout.split("\n", 2)[2]
        # xwininfo -tree lists the children of each window below it, indented one step deeper.
        rows = [(len(line) - len(line.lstrip()), line.split()[0], re.search(r"(\d+x\d+)\+", line).group(1))
                for line in tree.splitlines() if re.match(r"\s+0x[0-9a-f]+ ", line)]
        self.assertEqual(len(rows), 2, tree)
        (outer, first, outer_size), (inner, second, inner_size) = rows
        self.assertEqual(first, container, tree)
        self.assertGreater(inner, outer, "the editor lies inside the container:\n" + tree)
        self.assertEqual(outer_size, "320x200", tree)
        self.assertEqual(inner_size, outer_size, "the container takes the editor's size:\n" + tree)

    def testTheHostKeepsTheViewUntilItsInputEnds(self):
        self.assertIn("DISPLAY", os.environ, "no X server: scripts/test starts Xvfb")
        host = EditorHost([HOST, "editor", PLUGIN], self.env)
        self.addCleanup(lambda: host.process.poll() is None and host.close())
        self.assertEqual(set(host.ids), {"host", "container"})
        time.sleep(0.3)
        self.assertIsNone(host.process.poll(), "the host waits for its input to end")
        self.assertIn(host.ids["container"], host.tree())
        status, error = host.close()
        self.assertEqual(status, 0, error)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
