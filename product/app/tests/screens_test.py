#!/usr/bin/python3
"""The screens a musician meets, reached through the X server as the musician reaches them and compared with
references in data/screens-*.png (KERF_UPDATE_REFERENCES=1 writes them instead): the Assignment Manager pane,
the footer with one, two and three modulators and its next page, the envelope and LFO tabs with their knobs named,
the chosen effect slot and the sends, the slice-mode and split-count menus with their choice marked, Setup's Size
popup and its menu, both batch-import dialogs, the player view signed out and the way back from it, the QuickStart
guide's exit button over the footer, MIDI learn with a controller on the application's MIDI input, and Ctrl+W's
window sizes. The build passes what editor_test.py takes.

    screens_test.py Screens.testTheAssignmentManagerPaneIsARowAListAndARow
"""

import os
import time
import unittest

import mido
import numpy

import editor_test as editor

# Places measured on the references, in the window's pixels (985 x 712 at every start).
# The side pane's Assignment Manager tab.
ASSIGNMENTS_TAB = (116, 15)
# The Amp, Mod and LFO tabs of the envelopes' section.
MOD_TAB, LFO_TAB = (437, 241), (473, 241)
# The second effect slot and the sends' tab of the FX section.
FX2_SLOT, AUX_TAB = (665, 502), (427, 477)
SLOTS_ROW = (slice(490, 514), slice(600, 760))
# The footer's add popup as it stands after none, one and two modulators, and its menu's "Velocity" right of it.
ADD_POPUPS = ((432, 698), (612, 698), (792, 698))
VELOCITY_RIGHT, VELOCITY_ROW = 10, 519
# The footer's next-page arrow at the matrix's far end.
NEXT_PAGE = (875, 698)
# Setup's "User Interface" tab and its Size popup, as Setup stands at a first start.
INTERFACE_TAB, SIZE_POPUP = (535, 135), (580, 223)
# The main menu, its "Batch Import" entry and that entry's "REX" and "RMX"; a wizard's "Cancel".
MAIN_MENU, BATCH_IMPORT, REX, RMX = (241, 15), (218, 175), (336, 175), (336, 197)
CANCEL = (371, 529)
# The header's player button; in the player view its "Back to Editor" lies over the same place.
PLAYER_BUTTON = (966, 16)
# The main menu's "QuickStart Guide"; the guide's "Exit QuickStart Guide" at the view's foot, over the footer.
QUICKSTART = (228, 235)
EXIT_GUIDE, EXIT_BOX = (492, 684), (slice(670, 699), slice(420, 565))


class ScreensTest(editor.EditorTest):
    def assertLooksLike(self, shot, name):
        editor.assert_like_reference(self, shot, f"screens-{name}", "screens_test")

    def started(self):
        """A first start with Setup closed; the screenshot."""
        self.open()
        return self.closeSetup()

    def clickedChanging(self, place, before, box):
        """Clicks at place; the screenshot once the box (rows, columns) of the window has changed from before and
        settled: a change too small for the whole picture to count as one."""
        self.click(*place)
        deadline = time.monotonic() + 30
        while not (numpy.abs(editor.grab(self.window)[box] - before[box]) > editor.pictures.CHANNEL_TOLERANCE).any():
            self.assertLess(time.monotonic(), deadline, "the box never changed")
            time.sleep(0.1)
        return self.screenshot()

    def addVelocity(self, popup, before):
        """Velocity from the add menu of the popup at popup; the screenshot once the row shows."""
        menu = self.clicked(popup, before)
        return self.clicked((popup[0] + VELOCITY_RIGHT, VELOCITY_ROW), menu)


