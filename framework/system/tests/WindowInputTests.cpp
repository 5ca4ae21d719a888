/*
 * Sends real pointer and keyboard input to a window and compares the lines its recording client
 * wrote with the expected ones. The input leaves from xdotool or from the test's own X connection,
 * passes through the server and reaches the client only while the main loop runs, which is why an
 * input is followed by RunUntil. Tests clear the recorded events just before the input they
 * measure, so that lines from the setup cannot satisfy a wait. Button and key state outlives a
 * single event, so what a test presses it also releases.
 */
#include "framework/system/tests/WindowFixture.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace Vantor::System::Linux {
namespace {

class WindowInputTest : public WindowTest {
 protected:
  /// A shown window at (50, 60), 300 by 200, with the pointer over it.
  System::Window& MakeTarget() {
    System::Window& window = MakeWindow(kWindowStyleTitled, {50, 60, 300, 200});
    // Waiting for this move gets the first enter and move lines recorded before a test clears the
    // events. With the window at (50, 60), the pointer ends up at (200, 160) on the screen.
    EXPECT_TRUE(XDoTool({"mousemove", "--window", Id(window), "150", "100"}));
    EXPECT_TRUE(RunUntil([&] { return mClient.Has("move 150 100"); }));
    return window;
  }

  // xdotool takes the X window's number as decimal text, and with --window it counts the
  // coordinates from that window's corner.
  static std::string Id(System::Window& window) { return std::to_string(GetXWindow(window)); }
};

TEST_F(WindowInputTest, PointerPositionsCountFromTheViewsTopLeftCorner) {
  System::Window& window = MakeWindow(kWindowStyleTitled, {50, 60, 300, 200});
  // (0, 0) and (299, 199) are the first and last pixels of a 300 by 200 window, so an offset of
  // one pixel at either end would show.
  const Point<int> kPoints[] = {{10, 20}, {0, 0}, {299, 199}, {150, 7}};
  for (const Point<int>& point : kPoints) {
    ASSERT_TRUE(XDoTool({"mousemove", "--window", Id(window), std::to_string(point.x), std::to_string(point.y)}));
    EXPECT_TRUE(RunUntil([&] { return mClient.lastMove == point; })) << point.x << ", " << point.y;
  }
  // All four points lie inside the window, so the pointer comes in once and does not go out.
  EXPECT_EQ(mClient.Count("enter"), 1u);
  EXPECT_EQ(mClient.Count("leave"), 0u);
}

TEST_F(WindowInputTest, LeavingAndComingBackToTheSamePlaceIsReported) {
  System::Window& window = MakeTarget();
  // The window covers (50, 60) to (350, 260), which leaves this point well outside.
  ASSERT_TRUE(XDoTool({"mousemove", "1000", "700"}));
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("leave"); }));
  // Without this the move recorded by MakeTarget would end the wait below before the pointer had
  // come back.
  mClient.events.clear();
  ASSERT_TRUE(XDoTool({"mousemove", "--window", Id(window), "150", "100"}));
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("move 150 100"); }));
  // The position is the same as the last one reported before leaving. Treating it as no movement
  // would lose the return.
  EXPECT_EQ(mClient.Matching("enter").size(), 1u);
}

TEST_F(WindowInputTest, ClickReportsPressAndRelease) {
  MakeTarget();
  mClient.events.clear();
  ASSERT_TRUE(XDoTool({"click", "1"}));
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("up 0"); }));
  EXPECT_EQ(mClient.Matching("down"), (std::vector<std::string>{"down 0 0"}));
  EXPECT_EQ(App::GetInstance().GetButtonMask(), 0);
}

TEST_F(WindowInputTest, SecondClickSoonAfterTheFirstIsADoubleClick) {
  MakeTarget();
  mClient.events.clear();
  // The three presses come 60 ms apart. The third is again a double click, as it follows the
  // second as closely as the second follows the first.
  ASSERT_TRUE(XDoTool({"click", "--repeat", "3", "--delay", "60", "1"}));
  EXPECT_TRUE(RunUntil([&] { return mClient.Count("up") == 3; }));
  EXPECT_EQ(mClient.Matching("down"), (std::vector<std::string>{"down 0 0", "down 0 1", "down 0 1"}));
}

