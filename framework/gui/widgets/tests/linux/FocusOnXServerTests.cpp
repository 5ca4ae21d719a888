#include "framework/gui/library/Animation.h"
#include "framework/gui/library/FocusCycle.h"
#include "framework/gui/library/FocusHighlight.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/AnimationProbe.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <string>

// Keyboard focus cycling in a window of the X11 layer on a virtual X server
// of the test's own: xdotool types Tab and Shift+Tab and clicks, the main
// timer runs the frames.

namespace Vantor::GLX {
namespace {

/// A focus stop that takes the focus when it is clicked.
class Stop final : public Object {
 public:
  explicit Stop(const char* stopName) : name(stopName) {}
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
  bool OnMessage(Object& source, Msg& msg) override {
    if (msg.GetID() != MsgID::kMouseDown) return Object::OnMessage(source, msg);
    Core::desktop->SetFocus(*this);
    return true;
  }
  std::string name;
};

/// The window's content cycles the focus among a (0, 0, 90, 90), b (100, 0,
/// 90, 90) and the group (200, 0, 90, 90) around a text field; a factory on
/// the content records each highlight.
class FocusOnXServerTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mStops = new (Vantor::Heap{}) Stop("content");
    a = AddStop("a", {0, 0, 90, 90});
    b = AddStop("b", {100, 0, 90, 90});
    group = AddStop("group", {200, 0, 90, 90});
    field = new (Vantor::Heap{}) TextEdit(false);
    field->SetParent(*group);
    Detail::EnableFocusCycle(*mStops);
    EnableFocusHighlight(*mStops);
    SetFocusHighlight(*mStops, [this](Object& object) -> Animation& {
      played += static_cast<Stop&>(object).name + " ";
      return *new (Vantor::Heap{}) Testing::ProbeAnimation(mEvents, 1);
    });
    Show(*mStops);
  }

  Stop* AddStop(const char* name, const Rect& rect) {
    auto* stop = new (Vantor::Heap{}) Stop(name);
    stop->SetRect(rect);
    stop->SetParent(*mStops);
    SetFlag(*stop, kWantsFocus, true);
    return stop;
  }

  /// Types keys and waits until the focus is in expected.
  bool Type(const char* keys, Core::Object& expected) {
    return Key(keys, [&] { return IsIn(expected); });
  }
  static bool IsIn(const Core::Object& expected) {
    const Core::Object* null = Vantor::Detail::NullInstance<Core::Object>::instance;
    for (const Core::Object* at = &Core::desktop->GetFocus(); at != null; at = &at->GetParent())
      if (at == &expected) return true;
    return false;
  }

  Stop* mStops = nullptr;
  Stop* a = nullptr;
  Stop* b = nullptr;
  Stop* group = nullptr;
  TextEdit* field = nullptr;
  Testing::Events mEvents;
  std::string played;
};

TEST_F(FocusOnXServerTest, TabThreeTimesWrapsToTheFirstWithOneHighlightEach) {
  Core::desktop->SetFocus(*a);
  ASSERT_TRUE(Type("Tab", *b));
  ASSERT_TRUE(Type("Tab", *group));
  ASSERT_TRUE(Type("Tab", *a));
  EXPECT_EQ(played, "b group a ");
}

TEST_F(FocusOnXServerTest, ShiftTabFromTheFirstGoesToTheLast) {
  Core::desktop->SetFocus(*a);
  ASSERT_TRUE(Type("shift+Tab", *group));
  EXPECT_EQ(played, "group ");
}

TEST_F(FocusOnXServerTest, TabFromTheTextFieldInsideTheGroupGoesToTheFirst) {
  Core::desktop->SetFocus(field->GetContent());
  ASSERT_TRUE(Type("Tab", *a));
}

TEST_F(FocusOnXServerTest, AClickFocusesWithoutAHighlight) {
  ASSERT_TRUE(ClickOn(*b, 145, 45));
  ASSERT_TRUE(RunUntil([&] { return IsIn(*b); }));
  EXPECT_EQ(played, "");
  ASSERT_TRUE(Type("Tab", *group));
  EXPECT_EQ(played, "group ");
}

}  // namespace
}  // namespace Vantor::GLX
