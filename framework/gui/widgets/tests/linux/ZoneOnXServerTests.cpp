/*
 * Drags a zone's edge with a real pointer and follows the effect in three places: the cursor, the
 * log of transactions written by the parent, and the zone's size. Each step waits for the result
 * of the one before, because the pointer tool runs beside the frames.
 */
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Zone.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/TransactionLog.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <string>

// A zone in a window of the X11 layer: xdotool hovers its right edge,
// drags it and releases; the parent hears the transaction.

namespace Vantor::GLX {
namespace {

/// A fully enabled 100 x 60 zone at (50, 40) in a 300 x 200 parent laid out
/// by the standard layout, over the whole window.
class ZoneOnXServerTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    owner = new (Vantor::Heap{}) Testing::Holder();
    Show(*owner);
    parent = new (Vantor::Heap{}) Object();
    parent->SetParent(*owner);
    parent->SetRect({0, 0, 300, 200});
    zone = new (Vantor::Heap{}) Zone();
    zone->SetParent(*parent);
    zone->EnableMove(true, true);
    zone->EnableResize(true, true);
    zone->SetRect({50, 40, 100, 60});
    // The log collects entries such as "0:5 "; in this test the first number is 0 after the press,
    // 1 while moving and 2 after the release.
    Testing::LogTransactions(*parent, log);
  }
  void TearDown() override {
    // The references are let go before the base fixture takes the window down.
    zone = nullptr;
    parent = nullptr;
    owner = nullptr;
    GuiWindowTest::TearDown();
  }

  bool MoveTo(int x, int y) {
    const std::string window = std::to_string(GetXWindow(*mPlatform));
    return XDoTool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
  }
  bool Shows(System::MouseCursor cursor) {
    return RunUntil([&] { return mPlatform->GetMouseCursor() == cursor; });
  }

  Reference<Object, false> owner;
  Reference<Object, false> parent;
  Reference<Zone, false> zone;
  std::string log;
};

TEST_F(ZoneOnXServerTest, DraggingTheRightEdgeHidesThePointerAndWidensTheZone) {
  // The right edge is at 50 + 100 = 150, so x = 146 lies 4 pixels inside it, and y = 70 is halfway
  // down.
  ASSERT_TRUE(MoveTo(146, 70));
  ASSERT_TRUE(RunUntil([&] { return &Core::desktop->GetMouseOver() == zone.Get(); }));
  EXPECT_TRUE(Shows(System::kMouseCursorResizeLeftRight));
  ASSERT_TRUE(XDoTool({"mousedown", "1"}));
  ASSERT_TRUE(RunUntil([&] { return log.starts_with("0:5 "); })) << log;
  EXPECT_TRUE(Shows(System::kMouseCursorNone));
  // Moving by 30 widens the zone from 100 to 130.
  ASSERT_TRUE(XDoTool({"mousemove_relative", "--", "30", "0"}));
  ASSERT_TRUE(RunUntil([&] { return zone->GetSize().width == 130; })) << zone->GetSize().width;
  ASSERT_TRUE(XDoTool({"mouseup", "1"}));
  ASSERT_TRUE(RunUntil([&] { return log.ends_with("2:5 "); })) << log;
  EXPECT_TRUE(log.starts_with("0:5 1:5 ")) << log;
  EXPECT_TRUE(Shows(System::kMouseCursorResizeLeftRight)) << "the hover cursor is back";
  // The cast reads the laid-out size of the core object, which may follow the zone's own size a
  // frame later.
  EXPECT_TRUE(RunUntil([&] { return static_cast<const Core::Object&>(*zone).GetSize().width == 130; }))
      << "the next frame lays it out";
  EXPECT_EQ(zone->GetPosition(), (Point{50, 40})) << "the left edge stays";
}

}  // namespace
}  // namespace Vantor::GLX