TEST_F(WindowInputTest, SecondaryPressesComeFromTheRightButtonOnly) {
  MakeTarget();
  mClient.events.clear();
  ASSERT_TRUE(XDoTool({"click", "3"}));
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("up 1"); }));
  EXPECT_EQ(mClient.Matching("down"), (std::vector<std::string>{"down 1 0"}));
  EXPECT_EQ(mClient.Count("up 0"), 0u);
}

TEST_F(WindowInputTest, ControlClickIsACommandClickOfThePrimaryButton) {
  // Control-click used to be reported as the secondary button, so no
  // Command-click (Command is Control here) ever reached the client.
  System::Window& window = MakeTarget();
  ASSERT_TRUE(Focus(window));
  for (const bool focused : {true, false}) {
    if (!focused) {
      // Without the keyboard the view learns of Control from the press alone.
      XSetInputFocus(mPeer, None, RevertToNone, CurrentTime);
      XSync(mPeer, False);
      ASSERT_TRUE(RunUntil([&] { return mClient.Has("lose"); }));
    }
    unsigned char modifiers = 0;
    // The modifiers are read inside the press callback, because xdotool has let go of Control
    // again by the time RunUntil returns.
    mClient.onDown = [&] { modifiers = App::GetInstance().GetModifierKeys(); };
    mClient.events.clear();
    ASSERT_TRUE(XDoTool({"keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
    EXPECT_TRUE(RunUntil([&] { return mClient.Has("up 0"); })) << focused;
    EXPECT_EQ(mClient.Count("down 0"), 1u) << "one primary press; focused " << focused;
    EXPECT_EQ(mClient.Count("down 1") + mClient.Count("up 1"), 0u) << focused;
    EXPECT_EQ(modifiers & 8, 8) << "Command is held at the press; focused " << focused;
    // The callback refers to a variable of this round, so it is taken off before that variable
    // goes out of scope.
    mClient.onDown = nullptr;
  }
}

TEST_F(WindowInputTest, PressOfAnotherButtonWhileOneIsHeldIsIgnored) {
  MakeTarget();
  mClient.events.clear();
  // A single xdotool run keeps the order fixed: button 1 goes down, button 3 goes down and up,
  // then button 1 goes up.
  ASSERT_TRUE(XDoTool({"mousedown", "1", "click", "3", "mouseup", "1"}));
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("up 0"); }));
  // Gives a wrongly reported line of button 3 time to arrive before the counts are compared.
  RunFor(50);
  EXPECT_EQ(mClient.Matching("down"), (std::vector<std::string>{"down 0 0"}));
  EXPECT_EQ(mClient.Matching("up"), (std::vector<std::string>{"up 0"}));
}

TEST_F(WindowInputTest, WheelStepsReportTheirDirection) {
  MakeTarget();
  struct Case {
    const char* button;
    const char* reported;
  };
  // X has no wheel events of its own here: a wheel step arrives as a click of button 4 to 7, which
  // is why each case also checks that no press was reported.
  constexpr Case kCases[] = {{"4", "wheel 0 1"}, {"5", "wheel 0 -1"}, {"6", "wheel 1 0"}, {"7", "wheel -1 0"}};
  for (const Case& test : kCases) {
    mClient.events.clear();
    ASSERT_TRUE(XDoTool({"click", test.button}));
    EXPECT_TRUE(RunUntil([&] { return mClient.Has(test.reported); })) << test.button;
    EXPECT_EQ(mClient.Count("down"), 0u) << "the wheel is no press";
  }
}

