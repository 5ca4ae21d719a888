#!/usr/bin/python3
"""Every script of docs/scripting.md builds: each fenced block whose info string is "kerf <file>" is written to
that file, a block for program.txt beginning a new folder, and the application runs each folder's program on a
sliced loop (under an X server of the test's own when the folder has a view, until the view's window shows),
each with settings of its own; the terminal names no file of the folder, which it would with a compile or bind error,
and a script that prints (an OnUpdate, a view's clock invoking its program) shows a printed line.
The guide's try without the window runs as written, in a checkout whose build folder holds what scripts/run builds
(this build's application and session tool), and plays the gate into the capture. The figures the guide gives are
measured in the application: a level's smoothing, the pan law, the clock events' tempo, when OnUpdate comes and
the order of the parameter sets. The build passes application_test.py's variables and KERF_SOURCE_FOLDER (the
checkout).

    guide_test.py Guide.testEveryScriptOfTheGuideBuilds
"""

import os
import re
import shutil
import signal
import subprocess
import time
import unittest

import mido
import numpy
import soundfile

import application_test as application
import editor_test
import script_failure_test
import script_test

RATE = application.RATE
GUIDE = os.path.join(os.environ.get("KERF_SOURCE_FOLDER", ""), "docs", "scripting.md")
FENCE = re.compile(r"^```kerf (\S+)\n(.*?)^```$", re.MULTILINE | re.DOTALL)
TITLE = re.compile(r"SetView\(self, '[^']*', \"([^\"]*)\"")


def folders(text):
    """The guide's scripts as a list of {file name: text}, a new one at each program."""
    found = []
    for name, body in FENCE.findall(text):
        if name == "program.txt" or not found:
            found.append({})
        found[-1][name] = body
    return found


class Guide(application.ProcessTest):
    def testEveryScriptOfTheGuideBuilds(self):
        with open(GUIDE) as file:
            scripts = folders(file.read())
        self.assertGreaterEqual(len(scripts), 5, "the guide's examples")
        self.assertTrue(any("processor.txt" in files for files in scripts), "a processor among them")
        self.assertTrue(any("view.txt" in files for files in scripts), "a view among them")
        for number, files in enumerate(scripts):
            with self.subTest(script=number, files=sorted(files)):
                self.run_script(os.path.join(self.folder, f"script-{number}"), files)

    def run_script(self, folder, files):
        os.mkdir(folder)
        for name, text in files.items():
            with open(os.path.join(folder, name), "w") as file:
                file.write(text)
        capture = os.path.join(folder, "capture.wav")
        # Settings of the script's own: a session stored by the script before would name a program of another
        # folder, which a start does not run.
        env = dict(self.env, XDG_DATA_HOME=os.path.join(folder, "data"))
        self.tool("slice", os.path.join(self.folder, "loop.wav"), env=env)
        env.update(KERF_SCRIPT=os.path.join(folder, "program.txt"), KERF_AUDIO_CAPTURE=capture)
        title = TITLE.search(files["program.txt"])
        if title:
            if "DISPLAY" not in self.env or not hasattr(self, "display"):
                editor_test.use_private_display(self)
                self.display = True
            env["DISPLAY"] = self.env["DISPLAY"]
        else:
            env.pop("DISPLAY", None)
        process = self.start(env)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        terminal = script_failure_test.Terminal(process)
        self.wait_for_capture(process, capture, application.RATE // 2)
        if title:
            self.wait_for_window(process, title.group(1))
        # A script that prints says so on the terminal: the guide's OnUpdate without a processor printed nothing.
        if any("Print(" in text for text in files.values()):
            self.assertIsNotNone(terminal.wait_for(r"kerf: program\.txt: .*"), "the script printed nothing")
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=60), 0, terminal.text())
        terminal.thread.join(timeout=60)
        said = [line for line in terminal.lines if folder in line]
        self.assertEqual(said, [], "the terminal names a file of the script: it does not build")

    def wait_for_window(self, process, title):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            self.assertIsNone(process.poll(), "the application ended by itself")
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                   capture_output=True, text=True)
            if found.returncode == 0 and found.stdout.split():
                return
            time.sleep(0.1)
        self.fail(f"the view's window {title} never showed")


def try_commands(text):
    """The commands of the guide's try without the window: the indented lines of its section."""
    section = text[text.index("## Trying a script without the window"):]
    section = section[:section.index("\n## ", 1)]
    return [line[4:] for line in section.splitlines() if line.startswith("    ")]


