#!/usr/bin/python3
"""A user's script that fails, inside the application, as a user meets it: an endless loop in the global code, in
OnInitalise, in OnUpdate, in a processor's block or in a view's creation is stopped after its budget, one line on
the terminal names its file and line, Kerf's own sound comes back within a second (measured in KERF_AUDIO_CAPTURE
against the slice's level without the script), the window stays live and SIGINT ends the application at once, also
while a loop runs; a processor's stack overflow is bypassed and said the same way. OnTeardown runs at a quit by
SIGINT and by Ctrl+Q, so that the gate, quit while shut, leaves the user's level to a start without it; the program
runs once at a first start, the program KERF_SCRIPT names wins over the one the session remembers, and every path a
script names (a processor, a view, a file) leads inside its folder however it is written. The build passes
application_test.py's variables.

    script_failure_test.py Loops.testEachEndlessLoopIsStoppedAndKerfsOwnSoundComesBack
"""

import os
import re
import signal
import subprocess
import threading
import time
import unittest

import mido
import numpy

import application_test as application
import editor_test
import script_test

RATE = application.RATE
EXAMPLES = script_test.EXAMPLES
# The budgets docs/scripting.md states, in seconds.
FIRST_RUN_BUDGET, CALL_BUDGET = 2.0, 0.25
# The stop's line: the script's file, its line (and column), the milliseconds it ran.
STOPPED = r"kerf: \S*/{file}:\d+(?::\d+)?: runtime: stopped after (\d+) ms"
# The quit of an application that has just played, sanitizers included: "at once".
QUIT_SECONDS = 5.0

# A processor that reads the state and leaves the events alone; its Block is the one given.
PREPARE = ("Kerf::Bundle gState;\n"
           "Int32 gOn = 1;\n"
           "void Prepare(Nodal::Access a, Nodal::ProcessData d, Object state) { gState = cast@Kerf::Bundle(state); }\n")
QUIET_BLOCK = "void Block(Nodal::Access a, Int32 frames) {}\n"
LOOP = "  while (gOn > 0) { gOn = 1; }\n"
SET_PROCESSOR = '  SetProcessor(self, "processor.txt", "Prepare", "Block");\n'
UPDATE = "Object OnUpdate() {\n  Kerf::Bundle none;\n  return none;\n}\n"


class Terminal:
    """What a process writes to its standard output (and error, joined), read as it comes."""

    def __init__(self, process):
        self.lines = []
        self.changed = threading.Condition()
        self.thread = threading.Thread(target=self.read, args=(process,), daemon=True)
        self.thread.start()

    def read(self, process):
        with process.stdout:
            for line in process.stdout:
                with self.changed:
                    self.lines.append(line.rstrip("\n"))
                    self.changed.notify_all()

    def wait_for(self, pattern, timeout=60):
        """The match of the first line that matches pattern, once one has come; None after timeout seconds."""
        expression = re.compile(pattern)
        deadline = time.monotonic() + timeout
        with self.changed:
            while True:
                for line in self.lines:
                    found = expression.fullmatch(line)
                    if found:
                        return found
                left = deadline - time.monotonic()
                if left <= 0 or not self.thread.is_alive() and not self.lines:
                    return None
                self.changed.wait(min(left, 0.5))

    def count(self, pattern):
        expression = re.compile(pattern)
        with self.changed:
            return sum(1 for line in self.lines if expression.fullmatch(line))

    def text(self):
        with self.changed:
            return "\n".join(self.lines)