TEST_F(WindowInputTest, KeysReportTheirCodesAndTextKeysTheirCharacters) {
  System::Window& window = MakeTarget();
  ASSERT_TRUE(Focus(window));
  struct Case {
    std::vector<std::string> input;
    std::vector<std::string> reported;
  };
  // The lists are compared whole and in order. Return, Escape or F1 therefore also assert by their
  // missing "char" line that these keys type nothing, and "a" asserts that the key comes before
  // its character.
  const Case kCases[] = {
      {{"key", "a"}, {"key 44 0", "char 97", "release 44"}},
      // Shift reaches the client as a modifier change, code 0.
      {{"keydown", "shift", "key", "a", "keyup", "shift"},
       {"key 0 0", "key 44 0", "char 65", "release 44", "release 0"}},
      {{"key", "2"}, {"key 34 0", "char 50", "release 34"}},
      {{"key", "space"}, {"key 16 0", "char 32", "release 16"}},
      {{"key", "Return"}, {"key 14 0", "release 14"}},
      {{"key", "Escape"}, {"key 15 0", "release 15"}},
      {{"key", "BackSpace"}, {"key 17 0", "release 17"}},
      {{"key", "Delete"}, {"key 19 0", "release 19"}},
      {{"key", "Tab"}, {"key 13 0", "release 13"}},
      {{"key", "F1"}, {"key 1 0", "release 1"}},
      {{"key", "F12"}, {"key 12 0", "release 12"}},
      {{"key", "Up"}, {"key 24 0", "release 24"}},
      {{"key", "Right"}, {"key 27 0", "release 27"}},
      {{"key", "Page_Down"}, {"key 23 0", "release 23"}},
      {{"key", "KP_Add"}, {"key 31 0", "char 43", "release 31"}},
      {{"key", "bracketleft"}, {"key 70 0", "char 91", "release 70"}},
      // Shift+"=" is "+". Its release comes after Shift's and still ends
      // the "+" key; looked up by its character then, "=", it would stay down.
      {{"keydown", "shift", "keydown", "equal", "keyup", "shift", "keyup", "equal"},
       {"key 0 0", "key 31 0", "char 43", "release 0", "release 31"}},
  };
  for (const Case& test : kCases) {
    mClient.events.clear();
    ASSERT_TRUE(XDoTool(test.input));
    EXPECT_TRUE(RunUntil([&] { return mClient.events.size() >= test.reported.size(); })) << test.input.back();
    // The wait above ends as soon as enough lines are there. This lets a surplus line arrive too,
    // which would then break the comparison.
    RunFor(20);
    EXPECT_EQ(mClient.events, test.reported) << test.input.back();
  }
  // The App keeps one flag for each key code. A release matched to another code than its press
  // would leave a flag set here, even if the client's lines looked right.
  for (unsigned int code = 0; code < kKeyCount; ++code) EXPECT_EQ(mApp->GetKeyDownFlags()[code], 0) << code;
}

TEST_F(WindowInputTest, KeyTheClientDeclinesTypesNoCharacter) {
  System::Window& window = MakeTarget();
  ASSERT_TRUE(Focus(window));
  // OnKeyPress now answers false, which is how a client declines a key. Its release is reported
  // all the same, and waiting for it means a character would have come by then.
  mClient.takeKeys = false;
  mClient.events.clear();
  ASSERT_TRUE(XDoTool({"key", "b"}));
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("release 45"); }));
  EXPECT_TRUE(mClient.Has("key 45 0"));
  EXPECT_EQ(mClient.Count("char"), 0u);
}

// Stands in for the receiver of shortcuts the client did not take and writes down each one. Take
// is a plain function, so the object travels in the user pointer; its true answer says the
// shortcut was used.
struct Shortcuts {
  static bool Take(void* user, wchar_t character, unsigned char modifiers) {
    static_cast<Shortcuts*>(user)->seen.push_back({character, modifiers});
    return true;
  }
  std::vector<std::pair<wchar_t, unsigned char>> seen;
};

TEST_F(WindowInputTest, ControlShortcutsTheClientLeavesGoOnAndNeverType) {
  System::Window& window = MakeTarget();
  ASSERT_TRUE(Focus(window));
  Shortcuts shortcuts;
  View::SetKeyEquivalentHandler(Shortcuts::Take, &shortcuts);
  for (const bool taken : {false, true}) {
    mClient.takeKeys = taken;
    mClient.events.clear();
    shortcuts.seen.clear();
    ASSERT_TRUE(XDoTool({"key", "ctrl+q"}));
    // Code 0 is a modifier, here Control, whose release belongs to the end of the shortcut.
    EXPECT_TRUE(RunUntil([&] { return mClient.Has("release 0"); }));
    EXPECT_TRUE(mClient.Has("key 60 0"));
    EXPECT_EQ(mClient.Count("char"), 0u) << "Command keys type nothing";
    if (taken)
      EXPECT_TRUE(shortcuts.seen.empty()) << "a key the client took goes no further";
    else
      EXPECT_EQ(shortcuts.seen, (std::vector<std::pair<wchar_t, unsigned char>>{{L'q', 8}}));
  }
  // The handler belongs to the View class and not to one window, and it points at a local of this
  // test, so it is taken off once both rounds are done.
  View::SetKeyEquivalentHandler(nullptr, nullptr);
}