class TryWithoutTheWindow(application.ProcessTest):
    def setUp(self):
        super().setUp()
        # A stand-in checkout: the run script itself, a setup and a cmake that do nothing, and in the release build
        # folder this build's application and session tool, where scripts/run builds them.
        self.checkout = os.path.join(self.folder, "checkout")
        tools = os.path.join(self.folder, "tools")
        product = os.path.join(self.checkout, "build", "release", "product")
        os.makedirs(os.path.join(self.checkout, "scripts"))
        os.makedirs(os.path.join(product, "app"))
        os.mkdir(tools)
        shutil.copy(application.RUN_SCRIPT, os.path.join(self.checkout, "scripts", "run"))
        for path in (os.path.join(self.checkout, "scripts", "setup"), os.path.join(tools, "cmake")):
            with open(path, "w") as file:
                file.write("#!/bin/sh\n")
            os.chmod(path, 0o755)
        os.symlink(application.APPLICATION, os.path.join(product, "kerf"))
        os.symlink(application.TOOL, os.path.join(product, "app", "kerf_session_tool"))
        self.env = dict(self.env, PATH=tools + os.pathsep + self.env["PATH"])
        self.env.pop("DISPLAY", None)

    def start_command(self, command):
        """command in the checkout as bash runs it (the program in place of the shell), in a process group of its
        own, its output a pipe."""
        return subprocess.Popen(["bash", "-c", command], cwd=self.checkout, env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, start_new_session=True)

    def interrupt(self, process):
        """Ctrl+C: the whole group is interrupted; what it said."""
        os.killpg(process.pid, signal.SIGINT)
        output, _ = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 0, output)
        return output

    def testTheGuidesCommandsPlayTheGateWithWhatTheRunScriptBuilds(self):
        with open(GUIDE) as file:
            commands = try_commands(file.read())
        self.assertEqual(len(commands), 4, commands)
        # The user's files: a steady sine as the loop (one slice), its key held for 2 s, a copy of the gate.
        subprocess.run(["sox", "-n", "-r", str(application.RATE), "-c", "1", "-b", "16",
                        os.path.join(self.checkout, "loop.wav"), "synth", "2", "sine", "440", "vol", "0.5"],
                       check=True, timeout=60)
        midi = mido.MidiFile(type=0, ticks_per_beat=960)
        track = mido.MidiTrack()
        midi.tracks.append(track)
        track.append(mido.Message("note_on", note=36, velocity=100, time=round(script_test.NOTE_START * 1920)))
        track.append(mido.Message("note_off", note=36, velocity=0, time=round(script_test.NOTE_LENGTH * 1920)))
        midi.save(os.path.join(self.checkout, "notes.mid"))
        shutil.copytree(os.path.join(script_test.EXAMPLES, "gate"), os.path.join(self.checkout, "gate"))

        first = self.start_command(commands[0])
        # It runs once it says there is no window to open; the build before it is the stand-in's. Ended this
        # early it may not have its signal handlers yet, so how it ends is not asked.
        for line in first.stdout:
            if "no window can open" in line:
                break
        else:
            self.fail("the application did not start")
        os.killpg(first.pid, signal.SIGINT)
        first.communicate(timeout=60)
        sliced = subprocess.run(["bash", "-c", commands[1]], cwd=self.checkout, env=self.env, capture_output=True,
                                text=True, timeout=120)
        self.assertEqual(sliced.returncode, 0, sliced.stdout + sliced.stderr)
        self.assertEqual(len(application.session(sliced.stdout).slices), 1, sliced.stdout)
        tempo = subprocess.run(["bash", "-c", commands[2]], cwd=self.checkout, env=self.env, capture_output=True,
                               text=True, timeout=120)
        self.assertEqual(tempo.returncode, 0, tempo.stdout + tempo.stderr)
        self.assertIn("tempo 150\n", tempo.stdout)

        capture = os.path.join(self.checkout, "out.wav")
        played = self.start_command(commands[3])
        self.wait_for_capture(played, capture, int(script_test.CAPTURED * application.RATE))
        said = self.interrupt(played)
        self.assertNotIn("gate", said, "the terminal names the script: it does not build")
        audio, _ = soundfile.read(capture, dtype="float64")
        rms = script_test.envelope(audio[:, 0])
        shut = script_test.runs_below(rms, script_test.level_db(rms) - 30)
        self.assertGreaterEqual(len(shut), 3, "the gate shuts the held note every half second")


