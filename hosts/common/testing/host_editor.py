"""A test host showing a plug-in's editor: started as `HOST editor PLUGIN [STATE]`, it prints "<name> <window id>"
lines first and keeps the editor open until its standard input ends."""

import re
import subprocess


class EditorHost:
    def __init__(self, command, env, names=2):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, env=env)
        # The host's X server is the one to ask about its windows.
        self.env = env
        self.ids = {}
        for _ in range(names):
            found = re.match(r"^(\w+) (0x[0-9a-f]+)$", self.process.stdout.readline().strip())
            if not found:
                break
            self.ids[found.group(1)] = found.group(2)

    def tree(self):
        """What xwininfo -tree says of the host's window."""
        return subprocess.run(["xwininfo", "-tree", "-id", self.ids["host"]], capture_output=True, text=True,
                              timeout=30, env=self.env).stdout

    def capture(self, window, png):
        """window's picture as a PNG file: xwd | xwdtopnm | pnmtopng."""
        with open(png, "wb") as out:
            subprocess.run(f"xwd -silent -id {window} | xwdtopnm 2>/dev/null | pnmtopng 2>/dev/null", shell=True,
                           stdout=out, check=True, timeout=60, env=self.env)

    def close(self):
        """Ends standard input; the host's exit status and what it wrote to standard error."""
        self.process.stdin.close()
        status = self.process.wait(timeout=60)
        error = self.process.stderr.read()
        self.process.stdout.close()
        self.process.stderr.close()
        return status, error