TEST_F(WindowInputTest, TextOutsideAsciiArrivesAsItsCharacter) {
  System::Window& window = MakeTarget();
  ASSERT_TRUE(Focus(window));
  // A spare key of the server's keyboard types "é", so xdotool does not
  // remap one behind the window's back.
  int lowest = 0;
  int highest = 0;
  XDisplayKeycodes(mPeer, &lowest, &highest);
  int perCode = 0;
  // Keeps all the symbols of the highest key code, perCode of them, so that the keyboard can be
  // put back as it was.
  KeySym* saved = XGetKeyboardMapping(mPeer, static_cast<KeyCode>(highest), 1, &perCode);
  KeySym eacute[1] = {XK_eacute};
  XChangeKeyboardMapping(mPeer, highest, 1, eacute, 1);
  XSync(mPeer, False);
  // The server announces a new keyboard mapping with an event. The loop has to run for the window
  // to learn of it before the key is pressed.
  RunFor(50);
  mClient.events.clear();
  // A number makes xdotool press that key code directly. The check is an EXPECT so that a failure
  // still goes on to restore the mapping below.
  EXPECT_TRUE(XDoTool({"key", std::to_string(highest)}));
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("release 0"); }));
  XChangeKeyboardMapping(mPeer, highest, perCode, saved, 1);
  XFree(saved);
  XSync(mPeer, False);
  EXPECT_TRUE(mClient.Has("key 0 0")) << "a character the key table lacks has code 0";
  // 233 is 0xE9, the code point of "é".
  EXPECT_TRUE(mClient.Has("char 233"));
}

TEST_F(WindowInputTest, HeldKeyRepeatsAndIsReleasedOnce) {
  System::Window& window = MakeTarget();
  ASSERT_TRUE(Focus(window));
  unsigned int delay = 0;
  unsigned int interval = 0;
  // The repeat rate belongs to the server's keyboard, so it is read first and set back at the end.
  // A delay of 60 ms and an interval of 15 ms make the repeats come quickly.
  XkbGetAutoRepeatRate(mPeer, XkbUseCoreKbd, &delay, &interval);
  XkbSetAutoRepeatRate(mPeer, XkbUseCoreKbd, 60, 15);
  XSync(mPeer, False);
  mClient.events.clear();
  ASSERT_TRUE(XDoTool({"keydown", "c"}));
  // The second number is the repeat flag. Two repeats show that the key goes on repeating and was
  // not just reported twice.
  EXPECT_TRUE(RunUntil([&] { return mClient.Count("key 46 1") >= 2; }));
  ASSERT_TRUE(XDoTool({"keyup", "c"}));
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("release 46"); }));
  XkbSetAutoRepeatRate(mPeer, XkbUseCoreKbd, delay, interval);
  XSync(mPeer, False);
  RunFor(30);
  // Plain X auto-repeat sends a release and a press for every repeat. The client must see one
  // first press and one release, however many repeats lay between them.
  EXPECT_EQ(mClient.Count("key 46 0"), 1u);
  EXPECT_EQ(mClient.Count("release 46"), 1u);
}

TEST_F(WindowInputTest, LosingFocusReleasesHeldKeysButNotModifiers) {
  System::Window& window = MakeTarget();
  ASSERT_TRUE(Focus(window));
  ASSERT_TRUE(XDoTool({"keydown", "shift", "keydown", "a"}));
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("key 44 0"); }));
  mClient.events.clear();
  // Another program takes the keyboard while both keys are down.
  const ::Window other = XCreateSimpleWindow(mPeer, mRoot, 600, 500, 50, 50, 0, 0, 0);
  // The server gives the keyboard only to a window that is viewable, so the other window is mapped
  // before it gets the focus.
  XMapWindow(mPeer, other);
  XSync(mPeer, False);
  XSetInputFocus(mPeer, other, RevertToPointerRoot, CurrentTime);
  XSync(mPeer, False);
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("lose"); }));
  // The letter is released before the client hears of the loss. Shift is missing from the list, as
  // its state is settled only when the keyboard comes back.
  EXPECT_EQ(mClient.events, (std::vector<std::string>{"release 44", "lose"}));
  // Both keys go up while the other window has the keyboard, so no release event reaches the
  // window under test.
  ASSERT_TRUE(XDoTool({"keyup", "a", "keyup", "shift"}));
  // Coming back, the window learns that Shift went up meanwhile.
  mClient.events.clear();
  ASSERT_TRUE(Focus(window));
  // The modifier is brought up to date before the focus is reported, so that the client does not
  // start with a stale Shift.
  EXPECT_EQ(mClient.events, (std::vector<std::string>{"release 0", "focus"}));
  EXPECT_EQ(mClient.Count("release 44"), 0u) << "the key was released once";
  XDestroyWindow(mPeer, other);
}

