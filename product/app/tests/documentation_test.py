#!/usr/bin/python3
"""The IDE's "Documentation" tab in the application, under an X server of the test's own: Ctrl+Shift+D opens
the console, whose "Documentation" tab lists Kerf's own script names (the records of the reference in
docs/script-reference) with their count; a search narrows the list to the names whose name or description holds
its text, and a name chosen opens its page. The pictures are matched against references in data/ (KERF_UPDATE_REFERENCES=1 writes them
anew, as after a binding is added). The build passes application_test.py's variables.

    documentation_test.py Documentation.testTheTabListsKerfsScriptNamesAndASearchFindsThem
"""

import os
import subprocess
import time
import unittest

import numpy

import application_test as application
import editor_test
from editor_test import grab, xdotool

# The console's tabs (Debug, UI, Builder, Documentation, 32 wide from 12), its search field and its first result,
# in its window.
DOCUMENTATION_TAB = (124, 24)
SEARCH_FIELD = (100, 72)
FIRST_RESULT = (100, 102)
# The results list: rows 28 pixels high from y = 88, down to the footer.
LIST_TOP, ROW_HEIGHT, LIST_BOTTOM = 88, 28, 408
# The editor's window overlaps the console's left side, and the application brings it back to the front at
# times: what the test reads lies right of it, the kind of each row ("type", "function") and the count.
VISIBLE = 286


class Documentation(editor_test.EditorTest):
    def console(self):
        """The IDE's console window, beside the editor's; its id."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            self.assertIsNone(self.process.poll(), "the application ended by itself")
            tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True,
                                  timeout=30).stdout
            for line in tree.splitlines():
                words = line.split()
                if len(words) > 2 and words[0].startswith("0x") and "(has no name)" in line and "448x" in line:
                    return int(words[0], 16)
            time.sleep(0.1)
        self.fail("the console never opened")

    def front(self, console):
        """Raises the console above the editor's window and waits until it shows in front (its light body where
        the editor's dark page would be), so that a click reaches it."""
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            xdotool("windowraise", console)
            if grab(console)[LIST_TOP:LIST_BOTTOM, :VISIBLE].mean() > 200:
                return
            time.sleep(0.1)
        self.fail("the console never came in front of the editor")

    def shot(self, window, unlike=None):
        self.front(window)
        shot = editor_test.settle(window, unlike)
        if shot is None:
            self.fail("the console never settled")
        return shot

    def rows(self, shot):
        """How many rows of the results list show a record: rows whose kind is written at their end."""
        count = 0
        for top in range(LIST_TOP, LIST_BOTTOM - ROW_HEIGHT + 1, ROW_HEIGHT):
            row = shot[top + 8:top + ROW_HEIGHT - 8, VISIBLE:430]
            count += bool((row.max(axis=2) - row.min(axis=2) > 40).any() or (row.mean(axis=2) < 200).any())
        return count

    def testTheTabListsKerfsScriptNamesAndASearchFindsThem(self):
        caches, documents = os.path.join(self.folder, "caches"), os.path.join(self.folder, "documents")
        os.mkdir(caches)
        os.mkdir(documents)
        self.open(KERF_FOLDER_CACHES=caches, KERF_FOLDER_DOCUMENTS=documents)
        self.closeSetup()
        self.key("ctrl+shift+d")
        console = self.console()
        self.front(console)
        xdotool("mousemove", "--window", console, *DOCUMENTATION_TAB)
        xdotool("click", 1)
        listed = self.shot(console)
        # The writer's sheet of the records is the application's own: it used to land in the user's documents.
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and not os.path.isfile(os.path.join(caches, "Kerf-doc.txt")):
            time.sleep(0.1)
        self.assertTrue(os.path.isfile(os.path.join(caches, "Kerf-doc.txt")), os.listdir(caches))
        self.assertEqual(os.listdir(documents), [])
        self.assertEqual(self.rows(listed), (LIST_BOTTOM - LIST_TOP) // ROW_HEIGHT, "a full list")
        # Its count among the rest: the reference holds "407 items".
        editor_test.assert_like_reference(self, listed[:, VISIBLE:], "documentation-listed", "documentation_test")

        # The keyboard's focus first: the field takes the keys from the window that has it.
        xdotool("windowfocus", "--sync", console)
        self.front(console)
        xdotool("mousemove", "--window", console, *SEARCH_FIELD)
        xdotool("click", 1)
        self.shot(console, listed)
        xdotool("type", "--delay", 50, "GainTo")
        found = self.shot(console, listed)
        self.assertEqual(self.rows(found), 2, "Kerf::GainToNormal and Kerf::GainToDecibels")
        self.front(console)
        xdotool("mousemove", "--window", console, *FIRST_RESULT)
        xdotool("click", 1)
        xdotool("mousemove", *editor_test.OUTSIDE)
        page = self.shot(console, found)
        editor_test.assert_like_reference(self, page[:, VISIBLE:], "documentation-search", "documentation_test")

        # The search reads the descriptions too: "Slice" names no binding, and used to find none of them.
        self.front(console)
        xdotool("mousemove", "--window", console, *SEARCH_FIELD)
        xdotool("click", 1)
        xdotool("key", "--delay", 50, *["BackSpace"] * len("GainTo"))
        cleared = self.shot(console, page)
        self.assertEqual(self.rows(cleared), (LIST_BOTTOM - LIST_TOP) // ROW_HEIGHT, "the whole list again")
        xdotool("type", "--delay", 50, "Slice")
        sliced = self.shot(console, cleared)
        self.assertGreaterEqual(self.rows(sliced), 5, "the conversions of a slice's gain and pitch, its parameter set")


if __name__ == "__main__":
    unittest.main()
