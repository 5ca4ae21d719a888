#!/usr/bin/python3
"""Every script of docs/scripting.md builds: each fenced block whose info string is "kerf <file>" is written to
that file, a block for program.txt beginning a new folder, and the application runs each folder's program on a
sliced loop (under an X server of the test's own when the folder has a view, until the view's window shows),
each with settings of its own; the terminal names no file of the folder, which it would with a compile or bind error. The build passes
application_test.py's variables and KERF_SOURCE_FOLDER (the checkout).

    guide_test.py Guide.testEveryScriptOfTheGuideBuilds
"""

import os
import re
import signal
import subprocess
import time
import unittest

import application_test as application
import editor_test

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
        process = self.start(env, apart=True)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        self.wait_for_capture(process, capture, application.RATE // 2)
        if title:
            self.wait_for_window(process, title.group(1))
        process.send_signal(signal.SIGTERM)
        output, errors = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 0, errors)
        said = [line for line in (output + errors).splitlines() if folder in line]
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


if __name__ == "__main__":
    unittest.main()