class Screens(ScreensTest):
    def testTheAssignmentManagerPaneIsARowAListAndARow(self):
        # Its header was a block 240 high, its footer a column whose buttons read "LearnClear".
        started = self.started()
        self.assertLooksLike(self.clicked(ASSIGNMENTS_TAB, started), "assignments")
        self.quit()

    def testEachModulatorRowIsWholeInTheFooterAndTheRowsPage(self):
        # The row's amount knob showed its top half, its texts were cut at the window's foot.
        shot = self.loaded()
        for count, popup in enumerate(ADD_POPUPS, 1):
            shot = self.addVelocity(popup, shot)
            self.assertLooksLike(shot, f"modulators-{count}")
        self.assertLooksLike(self.clicked(NEXT_PAGE, shot), "modulators-next")
        self.quit()

    def testTheEnvelopeAndLfoKnobsAreNamedUnderThem(self):
        shot = self.loaded()
        shot = self.clicked(MOD_TAB, shot)
        self.assertLooksLike(shot, "mod-tab")
        self.assertLooksLike(self.clicked(LFO_TAB, shot), "lfo-tab")

    def testTheChosenEffectSlotIsMarkedAndTheSendsKeepTheirRoom(self):
        # FX2 clicked looked as the others; "SEND 1" sat in the section's corner and the page shrank on Aux.
        shot = self.clickedChanging(FX2_SLOT, self.loaded(), SLOTS_ROW)
        self.assertLooksLike(shot, "fx2")
        self.assertLooksLike(self.clicked(AUX_TAB, shot), "aux")

    def testTheSliceModeAndSplitCountMenusMarkTheirChoice(self):
        shot = self.clicked(editor.SLICE_MODE, self.loaded())
        self.assertLooksLike(shot, "slice-modes")
        shot = self.clicked(editor.SLICE_MODE_SPLIT, shot)
        self.assertLooksLike(self.clicked(editor.SUB_POPUP, shot), "split-counts")
        self.quit()

    def testSetupsSizePopupShowsItsArrowBesideItsValueAndMarksTheSizeInUse(self):
        # The arrow lay over the last letter of "Medium"; the menu marked no size.
        self.open()
        shot = self.clicked(INTERFACE_TAB, self.screenshot())
        self.assertLooksLike(shot, "setup-interface")
        self.assertLooksLike(self.clicked(SIZE_POPUP, shot), "setup-sizes")

    def testBothBatchImportsShowTheirPathsClearOfTheArrows(self):
        # The arrows lay over the "h" of "Select Path" and over the output path.
        started = self.started()
        for entry, name in ((REX, "import-rex"), (RMX, "import-rmx")):
            shot = self.clicked(BATCH_IMPORT, self.clicked(MAIN_MENU, started))
            shot = self.clicked(entry, shot)
            self.assertLooksLike(shot, name)
            self.assertAgrees(self.clicked(CANCEL, shot), started, f"{name}-cancelled")
        self.quit()

    def testTheQuickStartGuidesExitIsAButtonOfItsOwnOverTheFooter(self):
        # Its text stood over the first modulator's knob, the knob's arc through its letters.
        before = self.addVelocity(ADD_POPUPS[0], self.loaded())
        guide = self.clicked(QUICKSTART, self.clicked(MAIN_MENU, before))
        self.assertLooksLike(guide, "quickstart")
        box = guide[EXIT_BOX]
        # The knob's colour, dimmed by the guide, would be green and red well over blue.
        self.assertEqual(int(((box[..., 1] - box[..., 2]) > 60).sum()), 0, "the knob shows through the button")
        self.assertAgrees(self.clicked(EXIT_GUIDE, guide), before, "quickstart-ended")
        self.quit()

    def testThePlayerViewSignedOutSaysWhatToDoAndLeadsBack(self):
        # A near-black page with stray controls and a small icon back.
        loaded = self.loaded()
        player = self.clicked(PLAYER_BUTTON, loaded)
        self.assertLooksLike(player, "player")
        self.assertAgrees(self.clicked(PLAYER_BUTTON, player), loaded, "player-left")
        self.quit()


