#!/usr/bin/python3
"""Kerf's script reference in docs/script-reference is what kerf_script_reference writes from the bindings Kerf
registers today: a binding added, renamed or removed without the pages written anew fails here, with the command
that writes them, and so does a binding registered without a name for each argument or without its description,
which the program names. The build passes KERF_SCRIPT_REFERENCE (the program) and KERF_SOURCE_FOLDER (the
checkout).

    reference_test.py Reference.testThePagesAreWhatTheBindingsGive
"""

import filecmp
import os
import subprocess
import tempfile
import unittest

PROGRAM = os.environ.get("KERF_SCRIPT_REFERENCE", "")
PAGES = os.path.join(os.environ.get("KERF_SOURCE_FOLDER", ""), "docs", "script-reference")


class Reference(unittest.TestCase):
    def written(self):
        """The pages the program writes now, in a folder of the test's own."""
        self.assertTrue(PROGRAM and os.path.isfile(PROGRAM), f"KERF_SCRIPT_REFERENCE names no file: {PROGRAM!r}")
        folder = tempfile.TemporaryDirectory(prefix="kerf-script-reference-")
        self.addCleanup(folder.cleanup)
        # No display: the reference needs none.
        env = {name: value for name, value in os.environ.items() if name != "DISPLAY"}
        result = subprocess.run([PROGRAM, folder.name], env=env, capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout + result.stderr, "", "the program says nothing when it succeeds")
        return folder.name

    def testThePagesAreWhatTheBindingsGive(self):
        fresh = self.written()
        stale = "docs/script-reference is stale: run cmake --build --preset test --target script-reference"
        self.assertEqual(sorted(os.listdir(fresh)), sorted(name for name in os.listdir(PAGES) if name.endswith(".md")),
                         stale)
        _, differing, errors = filecmp.cmpfiles(fresh, PAGES, os.listdir(fresh), shallow=False)
        self.assertEqual(differing + errors, [], stale)

    def testEveryPageIsListedAndEveryNameOfTheGuideIsInThePages(self):
        fresh = self.written()
        with open(os.path.join(fresh, "README.md")) as file:
            index = file.read()
        for page in os.listdir(fresh):
            if page != "README.md":
                self.assertIn(f"]({page})", index, page)
        pages = "".join(open(os.path.join(fresh, page)).read() for page in os.listdir(fresh))
        # The names the guide and the examples lean on.
        for name in ("`Kerf::DecibelsToGain`", "`Kerf::GainToNormal`", "`Kerf::PitchToNormal`", "`Kerf::Bundle`",
                     "`Nodal::Parameter`", "`Nodal::EventStream`", "`Plexa::LFO`", "`SetProcessor`", "`SetView`"):
            self.assertIn(name, pages)
        # A processor's names are the audio thread's: no GUI there.
        self.assertNotIn("### `GLX::Object`\n\nobject; program, processor", pages)

    def testArgumentsReadByNameAndTheNamesTheGuideUsesAreThere(self):
        # Every argument used to read p1, p2 ...; the template functions, self, module and network were missing.
        fresh = self.written()
        pages = "".join(open(os.path.join(fresh, page)).read() for page in os.listdir(fresh))
        self.assertNotIn(" p1", pages)
        for text in ("UInt8 Inside(Float32 x, Float32 start, Float32 length)",
                     "Float32 Clip(Float32 x, Float32 lo, Float32 hi)",
                     "String ToString(Float32 value, Int32 decimals)",
                     "UInt8 Search(String text, String pattern, Int32 start)",
                     "### `Nodal::QueryComponents@TYPE`", "QueryComponents@TYPE(Nodal::Module module)",
                     "### `self`\n\n`Plexa::VantorVM`; program, view", "### `module`\n\n`Nodal::Module`; program, view",
                     "### `network`\n\n`Nodal::Network`; program, view",
                     "void SetProcessor(Plexa::VantorVM self, String path, String prepare, String block)"):
            self.assertIn(text, pages)
        # The network's variables are named in GetVariable's description, which heads it: an unknown key gives 0,
        # as the description says.
        at = pages.index("    Nodal::Integral GetVariable(Key32 key)")
        described = pages[pages.rindex("    // ", 0, at):at]
        for key in ("'SampleRate'", "'BufferSize'", "'PPQ'", "0 for any other key"):
            self.assertIn(key, described)


if __name__ == "__main__":
    unittest.main()
