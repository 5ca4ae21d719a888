#!/usr/bin/env python3
"""The tests that run Ardour (each has "Ardour" in its name) hold the CTest resource lock "ardour", so that no
two Ardour processes run at once, and no other test holds it."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("KERF_BUILD", os.path.join(ROOT, "build", "test"))


def locks(tests):
    """{test name: its resource locks} from ctest's --show-only=json-v1 answer."""
    held = {}
    for test in tests:
        properties = {entry["name"]: entry["value"] for entry in test.get("properties", [])}
        held[test["name"]] = properties.get("RESOURCE_LOCK", [])
    return held


def listed_tests(build):
    """ctest's --show-only=json-v1 answer for a build, read from a copy of its test files: ctest run in the
    build folder itself would write its Testing/ logs there, emptying a running test stage's LastTest.log."""
    with tempfile.TemporaryDirectory(prefix="kerf-ctest-list-") as copy:
        for folder, _, files in os.walk(build):
            if "CTestTestfile.cmake" in files:
                target = os.path.join(copy, os.path.relpath(folder, build))
                os.makedirs(target, exist_ok=True)
                shutil.copy(os.path.join(folder, "CTestTestfile.cmake"), target)
        run = subprocess.run(["ctest", "--test-dir", copy, "--show-only=json-v1"], capture_output=True, text=True,
                             check=True)
    return json.loads(run.stdout)["tests"]


def misplaced(held):
    """The tests that run Ardour without the lock, or hold it without running Ardour."""
    return sorted(name for name, names in held.items() if ("Ardour" in name) != ("ardour" in names))


@unittest.skipUnless(os.path.exists(os.path.join(BUILD, "CTestTestfile.cmake")), "no configured build")
class ResourceLocks(unittest.TestCase):
    def testTheTestsThatRunTheHostHoldTheirLockAndOnlyThey(self):
        held = locks(listed_tests(BUILD))
        self.assertTrue(any("Ardour" in name for name in held), "the build has tests that run Ardour")
        self.assertEqual(misplaced(held), [])


class LockCheck(unittest.TestCase):
    def testNamesEitherKindOfMisplacedTest(self):
        held = {"Vst.Ardour.Plays": ["ardour"], "Vst.Ardour.Scans": [], "Vst.Editor.Opens": ["ardour"],
                "Vst.Editor.Closes": [], "Vst.InArdour": ["ardour", "display"]}
        self.assertEqual(misplaced(held), ["Vst.Ardour.Scans", "Vst.Editor.Opens"])


if __name__ == "__main__":
    unittest.main()
