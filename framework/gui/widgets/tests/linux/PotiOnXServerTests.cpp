/*
 * Drives a knob with pointer and key events sent by xdotool, then checks its value, the logged
 * transaction and where the pointer ends up. DragUp performs the gesture and waits for the hover,
 * the value and the closing log entry, and ExpectOneTransaction then reads that log. Each test
 * sets the incremental mouse mode before dragging, because this static switch decides whether the
 * pointer moves freely or returns to the press.
 */
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/Poti.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/TransactionLog.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <cmath>
#include <string>

// A knob in a window of the X11 layer: xdotool presses, drags it 64 pixels
// up and releases; the owner hears the transaction.

namespace Vantor::GLX {
namespace {

/// A vertical knob in [0, 1] at (130, 40), 40 x 140, in the window.
class PotiOnXServerTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    owner = new (Vantor::Heap{}) Testing::Holder();
    Show(*owner);
    poti = new (Vantor::Heap{}) Poti(Key32("level"));
    poti->SetParent(*owner);
    poti->SetRect({130, 40, 40, 140});
    Testing::LogTransactions(*owner, log);
  }
  void TearDown() override {
    // The switch is static and outlives the fixture, so a test that turned it off would otherwise
    // affect the next one.
    Core::Window::EnableIncrementalMouse(true);
    poti = nullptr;
    owner = nullptr;
    GuiWindowTest::TearDown();
  }

  bool MoveTo(int x, int y) {
    const std::string window = std::to_string(GetXWindow(*mPlatform));
    return XDoTool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
  }
  /// Presses at (150, 150), moves 64 up and releases: the step that did not
  /// happen, or nothing once the end arrived.
  std::string DragUp() {
    // The press has to land on the knob, so the hover is awaited first: (150, 150) lies within x
    // 130 to 170 and y 40 to 180.
    if (!MoveTo(150, 150) || !RunUntil([&] { return &Core::desktop->GetMouseOver() == poti.Get(); })) return "hover";
    pressedAt = QueryPointer();
    if (!XDoTool({"mousedown", "1"})) return "press";
    // The -- ends xdotool's options, so -64 is read as a number. The wait compares against
    // expected, which has to be set before the drag.
    if (!XDoTool({"mousemove_relative", "--", "0", "-64"}) ||
        !RunUntil([&] { return std::fabs(poti->GetValue() - expected) < 1e-6f; }))
      return "move";
    if (!XDoTool({"mouseup", "1"}) || !RunUntil([&] { return log.ends_with("2:0 "); })) return "release";
    return "";
  }
  /// Every stage between the begin and the end is a perform.
  void ExpectOneTransaction() const {
    ASSERT_TRUE(log.starts_with("0:0 1:0 ")) << log;
    // Each entry takes four characters, so cutting four at both ends leaves the performs: "0:0 1:0
    // 2:0 " gives "1:0 ".
    const std::string performs = log.substr(4, log.size() - 8);
    for (std::size_t at = 0; at < performs.size(); at += 4) EXPECT_EQ(performs.substr(at, 4), "1:0 ") << log;
  }

  Reference<Object, false> owner;
  Reference<Poti, false> poti;
  std::string log;
  float expected = 0.5f;
  System::Point<int> pressedAt;
};

TEST_F(PotiOnXServerTest, WithoutIncrementalMouseADragOf64UpGivesHalfTheRange) {
  Core::Window::EnableIncrementalMouse(false);
  ASSERT_EQ(DragUp(), "") << log;
  ExpectOneTransaction();
  EXPECT_NEAR(poti->GetValue(), 0.5f, 1e-6f);
  EXPECT_EQ(QueryPointer(), (System::Point<int>{pressedAt.x, pressedAt.y - 64})) << "the pointer moved freely";
}

TEST_F(PotiOnXServerTest, WithIncrementalMouseThePointerComesBackToThePress) {
  Core::Window::EnableIncrementalMouse(true);
  ASSERT_TRUE(Core::Window::CanIncrementalMouse());
  ASSERT_EQ(DragUp(), "") << log;
  ExpectOneTransaction();
  EXPECT_NEAR(poti->GetValue(), 0.5f, 1e-6f);
  SyncServer();
  EXPECT_TRUE(RunUntil([&] { return QueryPointer() == pressedAt; })) << QueryPointer().x << ", " << QueryPointer().y;
}

TEST_F(PotiOnXServerTest, WithShiftHeldTheSameDragIsThirtyTimesFiner) {
  Core::Window::EnableIncrementalMouse(false);
  expected = 0.5f / Poti::kFineFactor;
  ASSERT_TRUE(XDoTool({"keydown", "shift"}));
  // The result is kept until Shift is up again, since a failed assert here would leave the key
  // held on the server.
  const std::string failed = DragUp();
  ASSERT_TRUE(XDoTool({"keyup", "shift"}));
  ASSERT_EQ(failed, "") << log << " at " << poti->GetValue();
  EXPECT_TRUE(Poti::st_fine);
  EXPECT_NEAR(poti->GetValue(), expected, 1e-6f);
}

}  // namespace
}  // namespace Vantor::GLX
