#!/usr/bin/python3
"""The share of a core the application takes while the pointer moves over the waveform, on the X server's own
renderer (llvmpipe under Xvfb): the editor of a first start with the test loop dropped on it and split in 16, then
400 moves every 50 ms along each of two paths at the waveform's middle row. The first crosses every slice: it stops
on each slice marker and in each slice's middle in turn, to and fro. The second goes 30 px a move to and fro across
the waveform, 10 px inside its ends, and so stays clear of the markers on most moves. A share is the process's CPU
time, all its threads, over the wall time of the moves; the main thread's part and the busiest other threads' follow.
KERF_APPLICATION names the application (the release build's, for a figure worth stating), KERF_SESSION_TOOL and
KERF_XDND_PEER the test programs, as for editor_test.py; KERF_HOVER_MOVES changes the number of moves a path.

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
# The division popup's "16", one entry below its "8".
SUB_POPUP_SIXTEEN = (editor_test.SUB_POPUP_EIGHT[0], editor_test.SUB_POPUP_EIGHT[1] + 24)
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


def to_and_fro(stops):
    """MOVES of the stops in order, then back, and so on."""
    cycle = stops + stops[-2:0:-1]
    for i in range(MOVES):
        yield cycle[i % len(cycle)]


def clear_of_markers():
    """Across the waveform and back, STEP apart."""
    stops, x = [], LEFT
    while x <= RIGHT:
        stops.append(x)
        x += STEP
    return to_and_fro(stops)


def across_markers(markers):
    """On each marker, then in the middle of the slice it starts."""
    ends = markers[1:] + [editor_test.WAVEFORM_RIGHT]
    stops = [x for start, end in zip(markers, ends) for x in (start, (start + end) // 2)]
    return to_and_fro(stops)


class Hover(editor_test.EditorTest):
    def share(self, name, path):
        """Moves along path, one every PERIOD; prints and returns the process's share of a core."""
        editor_test.xdotool("mousemove", "--window", self.window, LEFT, ROW)
        time.sleep(1)
        pid = self.process.pid
        before = cpu_seconds(pid)
        start = time.monotonic()
        for i, x in enumerate(path):
            editor_test.xdotool("mousemove", "--window", self.window, x, ROW)
            delay = start + (i + 1) * PERIOD - time.monotonic()
            if delay > 0:
                time.sleep(delay)
        wall = time.monotonic() - start
        after = cpu_seconds(pid)
        spent = {task: after[task] - before.get(task, 0.0) for task in after}
        others = sorted((seconds for task, seconds in spent.items() if task != pid), reverse=True)
        share = 100 * sum(spent.values()) / wall
        print(f"\n{name}: {MOVES} moves every {PERIOD * 1000:.0f} ms over {wall:.1f} s: {share:.1f} % of a core; "
              f"main thread {100 * spent.get(pid, 0) / wall:.1f} %, "
              f"others {', '.join(f'{100 * seconds / wall:.1f}' for seconds in others[:8])} %")
        return share

    def testHoverShare(self):
        shot = self.loaded()
        for place in (editor_test.SLICE_MODE, editor_test.SLICE_MODE_SPLIT, editor_test.SUB_POPUP, SUB_POPUP_SIXTEEN):
            shot = self.clicked(place, shot)
        markers = self.markers(shot)
        self.assertGreaterEqual(len(markers), 15, markers)
        self.share(f"across the {len(markers)} markers", across_markers(markers))
        self.share(f"{STEP} px a move, clear of most markers", clear_of_markers())
        self.quit()


if __name__ == "__main__":
    unittest.main()
