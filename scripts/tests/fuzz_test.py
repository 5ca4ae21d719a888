#!/usr/bin/env python3
"""scripts/fuzz: a fixed budget goes to the targets that still find new inputs, every target writes its
files on a tmpfs, and a target that crashes fails the run with its input; seeds are replayed and a long
run's finds merged into a corpus. The targets are played by stubs that print what libFuzzer prints and write
down how they were run."""

import os
import re
import shutil
import stat
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FUZZ = os.path.join(ROOT, "scripts", "fuzz")

# A libFuzzer target: logs its -max_total_time, TMPDIR and TMPDIR's file system, runs its seeds, finds a new
# input early in its run and, when FINDS is set, another late in it, and crashes, leaving an input, when CRASH
# is.
TARGET = """#!/bin/sh
seconds=
for argument; do case $argument in -max_total_time=*) seconds=${argument#*=};; -artifact_prefix=*) prefix=${argument#*=};; esac; done
echo "$(basename "$0") $seconds $(stat -f -c %T "$TMPDIR")" >>"$LOG"
echo "$TMPDIR" >>"$LOG.folders"
echo "#2 INITED cov: 10 ft: 10 corp: 1/1b exec/s: 0 rss: 30Mb"
echo "#3 NEW    cov: 11 ft: 11 corp: 2/2b lim: 4 exec/s: 0 rss: 30Mb"
[ -n "$FINDS" ] && echo "#30 NEW    cov: 12 ft: 12 corp: 3/3b lim: 4 exec/s: 0 rss: 30Mb"
if [ -n "$CRASH" ]; then printf 'boom' >"${prefix}crash-1"; echo "==1==ERROR: AddressSanitizer"; exit 1; fi
echo "#42 DONE   cov: 12 ft: 12 corp: 3/3b lim: 4 exec/s: 42 rss: 30Mb"
echo "stat::number_of_executed_units: 42"
"""

# A libFuzzer target for the seeds: logs its arguments; with -runs=0 runs each seed of its corpus once and
# crashes on one that holds "boom"; with -merge=1 copies into the first folder the inputs of the others it
# lacks (libFuzzer adds only those that reach new code); otherwise a run that finds one new input.
SEEDS_TARGET = """#!/bin/sh
echo "$(basename "$0") $*" >>"$LOG"
mode=run
folders=
for argument; do
  case $argument in -runs=0) mode=replay;; -merge=1) mode=merge;; -*) ;; *) folders="$folders $argument";; esac
done
set -- $folders
case $mode in
  replay) if grep -qs boom "$1"/*; then echo "==1==ERROR: AddressSanitizer"; exit 1; fi ;;
  merge) into=$1; shift; for folder; do cp -n "$folder"/* "$into"/ 2>/dev/null || :; done ;;
  run)
    echo found >"$1/new-input"
    echo "#2 INITED cov: 10 ft: 10 corp: 1/1b exec/s: 0 rss: 30Mb"
    echo "#10 DONE   cov: 12 ft: 12 corp: 3/3b lim: 4 exec/s: 42 rss: 30Mb"
    echo "stat::number_of_executed_units: 10" ;;
esac
"""


