#!/usr/bin/python3
"""The IDE as an instrument's developer meets it in the application, through the X server: Ctrl+Shift+D opens the
console beside the editor with its four panels, or over it where the screen has no room beside it; a product sheet
opened from the Builder's file menu and edited in its property tree changes what was edited and nothing else, and a
new start with the edited sheet draws the same window; a sheet rewritten on disk reloads the same way; the field
dialog takes a value of 200 characters; a widget clicked while the Builder tracks the focus opens its sheet at its
style, and while the inspector tracks shows its style path; the inspector counts from its first frame. The pictures
of the console are the guide's, docs/images/ide-*.png; KERF_UPDATE_REFERENCES=1 writes them instead of comparing.
The build passes what editor_test.py takes.

    ide_test.py Console.testCtrlShiftDOpensTheConsoleWithItsFourPanels
"""

import os
import subprocess
import time
import unittest

import numpy
from PIL import Image

import editor_test  # noqa: E402
from editor_test import agree, grab, pictures, settle, xdotool
from host_editor import EditorHost

VST_PLUGIN = os.environ.get("KERF_VST_PLUGIN", "")
VST_HOST = os.environ.get("KERF_VST_HOST", "")
DOCS_IMAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "docs", "images")
UPDATE = editor_test.UPDATE
# The console opens at the screen's right edge, 448 wide: on this screen it lies beside the editor.
SCREEN = "1600x1000"
CONSOLE_WIDTH = 448
# Where the pointer rests between the two windows, over neither.
BETWEEN = (1120, 980)
# Places in the console, measured on the guide's pictures: the four tab icons in the tab bar, 32 wide from 12.
TAB_BAR_HEIGHT = 48
TAB_LEFT, TAB_WIDTH = 12, 32
TABS = {"Debug": 0, "UI": 1, "Builder": 2, "Documentation": 3}
# The Builder's file button, the menu's kerf-styles.txt, the view button ("TXT").
FILE_BUTTON = (88, 66)
KERF_STYLES_ITEM = (64, 177)
VIEW_BUTTON = (409, 66)
# In the property page of kerf-styles.txt: the tree's "Power" and "Footer", the attribute rows' first, the
# attribute bar's "Add", the field dialog's "OK".
POWER_NODE, FOOTER_NODE = (31, 279), (31, 351)
ATTRIBUTE_ROW, ROW_HEIGHT = (48, 709), 18
ADD_ATTRIBUTE = (343, 688)
DIALOG_OK = (40, 537)
# The field dialog's box in the console.
DIALOG_BOX = (0, 396, 448, 160)
# The property page's "Track", and the inspector's at the same place.
TRACK = (410, 885)
# The accent a selected button is filled with.
ACCENT = (80, 192, 248)
# The inspector's page tabs; the Performance page's rows, 29 apart from the first's middle, and their values
# between the key column and the list's scroll bar.
PERFORMANCE_TAB, LAYERS_TAB = (125, 66), (211, 66)
FIRST_ROW_MIDDLE, ROW_PITCH = 97, 29
OBJECT_COUNT_ROW, FONTS_ROW, CACHED_PAINTS_ROW = 0, 4, 6
VALUE_COLUMNS = (300, 428)
# The property page's Reset, in the Builder's bar.
RESET_BUTTON = (172, 52, 66, 28)
# The Builder's page below its bar, and the file button's caption.
BUILDER_PAGE = (0, 84, 448, 600)
FILE_CAPTION = (4, 56, 220, 76)


def top_windows():
    """The mapped top-level windows: (id, name, x, y, width, height)."""
    listing = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True, check=True,
                             timeout=30).stdout
    windows = []
    for line in listing.splitlines():
        parts = line.split()
        if not parts or not parts[0].startswith("0x") or "+" not in parts[-2]:
            continue
        size, place = parts[-2].split("+", 1)
        width, height = (int(value) for value in size.split("x"))
        x, y = (int(value) for value in place.split("+"))
        name = line.split('"')[1] if '"' in line else ""
        if width > 1:
            windows.append((int(parts[0], 16), name, x, y, width, height))
    return windows