# The logs the measuring scripts write: the program is handed the file's path in place of LOG.
COUNTING_PROGRAM = """
Kerf::Bundle gLast;
Array@String gLines;
void Say(String what, Float32 value) {
  gLines.Push(what);
  gLines.Push(ToString(ToInt32(value)));
  File::Save("LOG", File::EncodeUTF8(Merge(gLines, " ")));
}
void OnInitalise() {
  SetProcessor(self, "processor.txt", "Prepare", "Block");
}
// Number 0: the blocks the processor ran; 1: the last clock event's tempo in tenths of a beat a minute.
Object OnUpdate() {
  Say("update", gLast.GetNumber(0));
  Kerf::Bundle state;
  state.AddNumber(gLast.GetNumber(0));
  state.AddNumber(0f);
  foreach (s : Nodal::QueryComponents@Nodal::ParameterSet(module)) {
    Int32 i = 0;
    while (i < s.GetSize()) {
      Nodal::Parameter p(s, i);
      if (p.properties.GetLabel() == "Gain") state.Add(p);
      if (p.properties.GetLabel() == "Pan") state.Add(p);
      i = i + 1;
    }
  }
  gLast = state;
  return state;
}
Int32 OnStore(Array@UInt8 bytes) {
  Say("store", gLast.GetNumber(0));
  Say("tempo", gLast.GetNumber(1));
  return 1;
}
"""

# At block CUT (0: never) every gain to 0; with PAN 1 every pan hard left from the first block.
MEASURING_PROCESSOR = """
Kerf::Bundle gState;
Nodal::EventStream gIn = null;
Int32 kCut = CUT;
Int32 kPan = PAN;
void Prepare(Nodal::Access a, Nodal::ProcessData d, Object state) {
  gState = cast@Kerf::Bundle(state);
  gIn = cast@Nodal::EventStream(d.inputs[0]);
}
void SetAll(String label, Float32 v) {
  Int32 i = 0;
  while (i < gState.GetSize()) {
    Nodal::Parameter p = cast@Nodal::Parameter(gState.Get(i));
    if (p.properties.GetLabel() == label) p.SetNormalised(v);
    i = i + 1;
  }
}
void Block(Nodal::Access a, Int32 frames) {
  gState.SetNumber(0, gState.GetNumber(0) + 1f);
  foreach (e : gIn) {
    if (ToInt32(e.type) == ToInt32(Nodal::kEventTypeClock)) gState.SetNumber(1, e.fvalue * 600f);
  }
  if (kPan == 1) SetAll("Pan", 0f);
  if (ToInt32(gState.GetNumber(0)) == kCut) SetAll("Gain", 0f);
}
"""