class Fuzz(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kerf-fuzz-test-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.log = os.path.join(self.folder, "log")
        self.targets = os.path.join(self.folder, "fuzz-targets.txt")

    def target(self, name, finds=False, crashes=False, runs=4200, seeds=2):
        """A stub target that runs runs inputs a second, seeds of them its seeds, its late find (with finds) at
        five sevenths of them."""
        text = TARGET.replace('[ -n "$FINDS" ]', "true" if finds else "false")
        text = text.replace('[ -n "$CRASH" ]', "true" if crashes else "false")
        text = text.replace("#42 DONE", f"#{runs} DONE").replace("#30 NEW", f"#{runs * 5 // 7} NEW")
        text = text.replace("#2 INITED", f"#{seeds} INITED").replace("#3 NEW", f"#{seeds + 1} NEW")
        return self.stub(name, text)

    def seeds_target(self, name, seeds):
        """A stub target for the seeds whose corpus holds the files seeds names, with their texts; its corpus."""
        corpus = self.stub(name, SEEDS_TARGET)
        for seed, text in seeds.items():
            with open(os.path.join(corpus, seed), "w", encoding="utf-8") as file:
                file.write(text)
        return corpus

    def stub(self, name, text):
        """Lists a target played by the script text; its corpus folder."""
        path = os.path.join(self.folder, name)
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
        corpus = os.path.join(self.folder, name + ".corpus")
        os.makedirs(corpus)
        with open(self.targets, "a", encoding="utf-8") as file:
            file.write(f"{name} {path} {corpus}\n")
        return corpus

    def fuzz(self, *arguments):
        environment = dict(os.environ, KERF_FUZZ_TARGETS=self.targets, LOG=self.log)
        return subprocess.run([FUZZ, *arguments], capture_output=True, text=True, env=environment, timeout=120)

    def runs(self):
        with open(self.log, encoding="utf-8") as file:
            return sorted(tuple(line.split()) for line in file)

    def testTheBudgetLeftAfterASecondEachGoesToTheTargetsThatFoundNewInputs(self):
        self.target("quiet")
        self.target("finds", finds=True)
        self.target("finds-too", finds=True)
        run = self.fuzz("--total", "23")
        self.assertEqual(run.returncode, 0, run.stderr)
        memory = "tmpfs" if os.path.isdir("/dev/shm") else ""
        self.assertEqual(self.runs(), sorted([
            ("quiet", "1", memory), ("finds", "1", memory), ("finds-too", "1", memory),
            ("finds", "10", memory), ("finds-too", "10", memory)]))
        self.assertIn("2 targets still find new inputs; the rest of the budget goes to them:", run.stdout)
        self.assertIn("fuzz:   finds 10 s", run.stdout)

    def testAFinderThatRunsFewerInputsGetsMoreOfTheRest(self):
        # The plug-in state targets run some 40 inputs a second where most run thousands: an even split
        # gave them about 150 inputs in all while they still found new ones.
        self.target("slow", finds=True, runs=42)
        self.target("fast", finds=True, runs=420)
        run = self.fuzz("--total", "25")
        self.assertEqual(run.returncode, 0, run.stderr)
        seconds = sorted((name, int(time)) for name, time, _ in self.runs())
        # Past a second each, the 21 s left go 10 to 1 by late finds per execution, no target taking more
        # than an even split's 10 (a quarter would be less).
        self.assertEqual(seconds, [("fast", 1), ("fast", 2), ("slow", 1), ("slow", 11)])

    def testATargetThatRanTooFewInputsPastItsSeedsCountsAsStillFinding(self):
        # Grown seeds fill most of a plug-in state target's first second: the few inputs after them tell
        # nothing of a target that finds once in some hundred.
        self.target("finds", finds=True)
        self.target("quiet")
        self.target("slow", runs=40, seeds=10)
        run = self.fuzz("--total", "23")
        self.assertEqual(run.returncode, 0, run.stderr)
        seconds = sorted((name, int(time)) for name, time, _ in self.runs())
        # 18 s past a second each: an even split's 9 at most, the rest by late finds per execution.
        self.assertEqual(seconds, [("finds", 1), ("finds", 1), ("quiet", 1), ("slow", 1), ("slow", 10)])
        # The longest runs first, not last as listed, where it would run on after all the others.
        self.assertLess(run.stdout.index("fuzz:   slow 10 s"), run.stdout.index("fuzz:   finds 1 s"))

    def testSecondsPerTargetRunEachOnce(self):
        self.target("a", finds=True)
        self.target("b")
        self.assertEqual(self.fuzz("3").returncode, 0)
        self.assertEqual([(name, seconds) for name, seconds, _ in self.runs()], [("a", "3"), ("b", "3")])

    def testACrashFailsTheRunAndPrintsItsInput(self):
        self.target("fine")
        self.target("crashes", crashes=True)
        run = self.fuzz("--total", "10")
        self.assertEqual(run.returncode, 1)
        self.assertIn("fuzz: crashes FAILED", run.stderr)
        self.assertIn("fuzz: crashes input (base64): Ym9vbQ==", run.stderr)

    def testARunLeavesNoScratchFolderBehind(self):
        # The run's own folder, as its targets were given it: other runs may make theirs meanwhile.
        self.target("a", finds=True)
        self.assertEqual(self.fuzz("--total", "4").returncode, 0)
        with open(self.log + ".folders", encoding="utf-8") as file:
            scratches = {os.path.dirname(line.strip()) for line in file}
        self.assertEqual(len(scratches), 1)
        self.assertFalse(os.path.exists(scratches.pop()))

    def testReplayRunsEverySeedOnceAndNamesTheTargetWhoseSeedBreaksIt(self):
        self.seeds_target("fine", {"a": "ok", "b": "ok"})
        self.seeds_target("breaks", {"a": "boom"})
        run = self.fuzz("--replay")
        self.assertEqual(run.returncode, 1)
        self.assertIn("fuzz: fine: 2 seeds replayed", run.stdout)
        self.assertIn("fuzz: breaks FAILED on its seeds", run.stderr)
        with open(self.log, encoding="utf-8") as file:
            self.assertTrue(all("-runs=0" in line.split() for line in file))
        alone = self.fuzz("--replay", "fine")
        self.assertEqual(alone.returncode, 0, alone.stderr)
        self.assertEqual(self.fuzz("--replay", "missing").returncode, 1)

    def testAddMergesFoundInputsIntoTheCorpusAndSaysHowMany(self):
        corpus = self.seeds_target("grows", {"a": "seed"})
        found = os.path.join(self.folder, "found")
        os.makedirs(found)
        for name in ("a", "new"):
            with open(os.path.join(found, name), "w", encoding="utf-8") as file:
                file.write("found")
        run = self.fuzz("--add", "grows", found)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn(f"fuzz: grows: 1 inputs added to {corpus}", run.stdout)
        self.assertEqual(sorted(os.listdir(corpus)), ["a", "new"])

    def testGrowMergesWhatItsLongRunFoundIntoTheCorpus(self):
        corpus = self.seeds_target("grows", {"a": "seed"})
        run = self.fuzz("--grow", "grows", "7")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("-max_total_time=7", open(self.log, encoding="utf-8").read())
        self.assertEqual(sorted(os.listdir(corpus)), ["a", "new-input"])

    def testTheSeedCommandsOfTheTestingGuideRunAsWritten(self):
        with open(os.path.join(ROOT, "docs", "testing.md"), encoding="utf-8") as file:
            commands = [line.split("#")[0].split() for line in file
                        if re.match(r"^ {4}scripts/fuzz --(replay|grow|add)", line)]
        self.assertEqual(len(commands), 4)
        found = os.path.join(self.folder, "found")
        os.makedirs(found)
        named = {word for command in commands for word in command[2:3]}
        for name in sorted(named):
            self.seeds_target(name, {"a": "seed"})
        for command in commands:
            with self.subTest(" ".join(command)):
                run = self.fuzz(*[found if word == "~/found" else word for word in command[1:]])
                self.assertEqual(run.returncode, 0, run.stderr)

    def testAWrongNumberIsRefused(self):
        self.target("a")
        for arguments in (["x"], ["--total", "-1"], ["--total"]):
            with self.subTest(arguments):
                self.assertNotEqual(self.fuzz(*arguments).returncode, 0)


if __name__ == "__main__":
    unittest.main()