def inked(area, below=100):
    """How many pixels of area are text: every channel below below."""
    return int((area < below).all(axis=2).sum())


def near_the_accent(shot, reach=12):
    """Where a pixel lies within reach of one in the accent colour at some opacity over the dark page (red and
    green well above blue): the power lights, each in its box 24 wide (translucent, the box is drawn through a
    cache and darker than the bar under it)."""
    red, green, blue = shot[..., 0], shot[..., 1], shot[..., 2]
    accent = (green > blue + 24) & (red > blue + 16)
    near = accent.copy()
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            near |= numpy.roll(numpy.roll(accent, dy, axis=0), dx, axis=1)
    return near


class IDETest(editor_test.EditorTest):
    SCREEN = SCREEN

    def open_console(self):
        """A first start with Setup closed, then Ctrl+Shift+D: the console's window, once it shows its tabs."""
        self.open()
        self.closeSetup()
        self.key("ctrl+shift+d")
        console = self.console()
        self.editor_window()
        return console

    def console(self):
        """The console's window, once it is mapped and has drawn its tab bar."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            for window, name, _, _, width, _ in top_windows():
                if name or width != CONSOLE_WIDTH:
                    continue
                try:
                    shot = grab(window)
                except subprocess.CalledProcessError:
                    continue
                if (shot[:TAB_BAR_HEIGHT] < 200).any():
                    self.console_window = window
                    return window
            time.sleep(0.1)
        self.fail("the console never showed")

    def editor_window(self):
        """The editor's window, once there is one: the restart that switches the IDE on opens it anew."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            windows = [window for window, name, *_ in top_windows() if name == "Kerf"]
            if len(windows) == 1:
                self.window = windows[0]
                return self.window
            time.sleep(0.1)
        self.fail(f"no one editor window among {top_windows()}")

    def quit(self):
        self.editor_window()
        super().quit()

    def console_click(self, place, repeat=1):
        xdotool("mousemove", "--window", self.console_window, *place)
        xdotool("click", "--repeat", repeat, "--delay", 80, 1)

    def console_shot(self, unlike=None):
        """The console once it keeps still (and, with unlike, has changed), the pointer between the windows."""
        xdotool("mousemove", *BETWEEN)
        shot = settle(self.console_window, unlike)
        self.assertIsNotNone(shot, "the console never settled")
        return shot

    def console_clicked(self, place, repeat=1):
        before = self.console_shot()
        self.console_click(place, repeat)
        return self.console_shot(unlike=before)

    def editor_shot(self, unlike=None):
        """The editor's window once it keeps still, the pointer between the windows. The pointer passes over the
        editor's empty side pane on its way, which ends the hover, and the hint, of what it left."""
        xdotool("mousemove", "--window", self.editor_window(), *editor_test.QUIET_PLACE)
        time.sleep(0.1)
        xdotool("mousemove", *BETWEEN)
        shot = settle(self.editor_window(), unlike)
        self.assertIsNotNone(shot, "the editor never settled")
        return shot

    def editor_changed_from(self, before):
        """The editor's window once it keeps still and differs from before in some pixel: a change of a few small
        lights lies within what agree() lets two pictures differ by."""
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            shot = self.editor_shot()
            if pictures.differing(shot, before).any():
                return shot
        self.fail("the editor never changed")

    def type_in_console(self, *keys):
        xdotool("windowfocus", "--sync", self.console_window)
        xdotool("key", "--clearmodifiers", *keys)

    def assertLooksLikeTheGuide(self, shot, name):
        """shot matches the guide's picture docs/images/<name>.png (written anew under KERF_UPDATE_REFERENCES=1)."""
        path = os.path.join(DOCS_IMAGES, f"{name}.png")
        if UPDATE:
            Image.fromarray(shot.astype(numpy.uint8)).save(path)
            return
        self.assertTrue(os.path.isfile(path), f"no picture {path}: run with KERF_UPDATE_REFERENCES=1")
        message = pictures.mismatch(shot, pictures.pixels(path), name, "ide_test")
        if message:
            self.fail(message)

    def open_kerf_styles(self):
        """The Builder's tab, its file menu's kerf-styles.txt, and its property view; the console then."""
        self.console_clicked(self.tab(TABS["Builder"]))
        self.console_clicked(FILE_BUTTON)
        self.console_clicked(KERF_STYLES_ITEM)
        return self.console_clicked(VIEW_BUTTON)

    @staticmethod
    def tab(index):
        return (TAB_LEFT + TAB_WIDTH * index + TAB_WIDTH // 2, TAB_BAR_HEIGHT // 2)

    def edit_attribute(self, node, row, value):
        """In the property page, the attribute at row (from 0) of node set to value through the field dialog."""
        self.console_clicked(node)
        self.edit_row(row, value)

    def edit_row(self, row, value):
        """The attribute at row (from 0) of the node in view set to value through the field dialog."""
        self.console_clicked((ATTRIBUTE_ROW[0], ATTRIBUTE_ROW[1] + row * ROW_HEIGHT), repeat=2)
        self.type_in_console("ctrl+a")
        xdotool("type", value)
        self.console_clicked(DIALOG_OK)

    def assertSelected(self, shot, place, name):
        """The button at place is drawn selected: filled with the accent."""
        x, y = place
        fill = shot[y - 8, x - 24]
        self.assertTrue((numpy.abs(fill - ACCENT) <= 2).all(), f"{name} is not shown on: {fill}")


class Console(IDETest):
    def assertFourTabs(self, bar):
        """Each tab's icon is drawn in its cell on the bar's white (the UI inspector and the debug panel used not to
        be linked into the program, and the icons drew as grey squares); no fifth tab follows."""
        for name, index in TABS.items():
            cell = bar[8:40, TAB_LEFT + TAB_WIDTH * index:TAB_LEFT + TAB_WIDTH * (index + 1)]
            inked = (cell < 200).any(axis=2).mean()
            self.assertGreater(inked, 0.02, f"the {name} tab's icon")
            self.assertLess(inked, 0.6, f"the {name} tab draws its icon, not a square")
            self.assertTrue((cell[0, 0] > 240).all(), f"the {name} tab's corner is the bar's white")
        beyond = bar[8:40, TAB_LEFT + TAB_WIDTH * 4:TAB_LEFT + TAB_WIDTH * 5]
        self.assertFalse((beyond < 200).any(), "a fifth tab")

    def testCtrlShiftDOpensTheConsoleWithItsFourPanels(self):
        self.open_console()
        shot = self.console_shot()
        bar = shot[:TAB_BAR_HEIGHT]
        self.assertFourTabs(bar)
        # Each tab shows a page of its own.
        pages = []
        for name, index in TABS.items():
            self.console_click(self.tab(index))
            time.sleep(0.2)
            page = self.console_shot()[TAB_BAR_HEIGHT:]
            for other, seen in pages:
                self.assertFalse(agree(page, seen), f"{name} shows {other}'s page")
            pages.append((name, page))
        self.assertLooksLikeTheGuide(bar, "ide-tabs")

    def testThePlugInsEditorOpensTheConsoleWithItsFourPanels(self):
        # The IDE switched on in the application is on for the plug-in of the same user.
        self.open_console()
        self.quit()
        host = EditorHost([VST_HOST, "editor", VST_PLUGIN], self.env)
        self.addCleanup(lambda: host.process.poll() is None and host.close())
        self.assertIn("editor", host.ids, host.process.poll() is None or host.close())
        self.console()
        self.assertFourTabs(self.console_shot()[:TAB_BAR_HEIGHT])
        status, error = host.close()
        self.assertEqual(status, 0, error)

    def testTheBuildersMenuListsTheProductsSheets(self):
        # All seven, nimbus-editor.txt and documentation-styles.txt too, which only a view reads, later.
        self.open_console()
        self.console_clicked(self.tab(TABS["Builder"]))
        menu = self.console_clicked(FILE_BUTTON)
        self.assertLooksLikeTheGuide(menu[:320], "ide-builder-menu")

    def testTheBuilderOpensOnTheFirstSheetOfItsMenuNotABlankPage(self):
        # It used to open on a grey page under an empty file button.
        self.open_console()
        page = self.console_clicked(self.tab(TABS["Builder"]))
        x0, y0, x1, y1 = FILE_CAPTION
        self.assertGreater(inked(page[y0:y1, x0:x1]), 50, "the file button names the sheet")
        x, y, width, height = BUILDER_PAGE
        self.assertGreater(inked(page[y:y + height, x:x + width], 150), 2000, "the sheet's text")


class LiveStyles(IDETest):
    def testAValueEditedInThePropertyTreeChangesWhatWasEditedAndANewStartDrawsTheSame(self):
        self.open_console()
        tree = self.open_kerf_styles()
        self.assertLooksLikeTheGuide(tree, "ide-property-page")
        before = self.editor_shot()
        # The power lights of the sections, half opaque, become opaque.
        self.edit_attribute(POWER_NODE, 1, "1")
        # The lights used to sit on boxes that the edit took away, a change large enough for unlike.
        live = self.editor_changed_from(before)
        self.assertEqual(live.shape, before.shape, "the window keeps its size")
        changed = editor_test.pictures.differing(live, before)
        self.assertTrue(changed.any())
        lights = near_the_accent(live) | near_the_accent(before)
        self.assertTrue(lights[changed].all(), "only the lights change: " + str(numpy.argwhere(changed & ~lights)[:5]))
        self.quit()
        # The edit is stored with the settings, and a new start reads the sheet with it from the first frame.
        self.open()
        self.console()
        self.assertAgrees(self.editor_shot(), live, "ide-edited-after-a-new-start")

    def testASheetRewrittenOnDiskReloadsAsANewStartDrawsIt(self):
        # The working folder's copy is read in place of the built-in one.
        sheet = os.path.join(self.folder, "work", "kerf-styles.txt")
        os.makedirs(os.path.dirname(sheet))
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "editor", "resources",
                              "kerf-styles.txt")
        with open(source, encoding="utf-8") as file:
            text = file.read()
        with open(sheet, "w", encoding="utf-8") as file:
            file.write(text)
        self.open_in(os.path.dirname(sheet))
        self.closeSetup()
        self.key("ctrl+shift+d")
        self.console()
        before = self.editor_shot()
        # The footer turns green; a reload used to empty the section headers an inherit copies and the window shrank.
        old = 'Footer:\n{\n\tsize: 28;\n\tbg: [ "Fill(colour: 20)" ];'
        self.assertIn(old, text)
        with open(sheet, "w", encoding="utf-8") as file:
            file.write(text.replace(old, 'Footer:\n{\n\tsize: 28;\n\tbg: [ "Fill(colour: 0,160,0)" ];'))
        live = self.editor_shot(unlike=before)
        self.assertEqual(live.shape, before.shape, "the window keeps its size")
        changed = editor_test.pictures.differing(live, before)
        rows = numpy.nonzero(changed.any(axis=1))[0]
        self.assertGreaterEqual(rows.min(), live.shape[0] - 28, "only the footer changes")
        self.quit()
        self.open_in(os.path.dirname(sheet))
        self.console()
        self.assertAgrees(self.editor_shot(), live, "ide-reloaded-after-a-new-start")

    def open_in(self, folder):
        """Starts the application in folder, as open does in the test's folder."""
        cwd = os.getcwd()
        os.chdir(folder)
        try:
            return self.open()
        finally:
            os.chdir(cwd)


