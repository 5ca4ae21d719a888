"""A virtual X server of a test's own, so that no window of a test running beside it covers its captures or
takes its pointer."""

import os
import select
import subprocess


class _ProcessServer:
    """The server the test's process was started on (kerf_with_display), which ends with the process."""

    def terminate(self):
        pass

    def wait(self, timeout=None):
        pass

    def kill(self):
        pass


def start_server(size="1280x800"):
    """A virtual X server of the caller's own, its one screen size (width x height) wide: the process and its
    display name. The first asked for of the size the process's own server has, in a process that CTest
    started on a server of its own, is that server, which no test has used yet."""
    if size == "1280x800" and os.environ.get("KERF_TEST_DISPLAY") == "started" and os.environ.get("DISPLAY"):
        os.environ["KERF_TEST_DISPLAY"] = "taken"
        return _ProcessServer(), os.environ["DISPLAY"]
    ready, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", size + "x24", "-nolisten", "tcp",
                               "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    with os.fdopen(ready, "rb") as line:
        while select.select([line], [], [], 20)[0]:
            byte = line.read(1)
            if not byte or byte == b"\n":
                break
            number += byte
    if not number:
        server.kill()
        server.wait()
        return None, ""
    return server, ":" + number.decode()


def stop_server(server):
    server.terminate()
    try:
        server.wait(timeout=5)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()
