#!/usr/bin/python3
"""The share of a core the application takes while the pointer moves over the waveform, on the X server's own
renderer (llvmpipe under Xvfb): the editor of a first start with the test loop dropped on it, then 400 moves of
30 px every 50 ms to and fro across the waveform. The share is the process's CPU time, all its threads, over the
wall time of the moves; the main thread's part and the busiest other threads' follow. KERF_APPLICATION names the
application (the release build's, for a figure worth stating), KERF_SESSION_TOOL and KERF_XDND_PEER the test
programs, as for editor_test.py; KERF_HOVER_MOVES changes the number of moves.

    KERF_APPLICATION=build/release/product/kerf KERF_SESSION_TOOL=build/test/product/app/kerf_session_tool \\
        KERF_XDND_PEER=build/test/product/app/kerf_xdnd_peer /usr/bin/python3 product/app/benchmarks/hover_share.py
"""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import editor_test  # noqa: E402

MOVES = int(os.environ.get("KERF_HOVER_MOVES", "400"))
STEP = 30
PERIOD = 0.05
# The waveform's row the pointer keeps to, and the part of the waveform it crosses.
ROW = editor_test.WAVEFORM_CENTRE[1]
LEFT, RIGHT = editor_test.WAVEFORM_LEFT + 10, editor_test.WAVEFORM_RIGHT - 10
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """Per thread id, its user and system time in seconds."""
    times = {}
    folder = f"/proc/{pid}/task"
    for task in os.listdir(folder):
        try:
            with open(os.path.join(folder, task, "stat")) as file:
                fields = file.read().rsplit(")", 1)[1].split()
        except FileNotFoundError:
            continue
        # After the name: state is field 3 of stat, utime 14 and stime 15.
        times[int(task)] = (int(fields[11]) + int(fields[12])) / TICKS
    return times


def places():
    """The pointer's x for each move: across the waveform and back, STEP apart."""
    x, direction = LEFT, STEP
    for _ in range(MOVES):
        yield x
        if not LEFT <= x + direction <= RIGHT:
            direction = -direction
        x += direction


class Hover(editor_test.EditorTest):
    def testHoverShare(self):
        self.loaded()
        editor_test.xdotool("mousemove", "--window", self.window, LEFT, ROW)
        time.sleep(1)
        pid = self.process.pid
        before = cpu_seconds(pid)
        start = time.monotonic()
        for i, x in enumerate(places()):
            editor_test.xdotool("mousemove", "--window", self.window, x, ROW)
            delay = start + (i + 1) * PERIOD - time.monotonic()
            if delay > 0:
                time.sleep(delay)
        wall = time.monotonic() - start
        after = cpu_seconds(pid)
        spent = {task: after[task] - before.get(task, 0.0) for task in after}
        others = sorted((seconds for task, seconds in spent.items() if task != pid), reverse=True)
        print(f"\n{MOVES} moves of {STEP} px every {PERIOD * 1000:.0f} ms over {wall:.1f} s: "
              f"{100 * sum(spent.values()) / wall:.1f} % of a core; main thread {100 * spent.get(pid, 0) / wall:.1f} %, "
              f"others {', '.join(f'{100 * seconds / wall:.1f}' for seconds in others[:8])} %")
        self.quit()


if __name__ == "__main__":
    unittest.main()
