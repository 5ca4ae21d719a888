#!/usr/bin/env python3
"""scripts/stress: every round runs the selected tests under a load the script starts and stops, and the
report names each failed test with the rounds it failed in. ctest is played by a stub that fails the tests
its script says in the rounds it says, and writes down how it was called and how busy the machine was."""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
STRESS = os.path.join(ROOT, "scripts", "stress")

# A ctest that counts its calls in a file, writes its arguments and the number of processes busy on a core
# (state R in /proc) when it starts, and fails the tests its FAILS variable names for the call numbered.
CTEST = """#!/usr/bin/env python3
import os, sys
calls = os.path.join(os.environ["STUB_FOLDER"], "calls")
number = sum(1 for _ in open(calls)) + 1 if os.path.exists(calls) else 1
busy = 0
for pid in filter(str.isdigit, os.listdir("/proc")):
    try:
        with open(f"/proc/{pid}/stat") as file:
            busy += file.read().rsplit(")", 1)[1].split()[0] == "R"
    except OSError:
        pass
with open(calls, "a") as file:
    file.write(" ".join(sys.argv[1:]) + f"\\t{busy}\\n")
failing = [entry.split(":")[1] for entry in os.environ.get("FAILS", "").split() if entry.split(":")[0] == str(number)]
total = 3
print(f"{100 * (total - len(failing)) // total}% tests passed, {len(failing)} tests failed out of {total}")
if failing:
    print("\\nThe following tests FAILED:")
    for index, name in enumerate(failing):
        print(f"\\t{index + 1} - {name} (Failed)")
    print("Errors while running CTest")
sys.exit(8 if failing else 0)
"""


class Stress(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kerf-stress-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.tree = os.path.join(self.folder, "tree")
        os.makedirs(os.path.join(self.tree, "scripts"))
        shutil.copy(STRESS, os.path.join(self.tree, "scripts", "stress"))
        self.bin = os.path.join(self.folder, "bin")
        os.makedirs(self.bin)
        ctest = os.path.join(self.bin, "ctest")
        with open(ctest, "w", encoding="utf-8") as file:
            file.write(CTEST)
        os.chmod(ctest, os.stat(ctest).st_mode | stat.S_IXUSR)

    def stress(self, *arguments, fails=""):
        environment = dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"], STUB_FOLDER=self.folder,
                           FAILS=fails)
        return subprocess.run([sys.executable, os.path.join(self.tree, "scripts", "stress"), *arguments],
                              capture_output=True, text=True, env=environment, timeout=120)

    def calls(self):
        with open(os.path.join(self.folder, "calls"), encoding="utf-8") as file:
            return [line.rstrip("\n").split("\t") for line in file]

    def testEveryRoundRunsTheSelectionUnderTheLoadAndTheLoadEndsAfter(self):
        run = self.stress("--rounds", "3", "--jobs", "2", "--load", "2", "-R", "Drop")
        self.assertEqual(run.returncode, 0, run.stderr)
        calls = self.calls()
        self.assertEqual([arguments for arguments, _ in calls],
                         ["--preset test -j 2 --output-on-failure -R Drop"] * 3)
        for _, busy in calls:
            self.assertGreaterEqual(int(busy), 2, "the load's processes were busy")
        self.assertIn("stress: 3 rounds of 3 tests, 2 at a time, 2 busy processes", run.stdout)
        self.assertIn(": 0 failures", run.stdout)
        # The load's processes are the script's children, gone with it.
        self.assertFalse(self.children_left(), "the load outlived the script")

    def testTheDefaultSelectionIsTheLabelOfTheTestsThatMayFailOnlyUnderLoad(self):
        self.assertEqual(self.stress("--rounds", "1", "--load", "0").returncode, 0)
        self.assertEqual(self.calls()[0][0], "--preset test -j 4 --output-on-failure -L stress")

    def testAFailureInOneRoundLetsTheOthersRunAndIsNamedWithItsRounds(self):
        run = self.stress("--rounds", "4", "--load", "0", fails="2:A.x 4:A.x 4:B.y")
        self.assertEqual(run.returncode, 1)
        self.assertEqual(len(self.calls()), 4)
        self.assertIn("stress: round 2: 1 of 3 failed (A.x)", run.stdout)
        self.assertIn(": 3 failures\n  A.x: rounds 2, 4\n  B.y: rounds 4\n", run.stdout)

    def testACtestThatRunsNothingStopsTheRun(self):
        ctest = os.path.join(self.bin, "ctest")
        with open(ctest, "w", encoding="utf-8") as file:
            file.write("#!/bin/sh\necho 'No tests were found!!!'\nexit 8\n")
        run = self.stress("--rounds", "5", "--load", "0")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("ctest did not run", run.stderr)

    def children_left(self):
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as file:
                    if os.path.join(self.tree, "scripts", "stress").encode() in file.read():
                        return True
            except OSError:
                pass
        return False


if __name__ == "__main__":
    unittest.main()