class Failure(script_test.ScriptRun):
    """The sine slice of ScriptRun played by notes every half second, and scripts written into folders."""

    def write(self, folder, files):
        """files ({name: text}) in the test's folder named folder; the path of its program.txt."""
        root = os.path.join(self.folder, folder)
        os.makedirs(root, exist_ok=True)
        for name, text in files.items():
            with open(os.path.join(root, name), "w") as file:
                file.write(text)
        return os.path.join(root, "program.txt")

    def pulses(self, seconds=40):
        """A MIDI file of the slice's key, 0.4 s on, every 0.5 s from 0.1 s on, for seconds."""
        midi = mido.MidiFile(type=0, ticks_per_beat=960)
        track = mido.MidiTrack()
        midi.tracks.append(track)
        gap = 0.1
        for _ in range(int(seconds * 2)):
            track.append(mido.Message("note_on", note=self.key, velocity=100, time=round(gap * 1920)))
            track.append(mido.Message("note_off", note=self.key, velocity=0, time=round(0.4 * 1920)))
            gap = 0.1
        path = os.path.join(self.folder, "pulses.mid")
        midi.save(path)
        return path

    def launch(self, program=None, midi=None, capture=None):
        """The application with program as KERF_SCRIPT (none without), playing midi into capture; its terminal."""
        env = dict(self.env)
        env.pop("KERF_SCRIPT", None)
        if program:
            env["KERF_SCRIPT"] = program
        if midi:
            env["KERF_MIDI_FILE"] = midi
        if capture:
            env["KERF_AUDIO_CAPTURE"] = capture
        process = self.start(env)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process, Terminal(process)

    def quit(self, process, how=signal.SIGINT):
        """Ends the application with how and waits for it: at once, and orderly."""
        process.send_signal(how)
        self.assertEqual(process.wait(timeout=QUIT_SECONDS), 0, "the application ends at once")

    def level_after(self, process, capture, seconds=1.0):
        """The slice's level in dB over the next seconds of the capture from now."""
        start = script_test.frames(capture)
        self.wait_for_capture(process, capture, start + int(seconds * RATE))
        with open(capture, "rb") as file:
            file.seek(44 + start * 8)
            heard = numpy.frombuffer(file.read(int(seconds * RATE) * 8), dtype="<f4").reshape(-1, 2)
        channel = heard[:, 0].astype(numpy.float64)
        count = len(channel) // script_test.WINDOW
        rms = numpy.sqrt(numpy.mean(channel[:count * script_test.WINDOW].reshape(count, -1) ** 2, axis=1))
        return script_test.level_db(rms)

    def quit_by_keys(self, process):
        """Ctrl+Q in the editor's window, which must answer it."""
        editor = self.window(process, "Kerf", None, 8)
        editor_test.xdotool("windowfocus", "--sync", editor)
        editor_test.xdotool("key", "--clearmodifiers", "ctrl+q")
        self.assertEqual(process.wait(timeout=30), 0)

    def plain_level(self):
        """The slice's level without a script."""
        capture = os.path.join(self.folder, "plain.wav")
        process, _ = self.launch(midi=self.pulses(), capture=capture)
        self.wait_for_capture(process, capture, RATE // 2)
        level = self.level_after(process, capture)
        self.quit(process)
        os.remove(capture)
        return level


class Loops(Failure):
    def cases(self):
        """(what, its files, the budget in seconds, the file the stop names)."""
        return [
            ("the global code", {"program.txt": "Int32 gOn = 1;\nvoid Spin() {\n" + LOOP + "}\nSpin();\n"
                                 "void OnInitalise() {\n}\n"}, FIRST_RUN_BUDGET, "program.txt"),
            ("OnInitalise", {"program.txt": "Int32 gOn = 1;\nvoid OnInitalise() {\n" + LOOP + "}\n"}, CALL_BUDGET,
             "program.txt"),
            ("OnUpdate", {"program.txt": "Int32 gOn = 1;\nvoid OnInitalise() {\n" + SET_PROCESSOR + "}\n"
                          "Object OnUpdate() {\n" + LOOP + "  Kerf::Bundle none;\n  return none;\n}\n",
                          "processor.txt": PREPARE + QUIET_BLOCK}, CALL_BUDGET, "program.txt"),
            # Half a block of 512 frames at 44.1 kHz.
            ("a processor's block", {"program.txt": "void OnInitalise() {\n" + SET_PROCESSOR + "}\n" + UPDATE,
                                     "processor.txt": PREPARE + "void Block(Nodal::Access a, Int32 frames) {\n" + LOOP
                                                      + "}\n"}, 0.005, "processor.txt"),
        ]

    def assertStoppedAndKerfSounds(self, process, terminal, capture, budget, file, plain):
        found = terminal.wait_for(STOPPED.format(file=re.escape(file)), timeout=60)
        self.assertIsNotNone(found, terminal.text())
        self.assertGreaterEqual(int(found.group(1)), int(budget * 1000), found.group(0))
        self.assertEqual(terminal.count(r"kerf: .*runtime.*"), 1, terminal.text())
        self.assertLess(abs(self.level_after(process, capture) - plain), 1.0, "Kerf's own sound within a second")

    def testEachEndlessLoopIsStoppedAndKerfsOwnSoundComesBack(self):
        plain = self.plain_level()
        capture = os.path.join(self.folder, "capture.wav")
        for i, (what, files, budget, file) in enumerate(self.cases()):
            with self.subTest(what):
                if os.path.exists(capture):
                    os.remove(capture)
                process, terminal = self.launch(self.write(f"loop{i}", files), self.pulses(), capture)
                self.assertStoppedAndKerfSounds(process, terminal, capture, budget, file, plain)
                self.quit(process)

    def testAnOnInitaliseDoublingAStringIsStoppedByItsBudgetAndKerfsOwnSoundComesBack(self):
        # The built-in's work grew between the interpreter's budget checks: Kerf's sound was held 2.2-2.7 s
        # before "out of memory" ended the handler.
        plain = self.plain_level()
        capture = os.path.join(self.folder, "capture.wav")
        program = self.write("doubling", {"program.txt": 'String s = "ab";\nvoid OnInitalise() {\n'
                                                         "  while (true) { s = Join(s, s); }\n}\n"})
        process, terminal = self.launch(program, self.pulses(), capture)
        found = terminal.wait_for(STOPPED.format(file="program.txt"), timeout=60)
        self.assertIsNotNone(found, terminal.text())
        # Within its budget and a margin, the margin wide for a loaded machine's wall clock.
        self.assertLess(int(found.group(1)), int(CALL_BUDGET * 1000) + 750, found.group(0))
        self.assertNotIn("out of memory", terminal.text())
        self.assertLess(abs(self.level_after(process, capture) - plain), 1.0, "Kerf's own sound within a second")
        self.quit(process)

    def testUnderAnXServerTheWindowStaysLiveAndAViewsEndlessCreationIsStoppedToo(self):
        editor_test.use_private_display(self)
        plain = self.plain_level()
        capture = os.path.join(self.folder, "capture.wav")
        view = {"program.txt": 'void OnInitalise() {\n  SetView(self, \'Spin\', "Spin", "view.txt");\n}\n',
                "view.txt": "Int32 gOn = 1;\nGLX::Object OnCreateView() {\n" + LOOP +
                            "  return GLX::CreateLayout(\"layout.txt\");\n}\n",
                "layout.txt": "#propertysheet\nflow: y;\n"}
        cases = self.cases() + [("a view's creation", view, CALL_BUDGET, "view.txt")]
        for i, (what, files, budget, file) in enumerate(cases):
            with self.subTest(what):
                if os.path.exists(capture):
                    os.remove(capture)
                process, terminal = self.launch(self.write(f"shown{i}", files), self.pulses(), capture)
                self.assertStoppedAndKerfSounds(process, terminal, capture, budget, file, plain)
                # The editor's window shows and answers: Ctrl+Q in it ends the application.
                self.quit_by_keys(process)

    def interrupt_spinning(self):
        """SIGINT to the application while its global code loops; the stop's match and the seconds the quit took."""
        # The loop holds the main thread, and with it the terminal's report: a file says it has begun.
        program = self.write("spin", {"program.txt": 'File::Save("spinning.txt", File::EncodeUTF8("yes"));\n'
                                                     + self.cases()[0][1]["program.txt"]})
        spinning = os.path.join(os.path.dirname(program), "spinning.txt")
        if os.path.exists(spinning):
            os.remove(spinning)
        process, terminal = self.launch(program, self.pulses(), os.path.join(self.folder, "capture.wav"))
        deadline = time.monotonic() + 60
        while not os.path.exists(spinning):
            self.assertLess(time.monotonic(), deadline, "the program never began")
            self.assertIsNone(process.poll(), "the application ended by itself")
            time.sleep(0.01)
        start = time.monotonic()
        self.quit(process)
        return terminal.wait_for(STOPPED.format(file="program.txt"), timeout=10), time.monotonic() - start

    def testSigintEndsTheApplicationAtOnceWhileAMainThreadLoopRuns(self):
        found, _ = self.interrupt_spinning()
        self.assertIsNotNone(found)
        # The loop had begun when the file was there: stopped by the quit, long before its budget.
        self.assertLess(int(found.group(1)), int(FIRST_RUN_BUDGET * 1000) // 2, found.group(0))

    def testUnderAnXServerSigintInTheGlobalCodesLoopEndsTheApplicationBeforeItsWindowCouldShow(self):
        # The loop stopped at once, and then the start went on to open the editor's window before the main loop
        # took the quit: 0.5-0.8 s.
        editor_test.use_private_display(self)
        start = time.monotonic()
        process, _ = self.launch()
        while subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Kerf$"],
                             capture_output=True).returncode != 0:
            self.assertLess(time.monotonic() - start, 60, "the window never showed")
            time.sleep(0.01)
        shown = time.monotonic() - start
        self.quit(process)
        found, quit = self.interrupt_spinning()
        self.assertIsNotNone(found)
        self.assertLess(quit, shown / 2, f"the quit took {quit:.3f} s; this build shows its window in {shown:.3f} s")


class Processor(Failure):
    def testAStackOverflowInABlockIsBypassedAndSaidOnce(self):
        plain = self.plain_level()
        capture = os.path.join(self.folder, "capture.wav")
        program = self.write("deep", {
            "program.txt": "void OnInitalise() {\n" + SET_PROCESSOR + "}\n" + UPDATE,
            "processor.txt": PREPARE + "Int32 Deep(Int32 n) { return Deep(n + 1); }\n"
                                       "void Block(Nodal::Access a, Int32 frames) { Deep(0); }\n"})
        process, terminal = self.launch(program, self.pulses(), capture)
        found = terminal.wait_for(r"kerf: \S*/processor.txt:\d+(?::\d+)?: runtime: stack overflow")
        self.assertIsNotNone(found, terminal.text())
        self.assertLess(abs(self.level_after(process, capture) - plain), 1.0, "Kerf's own sound")
        self.quit(process)
        self.assertEqual(terminal.count(r"kerf: .*runtime.*"), 1, terminal.text())


class Teardown(Failure):
    def testAGateQuitWhileShutLeavesTheUsersLevelToAStartWithoutIt(self):
        plain = self.plain_level()
        gate = self.example("gate", os.path.join(EXAMPLES, "gate"))
        capture = os.path.join(self.folder, "capture.wav")
        process, _ = self.launch(gate, self.pulses(), capture)
        self.wait_for_capture(process, capture, RATE)
        # SIGINT as soon as the last 30 ms of a note are silent: the gate is shut for 250 ms.
        deadline = time.monotonic() + 30
        while True:
            self.assertLess(time.monotonic(), deadline, "the gate never shut")
            end = script_test.frames(capture)
            with open(capture, "rb") as file:
                file.seek(44 + max(0, end - int(0.03 * RATE)) * 8)
                tail = numpy.frombuffer(file.read(int(0.03 * RATE) * 8), dtype="<f4")
            position = (end / RATE - 0.1) % 0.5
            if len(tail) and numpy.abs(tail).max() < 1e-3 and 0.05 < position < 0.35:
                break
            time.sleep(0.005)
        self.quit(process)
        os.remove(capture)
        process, _ = self.launch(None, self.pulses(), capture)
        self.wait_for_capture(process, capture, RATE // 2)
        level = self.level_after(process, capture)
        self.quit(process)
        self.assertLess(abs(level - plain), 1.0, "the user's level, not the gate's silence")

    def testAFileWrittenInOnTeardownIsThereAfterSigintAndAfterCtrlQ(self):
        program = self.write("writes", {
            "program.txt": "void OnInitalise() {\n}\n"
                           "void OnTeardown() {\n  File::Save(\"teardown.txt\", File::EncodeUTF8(\"down\"));\n}\n"})
        written = os.path.join(os.path.dirname(program), "teardown.txt")
        capture = os.path.join(self.folder, "capture.wav")
        process, _ = self.launch(program, None, capture)
        self.wait_for_capture(process, capture, RATE // 10)
        self.quit(process)
        with open(written) as file:
            self.assertEqual(file.read(), "down", "after SIGINT")
        os.remove(written)

        editor_test.use_private_display(self)
        process, _ = self.launch(program, None, capture)
        self.quit_by_keys(process)
        with open(written) as file:
            self.assertEqual(file.read(), "down", "after Ctrl+Q")


class Starts(Failure):
    def testAFirstStartRunsTheProgramOnceAndItsPrintedLinesReachTheTerminal(self):
        # The session tool's session holds no script: the first start used to run the program twice.
        program = self.write("once", {"program.txt": 'Print("global");\nvoid OnInitalise() {\n  Print("init");\n}\n'})
        capture = os.path.join(self.folder, "capture.wav")
        process, terminal = self.launch(program, None, capture)
        self.assertIsNotNone(terminal.wait_for(r"kerf: program.txt: init"), terminal.text())
        self.wait_for_capture(process, capture, RATE // 2)
        self.quit(process)
        self.assertEqual(terminal.count(r"kerf: program.txt: global"), 1, terminal.text())
        self.assertEqual(terminal.count(r"kerf: program.txt: init"), 1, terminal.text())

    def testTheProgramKerfScriptNamesWinsOverTheRememberedOneAndSaysSoOnce(self):
        first = self.write("first", {"program.txt": 'void OnInitalise() {\n  Print("first");\n}\n'})
        second = self.write("second", {"program.txt": 'void OnInitalise() {\n  Print("second");\n}\n'})
        capture = os.path.join(self.folder, "capture.wav")
        said = r"kerf: the named program runs in place of the session's: .*"
        for program, printed, overridden in ((first, "first", 0), (second, "second", 1), (second, "second", 0)):
            with self.subTest(printed=printed, overridden=overridden):
                if os.path.exists(capture):
                    os.remove(capture)
                process, terminal = self.launch(program, None, capture)
                self.assertIsNotNone(terminal.wait_for(f"kerf: program.txt: {printed}"), terminal.text())
                self.wait_for_capture(process, capture, RATE // 2)
                self.quit(process)
                self.assertEqual(terminal.count(said), overridden, terminal.text())
                self.assertEqual(terminal.count(r"kerf: program.txt: first|kerf: program.txt: second"), 1)


class Paths(Failure):
    def testEveryPathAScriptNamesLeadsInsideItsFolderHoweverItIsWritten(self):
        editor_test.use_private_display(self)
        outside = os.path.join(self.folder, "outside")
        os.makedirs(outside)
        for name, text in (("processor.txt", PREPARE + QUIET_BLOCK), ("data.bin", "outside"),
                           ("view.txt", VIEW), ("layout.txt", LAYOUT)):
            with open(os.path.join(outside, name), "w") as file:
                file.write(text)
        capture = os.path.join(self.folder, "capture.wav")
        # (what, the path as the program names it, relative to its folder; whether it is reached)
        cases = [("beside", "{name}", True), ("dot-dot that stays inside", "sub/../{name}", True),
                 ("absolute, inside", "{folder}/{name}", True), ("a link inside", "in-{name}", True),
                 ("dot-dot out", "../outside/{name}", False), ("absolute, outside", outside + "/{name}", False),
                 ("a link out", "out-{name}", False)]
        for i, (what, pattern, reached) in enumerate(cases):
            with self.subTest(what):
                folder = os.path.join(self.folder, f"paths{i}")
                os.makedirs(os.path.join(folder, "sub"))
                names = {kind: pattern.format(name=name, folder=folder) for kind, name in
                         (("processor", "processor.txt"), ("view", "view.txt"), ("file", "data.bin"))}
                program = self.write(f"paths{i}", {
                    "program.txt": "void OnInitalise() {\n"
                                   f'  SetProcessor(self, "{names["processor"]}", "Prepare", "Block");\n'
                                   f'  SetView(self, \'Path\', "Path", "{names["view"]}");\n'
                                   f'  Print(File::DecodeUTF8(File::Open("{names["file"]}")));\n'
                                   "}\n" + UPDATE,
                    "processor.txt": PREPARE + QUIET_BLOCK, "data.bin": "inside", "view.txt": VIEW,
                    "layout.txt": LAYOUT})
                for name in ("processor.txt", "view.txt", "data.bin", "layout.txt"):
                    os.symlink(os.path.join(folder, name), os.path.join(folder, "in-" + name))
                    os.symlink(os.path.join(outside, name), os.path.join(folder, "out-" + name))
                if os.path.exists(capture):
                    os.remove(capture)
                process, terminal = self.launch(program, None, capture)
                printed = terminal.wait_for(r"kerf: program.txt: (inside|outside|)")
                self.assertIsNotNone(printed, terminal.text())
                self.assertEqual(printed.group(1), "inside" if reached else "", "the file")
                refused = r"kerf: program.txt: path outside the script's folder: (.*)"
                if reached:
                    self.window(process, "Path", None, 0)
                else:
                    # The view is refused as the window makes it, which a loaded machine opens late.
                    for name in names.values():
                        said = re.escape(f"kerf: program.txt: path outside the script's folder: {name}")
                        self.assertIsNotNone(terminal.wait_for(said), terminal.text())
                self.wait_for_capture(process, capture, RATE // 2)
                self.quit(process)
                given = sorted(re.fullmatch(refused, line).group(1) for line in terminal.lines
                               if re.fullmatch(refused, line))
                self.assertEqual(given, [] if reached else sorted(names.values()), terminal.text())


# A view of a 64 by 64 panel, and its layout.
VIEW = 'GLX::Object OnCreateView() {\n  return GLX::CreateLayout("layout.txt");\n}\n'
LAYOUT = "#propertysheet\nflow: y;\n@Style port: { size: 64, 64; bg-colour: 24, 24, 24; };\n@ViewPort box: { style: port; };\n"


if __name__ == "__main__":
    unittest.main()
