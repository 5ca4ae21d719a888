/*
 * Checks a drag edit end to end on a real X window. SetUp builds an owner with the edit inside and
 * attaches a log of the owner's transactions; DragUp and TypeIn then play the two gestures, and
 * the tests compare the value and the log. Input goes out through the X server and comes back as
 * window events, so the gesture helpers wait for the effect of a step before they send the next
 * one.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/DragEdit.h"
#include "framework/gui/widgets/TextEditBehaviour.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/TransactionLog.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <cmath>
#include <string>

// A drag edit in a window of the X11 layer: xdotool drags it and types into
// it; the owner hears the transactions.

namespace Vantor::GLX {
namespace {

/// A drag edit in [1, 999] at 1, factor 6, at (130, 40), 60 x 140.
class DragEditOnXServerTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    // Returning from the base SetUp does not end this one. After a skip there is no window to show
    // the owner in.
    if (IsSkipped() || HasFatalFailure()) return;
    owner = new (Vantor::Heap{}) Testing::Holder();
    Show(*owner);
    edit = new (Vantor::Heap{}) DragEdit();
    edit->SetParent(*owner);
    edit->SetRect({130, 40, 60, 140});
    edit->SetSensitivity(6);
    edit->SetRange(1, 999, 0);
    edit->SetValue(1);
    Testing::LogTransactions(*owner, log);
    // This switch is static, not part of one window, so TearDown turns it back on for the tests
    // that follow.
    Core::Window::EnableIncrementalMouse(false);
  }
  void TearDown() override {
    Core::Window::EnableIncrementalMouse(true);
    edit = nullptr;
    owner = nullptr;
    GuiWindowTest::TearDown();
  }

  bool MoveTo(int x, int y) {
    const std::string window = std::to_string(GetXWindow(*mPlatform));
    return XDoTool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
  }
  /// Presses at (160, 150), moves 6 up and releases: the step that did not
  /// happen, or nothing once the end arrived.
  std::string DragUp(float expected) {
    // (160, 150) lies inside the edit, which spans x 130 to 190 and y 40 to 180. The press must
    // wait for the hover, or it could reach another object.
    if (!MoveTo(160, 150) || !RunUntil([&] { return &Core::desktop->GetMouseOver() == edit.Get(); })) return "hover";
    if (!XDoTool({"mousedown", "1"})) return "press";
    // The "--" ends xdotool's options, so that "-6" is read as a distance. At sensitivity 6 it is
    // worth one unit: 1 becomes 2.
    if (!XDoTool({"mousemove_relative", "--", "0", "-6"}) ||
        !RunUntil([&] { return std::fabs(edit->GetValue() - expected) < 1e-4f; }))
      return "move";
    if (!XDoTool({"mouseup", "1"}) || !RunUntil([&] { return log.ends_with("2:0 "); })) return "release";
    return "";
  }

  bool Typing() const { return Data::Detail::Setter<Detail::AbstractBehaviour>::Get(*edit, kTextEditKey) != nullptr; }
  /// A double click on the field, then text typed into it.
  bool TypeIn(const char* text) {
    if (!MoveTo(160, 150) || !RunUntil([&] { return &Core::desktop->GetMouseOver() == edit.Get(); })) return false;
    if (!XDoTool({"click", "--repeat", "2", "--delay", "50", "1"}) || !RunUntil([&] { return Typing(); })) return false;
    const std::size_t length = std::string(text).size();
    // Compares the length alone, 4 for "12.5"; the value itself is checked by the test after
    // Return.
    return XDoTool({"type", text}) && RunUntil([&] { return edit->GetText().GetValue().GetSize() == length; });
  }

  Reference<Object, false> owner;
  Reference<DragEdit, false> edit;
  std::string log;
};

TEST_F(DragEditOnXServerTest, SixPixelsUpRaiseTheValueByOne) {
  ASSERT_EQ(DragUp(2), "") << log << " at " << edit->GetValue();
  EXPECT_NEAR(edit->GetValue(), 2, 1e-4f);
}

TEST_F(DragEditOnXServerTest, WithShiftHeldSixPixelsRaiseItByAThirtieth) {
  const float expected = 1 + 1 / Poti::kFineFactor;
  ASSERT_TRUE(XDoTool({"keydown", "shift"}));
  // The result is kept until Shift is released: an assertion here would return early and leave the
  // key held down.
  const std::string failed = DragUp(expected);
  ASSERT_TRUE(XDoTool({"keyup", "shift"}));
  ASSERT_EQ(failed, "") << log << " at " << edit->GetValue();
  EXPECT_NEAR(edit->GetValue(), expected, 1e-4f);
}

TEST_F(DragEditOnXServerTest, ADoubleClickTypedNumberAndReturnGiveOneTransaction) {
  ASSERT_TRUE(TypeIn("12.5"));
  EXPECT_EQ(log, "");
  ASSERT_TRUE(Key("Return", [&] { return log == "0:0 1:0 2:0 "; })) << log;
  EXPECT_EQ(edit->GetValue(), 12.5f);
}

TEST_F(DragEditOnXServerTest, TypingThenEscapeGivesNothing) {
  ASSERT_TRUE(TypeIn("12.5"));
  ASSERT_TRUE(Key("Escape", [&] { return !Typing(); }));
  EXPECT_EQ(log, "");
  EXPECT_EQ(edit->GetValue(), 1);
}

TEST_F(DragEditOnXServerTest, DisabledItIgnoresThePointer) {
  edit->Enable(false);
  ASSERT_TRUE(MoveTo(160, 150));
  // A disabled edit is passed over by the hit test, so the owner behind it gets the hover.
  ASSERT_TRUE(RunUntil([&] { return &Core::desktop->GetMouseOver() == owner.Get(); }));
  ASSERT_TRUE(XDoTool({"mousedown", "1"}));
  ASSERT_TRUE(XDoTool({"mousemove_relative", "--", "0", "-60"}));
  ASSERT_TRUE(XDoTool({"mouseup", "1"}));
  SyncServer();
  // Nothing is expected to happen, so there is no condition to wait for: the predicate stays false
  // and events are handled until the limit runs out.
  RunUntil([] { return false; }, 300);
  EXPECT_EQ(log, "");
  EXPECT_EQ(edit->GetValue(), 1);
}

}  // namespace
}  // namespace Vantor::GLX
