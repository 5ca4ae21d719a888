#!/usr/bin/env python3
"""scripts/ci-times and the stages of scripts/test: every stage's minutes are printed at the end of a
run, also when a stage fails, and a failed test stage still lets the later stages run."""

import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TIMES = os.path.join(ROOT, "scripts", "ci-times")


def write(path, text, executable=False):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)
    if executable:
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


class Scratch(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kerf-ci-times-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.log = os.path.join(self.folder, "times")

    def times(self, *arguments):
        return subprocess.run([sys.executable, TIMES, *arguments], capture_output=True, text=True)


class Report(Scratch):
    def testPrintsEachStagesMinutesAndTheTotal(self):
        cases = [
            ("two stages", "setup\t100\t106\t0\ntest build\t106\t1306\t0\n",
             "ci-times: minutes per stage\n"
             "  setup         0.1  ok\n"
             "  test build   20.0  ok\n"
             "  total        20.1  ok\n"),
            ("a failure named in the total", "build\t0\t30\t0\ntests\t30\t300\t8\ntsan\t300\t330\t0\n",
             "ci-times: minutes per stage\n"
             "  build    0.5  ok\n"
             "  tests    4.5  FAILED (exit 8)\n"
             "  tsan     0.5  ok\n"
             "  total    5.5  FAILED at tests\n"),
            ("lines of another kind left out", "garbage\nsetup\tx\t1\t0\nlayers\t0\t60\t0\n",
             "ci-times: minutes per stage\n"
             "  layers    1.0  ok\n"
             "  total     1.0  ok\n"),
            ("nothing ran", "", "ci-times: no stage ran\n"),
        ]
        for name, log, expected in cases:
            with self.subTest(name):
                write(self.log, log)
                run = self.times("report", self.log)
                self.assertEqual((run.returncode, run.stdout), (0, expected))

    def testAMissingLogIsNoStage(self):
        self.assertEqual(self.times("report", self.log).stdout, "ci-times: no stage ran\n")


class Run(Scratch):
    def testRecordsEachStageAndPassesItsExitStatusOn(self):
        self.assertEqual(self.times("run", self.log, "first", "true").returncode, 0)
        self.assertEqual(self.times("run", self.log, "second", "sh", "-c", "exit 3").returncode, 3)
        self.assertEqual(self.times("run", self.log, "third", "/no/such/program").returncode, 127)
        report = self.times("report", self.log).stdout.splitlines()
        self.assertEqual([line.split()[0] for line in report[1:]], ["first", "second", "third", "total"])
        self.assertTrue(report[2].endswith("FAILED (exit 3)"), report[2])
        self.assertTrue(report[3].endswith("FAILED (exit 127)"), report[3])
        self.assertTrue(report[4].endswith("FAILED at second"), report[4])


STAGES = ["setup", "layers", "test build", "fuzzing", "tests", "tsan build", "tsan tests", "home check"]


class TestScript(Scratch):
    """scripts/test in a copy of the scripts, with cmake and ctest played by stubs."""

    def setUp(self):
        super().setUp()
        self.tree = os.path.join(self.folder, "tree")
        for name in ("test", "ci-times", "check-home"):
            write(os.path.join(self.tree, "scripts", name), open(os.path.join(ROOT, "scripts", name)).read(), True)
        self.bin = os.path.join(self.folder, "bin")
        write(os.path.join(self.bin, "cmake"), "#!/bin/sh\nexit 0\n", True)

    def run_test(self, setup=0, fuzz=0, ctest=0, written=""):
        """Runs scripts/test; its ctest stub writes the file written (a path below $HOME) when given."""
        write(os.path.join(self.tree, "scripts", "setup"), f"#!/bin/sh\nexit {setup}\n", True)
        for check in ("check-layers", "check-sanitizer-use"):
            write(os.path.join(self.tree, "scripts", check), "#!/bin/sh\nexit 0\n", True)
        write(os.path.join(self.tree, "scripts", "fuzz"), f"#!/bin/sh\nexit {fuzz}\n", True)
        write(os.path.join(self.bin, "ctest"),
              f"#!/bin/sh\necho \"${{DISPLAY-none}}\" >>{self.folder}/displays\n"
              f"echo \"$HOME\" >>{self.folder}/homes\n"
              + (f"mkdir -p \"$(dirname \"$HOME/{written}\")\" && touch \"$HOME/{written}\"\n" if written else "")
              + f"exit {ctest}\n", True)
        environment = dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"], DISPLAY=":none")
        run = subprocess.run(["bash", os.path.join(self.tree, "scripts", "test")], capture_output=True, text=True,
                             env=environment)
        table = run.stdout[run.stdout.index("ci-times: minutes per stage"):].splitlines()[1:]
        rows = [re.match(r"^  (.+?) +[0-9]+\.[0-9]  (.*)$", line) for line in table]
        return run.returncode, {row.group(1): row.group(2) for row in rows}

    def testTimesEveryStage(self):
        status, stages = self.run_test()
        self.assertEqual(status, 0)
        self.assertEqual(list(stages), STAGES + ["total"])
        self.assertEqual(set(stages.values()), {"ok"})

    def testFailedTestsLetTheLaterStagesRunAndFailTheRun(self):
        status, stages = self.run_test(fuzz=1, ctest=8)
        self.assertEqual(status, 1)
        self.assertEqual(list(stages), STAGES + ["total"])
        self.assertEqual(stages["tests"], "FAILED (exit 8)")
        self.assertEqual(stages["fuzzing"], "FAILED (exit 1)")
        self.assertEqual(stages["tsan tests"], "FAILED (exit 8)")
        self.assertEqual(stages["total"], "FAILED at fuzzing")

    def testNoTestSeesTheDisplayOfTheMachine(self):
        self.run_test()
        with open(os.path.join(self.folder, "displays"), encoding="utf-8") as file:
            self.assertEqual(file.read(), "none\nnone\n")

    def testTheTestsRunInAHomeOfTheirOwnThatTheLastStageChecks(self):
        status, stages = self.run_test(written=".local/share/Orvane/Kerf/prefs")
        self.assertEqual(status, 1)
        self.assertEqual(stages["tests"], "ok")
        self.assertEqual(stages["home check"], "FAILED (exit 1)")
        with open(os.path.join(self.folder, "homes"), encoding="utf-8") as file:
            homes = file.read().split()
        self.assertEqual(len(set(homes)), 1)
        self.assertNotEqual(homes[0], os.environ.get("HOME"))
        self.assertFalse(os.path.exists(homes[0]))
        clean, stages = self.run_test()
        self.assertEqual((clean, stages["home check"]), (0, "ok"))

    def testAFailedSetupStopsTheRunAndIsReported(self):
        status, stages = self.run_test(setup=4)
        self.assertNotEqual(status, 0)
        self.assertEqual(list(stages), ["setup", "total"])
        self.assertEqual(stages["setup"], "FAILED (exit 4)")


if __name__ == "__main__":
    unittest.main()