TEST_F(WindowInputTest, LosingFocusEndsAHeldPress) {
  System::Window& window = MakeTarget();
  ASSERT_TRUE(Focus(window));
  ASSERT_TRUE(XDoTool({"mousedown", "1"}));
  ASSERT_TRUE(RunUntil([&] { return mClient.Has("down 0 0"); }));
  mClient.events.clear();
  // Takes the keyboard from every window while the button is still physically down.
  XSetInputFocus(mPeer, None, RevertToNone, CurrentTime);
  XSync(mPeer, False);
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("lose"); }));
  EXPECT_EQ(mClient.Matching("up"), (std::vector<std::string>{"up 0"}));
  EXPECT_EQ(mApp->GetButtonMask(), 0);
  // The press has already been ended for the client, so this release must not add a second "up 0".
  ASSERT_TRUE(XDoTool({"mouseup", "1"}));
  RunFor(30);
  EXPECT_EQ(mClient.Count("up"), 1u) << "the real release finds no press to end";
}

TEST_F(WindowInputTest, IncrementalMouseAddsUpMovementWhileThePointerIsHeldInPlace) {
  System::Window& window = MakeTarget();
  // The same point where MakeTarget left the pointer, so the first movement already counts from
  // the anchor.
  const Point<int> anchor{150, 100};
  Point<int> total{0, 0};
  bool captured = false;
  unsigned int standstills = 0;
  // What the GUI does during an incremental capture: take each position as
  // the movement since it put the pointer back, and put it back again.
  mClient.onDown = [&] { captured = true; };
  mClient.onUp = [&] { captured = false; };
  // A step of (3, -2) arrives as (153, 98), adds (3, -2) to the total, and the pointer is sent
  // back to (150, 100). If a second step reached the server before that warp, the raw position
  // would be (156, 96) and would add 6 where the user moved 3. The sum comes out right only if the
  // window reports such a move relative to where the pointer really was.
  mClient.onMove = [&](int x, int y) {
    if (!captured) return;
    if (x == anchor.x && y == anchor.y) ++standstills;
    total = {total.x + x - anchor.x, total.y + y - anchor.y};
    window.SetMousePosition(anchor);
  };
  ASSERT_TRUE(XDoTool({"mousedown", "1"}));
  ASSERT_TRUE(RunUntil([&] { return captured; }));
  // The user moves in bursts; moves made before the window's warp back reach
  // the server first and count from where the pointer was.
  const Point<int> kStep{3, -2};
  constexpr int kBursts = 4;
  constexpr int kStepsPerBurst = 6;
  for (int burst = 0; burst < kBursts; ++burst) {
    for (int step = 0; step < kStepsPerBurst; ++step) {
      // Without a destination window XWarpPointer moves the pointer by an offset, as a mouse does.
      // The flush sends each step at once instead of leaving it in Xlib's buffer.
      XWarpPointer(mPeer, None, None, 0, 0, 0, 0, kStep.x, kStep.y);
      XFlush(mPeer);
    }
    // Six steps are made in each burst, so the total must be (18, -12) after the first and (36,
    // -24) after the second. Checking after each burst shows where an error starts to build up.
    const int moved = (burst + 1) * kStepsPerBurst;
    EXPECT_TRUE(RunUntil([&] {
      return total == Point<int>{kStep.x * moved, kStep.y * moved};
    })) << "after burst "
        << burst << ": " << total.x << ", " << total.y;
  }
  RunFor(50);
  // The 24 steps add up to (72, -48). The extra running time before it would let a late warp event
  // spoil the sum.
  EXPECT_EQ(total, (Point<int>{kStep.x * kBursts * kStepsPerBurst, kStep.y * kBursts * kStepsPerBurst}));
  EXPECT_EQ(standstills, 0u) << "the warps themselves are no movement";
  // The anchor (150, 100) in a window at (50, 60) is (200, 160) on the screen.
  EXPECT_EQ(QueryPointer(), (Point<int>{50 + anchor.x, 60 + anchor.y})) << "the pointer stays in place";
  ASSERT_TRUE(XDoTool({"mouseup", "1"}));
  EXPECT_TRUE(RunUntil([&] { return !captured; }));
}

}  // namespace
}  // namespace Vantor::System::Linux