class EditProperty(IDETest):
    def tracked_popup(self):
        """kerf-styles.txt's property page at the slice-mode popup's style, where Track found it; the console."""
        self.open_console()
        self.open_kerf_styles()
        before = self.console_clicked(TRACK)
        self.click(*editor_test.SLICE_MODE)
        self.key("Escape")
        return self.console_shot(unlike=before)

    def testAnOKThatChangesNothingLeavesTheSheetUneditedAndTheWindowAsItWas(self):
        page = self.tracked_popup()
        window = self.editor_shot()
        # Its margin, 4, given back as it was: the attribute used to be removed and set again, and the sheet
        # counted as edited.
        self.edit_row(1, "4")
        after = self.console_shot()
        x, y, width, height = RESET_BUTTON
        self.assertTrue(agree(after[y:y + height, x:x + width], page[y:y + height, x:x + width]),
                        "Reset stays disabled: no edited copy")
        self.assertAgrees(self.editor_shot(), window, "ide-unchanged-ok")

    def testAMarginEditedResizesTheWindowAsANewStartWithTheSheetDrawsIt(self):
        self.tracked_popup()
        before = self.editor_shot()
        self.edit_row(1, "8")
        live = self.editor_shot(unlike=before)
        # A larger margin needs more room: the window is sized to its content again, as docs/ide.md says, 4 points
        # more above the popup and below it.
        self.assertEqual(live.shape[:2], (before.shape[0] + 8, before.shape[1]))
        self.quit()
        self.open()
        self.console()
        self.assertAgrees(self.editor_shot(), live, "ide-margin-after-a-new-start")