class MidiLearn(ScreensTest):
    """MIDI learn in the Assignment Manager, with a controller on the application's own MIDI input: the virtual
    source playing a file of controller 74 at 64, a message every tenth of a second for as long as the test."""

    # The Assignment Manager's rows of "Gain" and of the "Pan" that follows it, its "Learn" button, and the mix
    # section's "Pan" knob with its name.
    GAIN_ROW, LEARN = (25, 168), (22, 696)
    LEARN_BOX = (slice(684, 708), slice(2, 44))
    PAN_BOX = (slice(634, 684), slice(722, 772))
    # The row's box for the assigned controller, at the pane's right.
    GAIN_ASSIGNED_BOX = (slice(158, 178), slice(196, 256))

    def setUp(self):
        super().setUp()
        self.controller = os.path.join(self.folder, "controller.mid")
        midi = mido.MidiFile(type=0, ticks_per_beat=480)
        track = mido.MidiTrack()
        midi.tracks.append(track)
        # At 120 beats per minute a tenth of a second is 96 ticks.
        for _ in range(6000):
            track.append(mido.Message("control_change", control=74, value=64, time=96))
        midi.save(self.controller)

    @staticmethod
    def accent(shot, box):
        """The pixels of the accent colour (230, 255, 4) in box."""
        part = shot[box]
        return int(((part[..., 0] > 180) & (part[..., 1] > 200) & (part[..., 2] < 90)).sum())

    def changing(self, box, what):
        """Two captures that differ in box, a fifth of a second apart at most: what keeps changing there."""
        deadline = time.monotonic() + 30
        last = editor.grab(self.window)
        while True:
            time.sleep(0.2)
            shot = editor.grab(self.window)
            if (numpy.abs(shot[box] - last[box]) > editor.pictures.CHANNEL_TOLERANCE).any():
                return shot
            self.assertLess(time.monotonic(), deadline, f"{what} never changed")
            last = shot

    def until(self, holds, what):
        """The first capture for which holds(capture) is true."""
        deadline = time.monotonic() + 30
        while True:
            shot = editor.grab(self.window)
            if holds(shot):
                return shot
            self.assertLess(time.monotonic(), deadline, what)
            time.sleep(0.1)

    def testLearnFlashesItsButtonOutlinesTheControlItWaitsForAndTheListShowsTheControllerLearned(self):
        # A click on "Learn" changed nothing on the screen: nobody could tell that Kerf waited for a controller.
        self.open(KERF_MIDI_FILE=self.controller)
        pane = self.clicked(ASSIGNMENTS_TAB, self.closeSetup())
        before = self.clicked(self.GAIN_ROW, pane)
        self.assertEqual(self.accent(before, self.PAN_BOX), self.accent(pane, self.PAN_BOX))
        self.click(*self.LEARN)
        editor.xdotool("mousemove", *editor.OUTSIDE)
        # Kept learning: the first controller goes to "Gain", the selection to "Pan", whose knob waits for the next.
        learning = self.until(lambda shot: self.accent(shot, self.PAN_BOX) > self.accent(before, self.PAN_BOX) + 40,
                              "the Pan knob was never outlined")
        self.changing(self.LEARN_BOX, "the Learn button")
        self.assertTrue((numpy.abs(learning[self.GAIN_ASSIGNED_BOX] - before[self.GAIN_ASSIGNED_BOX]) >
                         editor.pictures.CHANNEL_TOLERANCE).any(), "the Gain row shows no controller")
        # "Learn" again ends learning: the outline goes, the button stands still, the row keeps its controller.
        self.click(*self.LEARN)
        learned = self.screenshot(unlike=learning)
        self.assertEqual(self.accent(learned, self.PAN_BOX), self.accent(before, self.PAN_BOX))
        self.assertLooksLike(learned, "learned")
        self.quit()


class WindowSizes(ScreensTest):
    """Ctrl+W on a screen of 1280 x 800: the window's own size, 1280 x 720, 1920 x 1080 held to the screen with a
    notification, and its own size again."""

    # In the window held to the screen, the left end of the notification that says so, and the level above the
    # footer's grey that tells it is shown.
    NOTICE_BOX, NOTICE_LEVEL = (slice(732, 744), slice(276, 284)), 30

    def noticed(self, shown):
        """The window once the notification's box is shown (or gone, shown False)."""
        deadline = time.monotonic() + 30
        while True:
            shot = editor.grab(self.window)
            if shot.shape[0] > self.NOTICE_BOX[0].stop and (shot[self.NOTICE_BOX].mean() > self.NOTICE_LEVEL) == shown:
                return shot
            self.assertLess(time.monotonic(), deadline, "the notification never " + ("showed" if shown else "went"))
            time.sleep(0.1)

    def testCtrlWTurnsThroughTheSizesFilledByThePageAndBack(self):
        # A black band lay under the page, 1920 x 1080 went past the screen and the own size never came back.
        loaded = self.loaded()
        self.key("ctrl+w")
        shot = self.settled(loaded)
        self.assertLooksLike(shot, "window-1280x720")
        self.key("ctrl+w")
        # The screen is too small: the window takes the screen's size, and a notification says so and goes.
        self.noticed(True)
        self.noticed(False)
        shot = self.settled()
        self.assertLooksLike(shot, "window-1920x1080-on-1280x800")
        self.key("ctrl+w")
        self.assertAgrees(self.screenshot(unlike=shot), loaded, "window-own-again")
        self.quit()


class LargeWindowSizes(ScreensTest):
    """Ctrl+W on a screen that holds 1920 x 1080."""

    SCREEN = "1920x1200"

    def testCtrlWReachesTheLargestSizeFilledByThePage(self):
        loaded = self.loaded()
        self.key("ctrl+w")
        shot = self.settled(loaded)
        self.key("ctrl+w")
        self.assertLooksLike(self.settled(shot), "window-1920x1080")
        self.quit()


if __name__ == "__main__":
    unittest.main()
