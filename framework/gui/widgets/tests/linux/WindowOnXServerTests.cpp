/*
 * Checks a live window from the outside: each change is made through the toolkit and then read
 * back with X tools or with events on a second connection. The first fixture gives the window
 * contents of a chosen natural size and compares the hints, the position, the size and the number
 * of configures that follow. The second builds a small tree of focus stops, drives it with clicks
 * and keys, and collects the name of each highlighted stop in a string, so order and repeats show
 * up in one comparison. Both leave the connection and the window to the base fixture.
 */
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/FocusCycle.h"
#include "framework/gui/library/FocusHighlight.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/AnimationProbe.h"
#include "framework/gui/render/tests/CommandOutput.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <cstdio>
#include <string>

// The toolkit window on a virtual X server of the test's own: what the
// window manager is told (xprop), where the window is (xwininfo), how often
// the server configures it, and the focus highlight under xdotool's keys.

namespace Vantor::GLX {
namespace {

/// A content whose measure pass gives it a natural size.
class MeasuredObject final : public Object {
 public:
  explicit MeasuredObject(Size size) noexcept : natural(size) {}
  // Only the measuring function is installed; the other one is left as it was passed in.
  void OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn&) override { accommodate = &Measure; }
  // Read again at each measure pass, so a test can change it and ask for a new fit.
  Size natural;

 private:
  static void Measure(Core::Object& node, Vantor::Object&) {
    // The cast holds because only a MeasuredObject installs this function, and on itself.
    auto& self = static_cast<MeasuredObject&>(node);
    self.GetLayoutData().measured_size = self.natural;
  }
};

/// Two numbers after label in text ("label 301 by 200", "label: 301"); -1 when missing.
System::Size<int> NumbersAfter(const std::string& text, const std::string& label, const char* format) {
  // A format with a single %d fills the width alone: "Width: 301" gives {301, -1}. The unused
  // height argument is ignored by sscanf.
  System::Size<int> found{-1, -1};
  const std::size_t at = text.find(label);
  if (at != std::string::npos) std::sscanf(text.c_str() + at + label.size(), format, &found.width, &found.height);
  return found;
}

class WindowOnXServerTest : public Testing::GuiWindowTest {
 protected:
  unsigned int GetWindowStyle() const override {
    return System::kWindowStyleTitled | System::kWindowStyleResizable;
  }

  std::string WindowId() { return std::to_string(GetXWindow(*mPlatform)); }
  std::string Hints() {
    // The tool asks over a connection of its own, so requests still under way on the window's
    // connection have to reach the server first.
    SyncServer();
    return Testing::CommandOutput("xprop -id " + WindowId() + " WM_NORMAL_HINTS");
  }
  std::string Info() {
    SyncServer();
    return Testing::CommandOutput("xwininfo -id " + WindowId());
  }
  System::Size<int> InfoSize() {
    const std::string info = Info();
    // Both numbers come from one run of the tool, so they belong to the same moment. Each search
    // fills only its first field, hence width twice.
    return {NumbersAfter(info, "Width:", "%d").width, NumbersAfter(info, "Height:", "%d").width};
  }

  void OnPeerEvent(XEvent& event) override {
    // The server reports these only after the peer has selected StructureNotifyMask on the window.
    if (event.type == ConfigureNotify && event.xconfigure.window == GetXWindow(*mPlatform)) ++configures;
  }

