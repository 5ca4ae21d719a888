#!/usr/bin/env python3
"""The tests that run Ardour (each has "Ardour" in its name) hold the CTest resource lock "ardour", so that no
two Ardour processes run at once, and no other test holds it."""

import json
import os
import subprocess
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


def misplaced(held):
    """The tests that run Ardour without the lock, or hold it without running Ardour."""
    return sorted(name for name, names in held.items() if ("Ardour" in name) != ("ardour" in names))


@unittest.skipUnless(os.path.exists(os.path.join(BUILD, "CTestTestfile.cmake")), "no configured build")
class ResourceLocks(unittest.TestCase):
    def testTheTestsThatRunTheHostHoldTheirLockAndOnlyThey(self):
        run = subprocess.run(["ctest", "--test-dir", BUILD, "--show-only=json-v1"], capture_output=True, text=True,
                             check=True)
        held = locks(json.loads(run.stdout)["tests"])
        self.assertTrue(any("Ardour" in name for name in held), "the build has tests that run Ardour")
        self.assertEqual(misplaced(held), [])


class LockCheck(unittest.TestCase):
    def testNamesEitherKindOfMisplacedTest(self):
        held = {"Vst.Ardour.Plays": ["ardour"], "Vst.Ardour.Scans": [], "Vst.Editor.Opens": ["ardour"],
                "Vst.Editor.Closes": [], "Vst.InArdour": ["ardour", "display"]}
        self.assertEqual(misplaced(held), ["Vst.Ardour.Scans", "Vst.Editor.Opens"])


if __name__ == "__main__":
    unittest.main()