class FieldDialog(IDETest):
    def testAValueOfTwoHundredCharactersIsShownTypedAndStored(self):
        self.open_console()
        self.open_kerf_styles()
        self.console_clicked(FOOTER_NODE)
        self.console_clicked(ADD_ATTRIBUTE)
        value = ("note-" + "0123456789" * 20)[:200]
        self.type_in_console("n", "o", "t", "e", "Tab")
        xdotool("type", "--delay", 5, value)
        # The field scrolls with the caret as the value is typed, by as much as the keys came at a time: back at
        # its start it always shows the same.
        self.type_in_console("Home")
        shot = self.console_shot()
        x, y, width, height = DIALOG_BOX
        dialog = shot[y:y + height, x:x + width]
        self.assertLooksLikeTheGuide(dialog, "ide-field-dialog")
        self.console_clicked(DIALOG_OK)
        self.quit()
        prefs = os.path.join(self.folder, "data", "Orvane", "Kerf", "prefs")
        with open(prefs, "rb") as file:
            self.assertIn(value.encode(), file.read(), "the edited sheet holds the whole value")


class Inspector(IDETest):
    def testAWidgetClickedWhileTheInspectorTracksIsFramedAndShown(self):
        self.open_console()
        self.console_clicked(self.tab(TABS["UI"]))
        before = self.console_clicked(TRACK)
        unframed = self.editor_shot()
        self.click(*editor_test.SLICE_MODE)
        self.key("Escape")
        page = self.console_shot(unlike=before)
        self.assertLooksLikeTheGuide(page, "ide-inspector")
        self.assertSelected(page, TRACK, "the inspector's Track")
        # The inspector frames the object in red in the editor's own window.
        framed = self.editor_shot()
        red = (framed[..., 0] > 200) & (framed[..., 1] < 60) & (framed[..., 2] < 60)
        was_red = (unframed[..., 0] > 200) & (unframed[..., 1] < 60) & (unframed[..., 2] < 60)
        rows, columns = numpy.nonzero(red & ~was_red)
        self.assertTrue(len(rows), "no red frame")
        x, y = editor_test.SLICE_MODE
        self.assertTrue(columns.min() <= x <= columns.max() and rows.min() <= y <= rows.max(),
                        f"the frame spans x {columns.min()}..{columns.max()}, y {rows.min()}..{rows.max()}")

    def testAWidgetClickedWhileTheBuilderTracksOpensItsSheetAtItsStyle(self):
        self.open_console()
        self.open_kerf_styles()
        self.console_clicked(TRACK)
        before = self.console_shot()
        # The slice-mode popup at the top of SLICE takes the focus.
        self.click(*editor_test.SLICE_MODE)
        self.key("Escape")
        page = self.console_shot(unlike=before)
        self.assertLooksLikeTheGuide(page, "ide-tracked-style")
        # Tracking had put Track off in the picture while it still tracked.
        self.assertSelected(page, TRACK, "the Builder's Track")

    def testThePerformancePageCountsObjectsFontsAndCachesFromItsFirstFrame(self):
        # "Object Count" stayed blank until the editor changed; "Fonts" and "Cached Paints" read 0.
        self.open_console()
        self.console_clicked(self.tab(TABS["UI"]))
        page = self.console_clicked(PERFORMANCE_TAB)
        x0, x1 = VALUE_COLUMNS
        rows = (("Object Count", OBJECT_COUNT_ROW), ("Fonts", FONTS_ROW), ("Cached Paints", CACHED_PAINTS_ROW))
        for name, row in rows:
            y = FIRST_ROW_MIDDLE + row * ROW_PITCH
            columns = numpy.nonzero((page[y - 8:y + 8, x0:x1] < 100).all(axis=2).any(axis=0))[0]
            self.assertTrue(len(columns), f"{name} shows a number")
            # The editor's objects, the IDE's and the editor's fonts and caches run into the tens and hundreds: a
            # lone 0 is one digit, 7 points wide.
            self.assertGreater(columns.max() - columns.min(), 9, f"{name} shows two digits or more")

    def testTheLayersPageReadsDarkOnTheAccent(self):
        # Its switched-on kinds drew grey text on the bright accent.
        self.open_console()
        self.console_clicked(self.tab(TABS["UI"]))
        page = self.console_clicked(LAYERS_TAB)
        row = page[FIRST_ROW_MIDDLE - 8:FIRST_ROW_MIDDLE + 8, 0:200]
        self.assertTrue((numpy.abs(page[FIRST_ROW_MIDDLE, 300] - ACCENT) <= 2).all(), "the row is selected")
        self.assertLess(row.min(axis=2).min(), 60, "its key reads dark")