class Figures(script_test.ScriptRun):
    """The guide's figures, measured: a sine slice held for 2 s under a program that counts its refreshes and a
    processor that counts its blocks, reads the clock and moves the gains and pans."""

    def measure(self, cut=0, pan=0, notes=None):
        """The capture's stereo frames and the program's log, as {word: [values]}."""
        folder = os.path.join(self.folder, f"measure-{cut}-{pan}")
        os.makedirs(folder, exist_ok=True)
        log = os.path.join(folder, "log.txt")
        with open(os.path.join(folder, "program.txt"), "w") as file:
            file.write(COUNTING_PROGRAM.replace("LOG", log))
        with open(os.path.join(folder, "processor.txt"), "w") as file:
            file.write(MEASURING_PROCESSOR.replace("CUT", str(cut)).replace("PAN", str(pan)))
        capture = os.path.join(self.folder, "capture.wav")
        if os.path.exists(capture):
            os.remove(capture)
        # Without the window, as the guide's figures are.
        env = dict(self.env, KERF_SCRIPT=os.path.join(folder, "program.txt"), KERF_MIDI_FILE=notes or self.notes(),
                   KERF_AUDIO_CAPTURE=capture)
        env.pop("DISPLAY", None)
        process = self.start(env)
        self.wait_for_capture(process, capture, int(script_test.CAPTURED * RATE))
        said = [line for line in self.stop(process).splitlines() if "no window can open" not in line]
        self.assertEqual(said, [], "the measuring scripts build and run")
        audio, _ = soundfile.read(capture, dtype="float64")
        with open(log) as file:
            words = file.read().split()
        found = {}
        for word, value in zip(words[::2], words[1::2]):
            found.setdefault(word, []).append(int(value))
        return audio, found

    def testAGainCutToSilenceIsThirtyDecibelsDownAfterNinetySixMilliseconds(self):
        audio, _ = self.measure(cut=int((script_test.NOTE_START + 1.0) * RATE / 512))
        window = int(0.002 * RATE)
        left = audio[:, 0]
        steady = numpy.sqrt(numpy.mean(left[int((script_test.NOTE_START + 0.3) * RATE):
                                            int((script_test.NOTE_START + 0.9) * RATE)] ** 2))
        count = len(left) // window
        windows = numpy.sqrt(numpy.mean(left[:count * window].reshape(count, window) ** 2, axis=1))
        level = 20 * numpy.log10(numpy.maximum(windows, 1e-9) / steady)
        times = (numpy.arange(count) + 0.5) * window / RATE
        falling = (times > script_test.NOTE_START + 0.9) & (level < -5) & (level > -50)
        slope, offset = numpy.polyfit(times[falling], level[falling], 1)
        # The fall is a straight line in decibels; where it leaves 0 dB the gains were set.
        cut = -offset / slope
        self.assertAlmostEqual(-20 / numpy.log(10) / slope, 0.028, delta=0.002, msg="a 28 ms time constant")
        below = times[(times > cut) & (level < -30)][0]
        self.assertAlmostEqual(below - cut, 0.096, delta=0.006, msg="30 dB down after 96 ms")

    def testHardLeftPlaysTheLeftChannelTwoAndAHalfDecibelsAboveTheMiddle(self):
        middle = self.listen()
        audio, _ = self.measure(pan=1)
        held = slice(int((script_test.NOTE_START + 0.2) * RATE), int((script_test.NOTE_START + 1.8) * RATE))
        rms = lambda x: numpy.sqrt(numpy.mean(x[held] ** 2))
        self.assertAlmostEqual(20 * numpy.log10(rms(audio[:, 0]) / rms(middle)), 2.5, delta=0.1)
        self.assertLess(rms(audio[:, 1]), 1e-6, "the right channel silent")

    def testClockEventsCarryTheSessionsTempoNotTheMidiFiles(self):
        # The note at 150 beats a minute: the file's tempo times it, the clock stays at the session's 120.
        midi = mido.MidiFile(type=0, ticks_per_beat=960)
        track = mido.MidiTrack()
        midi.tracks.append(track)
        track.append(mido.MetaMessage("set_tempo", tempo=400000, time=0))
        track.append(mido.Message("note_on", note=self.key, velocity=100, time=240))
        track.append(mido.Message("note_off", note=self.key, velocity=0, time=4800))
        notes = os.path.join(self.folder, "fast.mid")
        midi.save(notes)
        _, found = self.measure(notes=notes)
        self.assertEqual(found["tempo"][-1], 1200)
        self.assertIn("tempo 150\n", subprocess.run([application.TOOL, "tempo", "150"], env=self.env,
                                                     capture_output=True, text=True, timeout=120).stdout)
        _, found = self.measure(notes=notes)
        self.assertEqual(found["tempo"][-1], 1500)

    def testOnUpdateComesThreeTimesBeforeTheFirstBlockAndNotAgain(self):
        _, found = self.measure()
        self.assertEqual(found["update"], [0, 0, 0])
        # The quit's store sees every block of the run: the processor kept the last state's numbers going.
        self.assertGreaterEqual(found["store"][-1], int(script_test.CAPTURED * RATE / 512))

    def testTheParameterSetsAreOneASliceInTheSlicesOrder(self):
        # The loop of four tones: the second set's gain at 0 silences the second slice's key only.
        keys = [key for _, key in self.tool("slice", os.path.join(self.folder, "loop.wav")).slices]
        self.assertEqual(len(keys), 4)
        folder = os.path.join(self.folder, "order")
        os.mkdir(folder)
        with open(os.path.join(folder, "program.txt"), "w") as file:
            file.write("void OnInitalise() {\n"
                       "  Int32 n = 0;\n"
                       "  foreach (s : Nodal::QueryComponents@Nodal::ParameterSet(module)) {\n"
                       "    Int32 i = 0;\n"
                       "    while (i < s.GetSize()) {\n"
                       "      Nodal::Parameter p(s, i);\n"
                       "      if (n == 1) { if (p.properties.GetLabel() == \"Gain\") p.SetNormalised(0f); }\n"
                       "      i = i + 1;\n"
                       "    }\n"
                       "    n = n + 1;\n"
                       "  }\n"
                       "}\n")
        notes = os.path.join(self.folder, "keys.mid")
        application.write_midi(notes, keys)
        heard = self.played(notes, os.path.join(folder, "program.txt"), application.END)
        loudness = [numpy.sqrt(numpy.mean(heard[int(s * RATE):int((s + 0.2) * RATE)] ** 2))
                    for s in application.NOTE_STARTS]
        self.assertLess(loudness[1], 1e-6, loudness)
        for i in (0, 2, 3):
            self.assertGreater(loudness[i], 0.01, loudness)


if __name__ == "__main__":
    unittest.main()