  int configures = 0;
};

TEST_F(WindowOnXServerTest, TheHintsAllowTheSizeTheWindowFitsToAndGrowOnlyAlongAResizeAxis) {
  struct Case {
    bool resizeX;
    const char* maximum;
  };
  // The natural width 300.7 becomes 301 and the height 200.2 becomes 200, so the fit rounds to the
  // nearest pixel rather than up or down. Without the resize flag the maximum equals the minimum;
  // with it only the width opens up.
  for (const Case& test : {Case{false, "301 by 200"}, Case{true, "32767 by 200"}}) {
    Reference<MeasuredObject> content(new (Heap{}) MeasuredObject({300.7f, 200.2f}));
    // The flag is set before the content goes into the window, so the first fit already takes it
    // into account.
    SetFlag(*content, kResizeX, test.resizeX);
    mWindow->SetContent(*content);
    const std::string hints = Hints();
    EXPECT_NE(hints.find("program specified minimum size: 301 by 200"), std::string::npos) << hints;
    EXPECT_NE(hints.find(std::string("program specified maximum size: ") + test.maximum), std::string::npos) << hints;
    EXPECT_EQ(InfoSize(), (System::Size<int>{301, 200})) << "the size the hints allow";
  }
}

// 70.5 goes down to 70 and 81.5 up to 82. Rounding halves up would give 71 for the first, cutting
// off would give 81 for the second, so the pair tells the three apart.
TEST_F(WindowOnXServerTest, SetPositionRoundsHalvesToEven) {
  mWindow->SetPosition({70.5f, 81.5f});
  const std::string info = Info();
  EXPECT_EQ(NumbersAfter(info, "Absolute upper-left X:", "%d").width, 70) << info;
  EXPECT_EQ(NumbersAfter(info, "Absolute upper-left Y:", "%d").width, 82) << info;
  EXPECT_EQ(InfoSize(), (System::Size<int>{300, 200}));
}

TEST_F(WindowOnXServerTest, TwoRequestsInOneFrameGiveOneConfigure) {
  Reference<MeasuredObject> content(new (Heap{}) MeasuredObject({300, 200}));
  Show(*content);
  XSelectInput(mPeer, GetXWindow(*mPlatform), StructureNotifyMask);
  SyncServer();
  // Lets the events caused by showing the content arrive, so that the count starts from zero after
  // them.
  RunFor(100);
  configures = 0;
  // A fit per request would configure the window twice, at each size.
  content->natural = {220, 140};
  content->Accommodate();
  // No frame runs between the two requests, so both wait for the same one, and the later size is
  // the one that must win.
  EXPECT_TRUE(Event::Emit(*content, MsgID::kRequestAutoFit, Data::Dynamic()));
  content->natural = {240, 150};
  content->Accommodate();
  EXPECT_TRUE(Event::Emit(*content, MsgID::kRequestAutoFit, Data::Dynamic()));
  ASSERT_TRUE(RunUntil([&] { return configures > 0; }));
  // Waits on after the first configure, since a second one could still be on its way.
  RunFor(200);
  EXPECT_EQ(configures, 1);
  EXPECT_EQ(InfoSize(), (System::Size<int>{240, 150}));
}

/// A focus stop that takes the focus when it is clicked, and on Return
/// when it is asked to.
class Stop final : public Object {
 public:
  explicit Stop(const char* stopName) : name(stopName) {}
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
  bool OnMessage(Object& source, Msg& msg) override {
    // A Return pressed on a stop without onReturn falls through to the base class. In the tree
    // below that is how a Return on inner reaches its parent a, which then takes the focus.
    if (msg.GetID() == MsgID::kMouseDown || (onReturn && IsKey(msg, MsgID::kKeyDown) == System::kKeyReturn)) {
      Core::desktop->SetFocus(*this);
      return true;
    }
    return Object::OnMessage(source, msg);
  }
  std::string name;
  bool onReturn = false;
};

/// Stops a (0, 0, 90, 90), which Return focuses and which holds the
/// unflagged stop inner (10, 10, 40, 40), and b (100, 0, 90, 90) under a content that cycles the focus; only
/// the window's container highlights. The factory on the content writes
/// down each highlight.
class HighlightOnXServerTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mStops = new (Vantor::Heap{}) Stop("content");
    a = AddStop("a", {0, 0, 90, 90}, *mStops);
    b = AddStop("b", {100, 0, 90, 90}, *mStops);
    inner = AddStop("inner", {10, 10, 40, 40}, *a);
    a->onReturn = true;
    // Only a and b carry the flag; inner stays without it, so a highlight for inner has to look
    // for a flagged ancestor.
    SetFlag(*a, kWantsFocus, true);
    SetFlag(*b, kWantsFocus, true);
    Detail::EnableFocusCycle(*mStops);
    SetFocusHighlight(*mStops, [this](Object& object) -> Animation& {
      // The cast holds because every object below the content is a Stop. The trailing space keeps
      // the names apart, as in "b a ".
      played += static_cast<Stop&>(object).name + " ";
      return *new (Vantor::Heap{}) Testing::ProbeAnimation(mEvents, 1);
    });
    Show(*mStops);
  }

  static Stop* AddStop(const char* name, const Rect& rect, Object& parent) {
    auto* stop = new (Vantor::Heap{}) Stop(name);
    stop->SetRect(rect);
    stop->SetParent(parent);
    return stop;
  }

  Window::Container& Container() { return static_cast<Window::Container&>(mWindow->Core::Window::GetContent()); }
  // Highlights are stored as Animation properties on the stop, each under a numbered key.
  static bool PlayedUnder(Object& object, unsigned int key) {
    return Data::Detail::Setter<Animation>::Get(object, Key32(key)) != nullptr;
  }
  bool Type(const char* keys, Core::Object& expected) {
    return Key(keys, [&] { return &Core::desktop->GetFocus() == &expected; });
  }

  // These pointers own nothing; they are usable only while the window's tree holds the stops.
  Stop* mStops = nullptr;
  Stop* a = nullptr;
  Stop* b = nullptr;
  Stop* inner = nullptr;
  Testing::Events mEvents;
  std::string played;
};

TEST_F(HighlightOnXServerTest, AClickRecordsSilentlyTheSameTargetByKeyPlaysNothingAndEachNewOnePlaysOnceUnderTheNextKey) {
  // The point (25, 25) lies in both a and inner, and the inner stop has to get the press.
  ASSERT_TRUE(ClickOn(*inner, 25, 25));
  ASSERT_TRUE(RunUntil([&] { return &Core::desktop->GetFocus() == inner; }));
  EXPECT_EQ(&Container().GetHighlightTarget(), a) << "the flagged ancestor of the clicked stop";
  EXPECT_EQ(played, "");
  ASSERT_TRUE(Type("Return", *a));
  EXPECT_EQ(played, "") << "a key press onto the same target";
  ASSERT_TRUE(Type("Tab", *b));
  ASSERT_TRUE(Type("Tab", *a));
  EXPECT_EQ(played, "b a ");
  // The number counts on across the stops: b has the first highlight under 0, a the second under
  // 1.
  EXPECT_TRUE(PlayedUnder(*b, 0));
  EXPECT_TRUE(PlayedUnder(*a, 1)) << "one higher";
  EXPECT_EQ(&Container().GetHighlightTarget(), a);
}

TEST_F(HighlightOnXServerTest, TheContainerTakesTheFocusBeforeAHighlightDelegateOnItSoNothingPlaysTwice) {
  EnableFocusHighlight(Container());
  // Focusing a from code plays nothing either, as the expected text holds b alone.
  Core::desktop->SetFocus(*a);
  ASSERT_TRUE(Type("Tab", *b));
  // Gives a second highlight of b time to show up before the text is compared.
  RunFor(100);
  EXPECT_EQ(played, "b ");
}

}  // namespace
}  // namespace Vantor::GLX