class ConsolePlace(IDETest):
    """Where the first Ctrl+Shift+D puts the console on a screen of SCREEN, as numbers."""

    def rectangles(self):
        """The console's and the editor's rectangles on the screen, (x, y, width, height), once both show."""
        self.open_console()
        self.console_shot()
        found = {window: (x, y, width, height) for window, _, x, y, width, height in top_windows()}
        return found[self.console_window], found[self.editor_window()]

    def assertTabsInView(self, console):
        """The screen shows the console's tab bar as the console draws it: no window covers its icons."""
        x, y, width, _ = console
        shown = grab("root")[y:y + TAB_BAR_HEIGHT, x:x + width]
        self.assertTrue(agree(shown, self.console_shot()[:TAB_BAR_HEIGHT]), "the console's tabs are covered")


class ConsoleOnANarrowScreen(ConsolePlace):
    SCREEN = "1280x800"

    def testTheConsoleLiesOverTheEditorAtTheRightEdgeWithItsTabsInView(self):
        # No room beside the editor at 128..1113: it used to open under it, 281 points and its tab icons hidden.
        console, editor = self.rectangles()
        self.assertEqual(editor, (128, 64, 985, 712))
        self.assertEqual(console, (832, 48, 448, 704))
        self.assertTabsInView(console)


class ConsoleOnAWideScreen(ConsolePlace):
    SCREEN = "1920x1080"

    def testTheConsoleLiesBesideTheEditor(self):
        console, editor = self.rectangles()
        self.assertEqual(console, (1472, 48, 448, 984))
        self.assertGreaterEqual(console[0], editor[0] + editor[2], "clear of the editor")
        self.assertTabsInView(console)


if __name__ == "__main__":
    unittest.main()
