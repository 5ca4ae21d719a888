#include "framework/gui/library/Msg.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Range.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <string>
#include <vector>

// A range bar in a window of the X11 layer: xdotool clicks its track, moves
// the hidden pointer away and releases; the pointer must come back onto the bar.

namespace Vantor::GLX {
namespace {

/// A 200 x 10 range along x at (0, 50) of the window, one pixel a unit,
/// 20 units visible from 0; the owner takes every jump.
class RangeOnXServerTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    owner = new (Vantor::Heap{}) Testing::Holder();
    Show(*owner);
    range = new (Vantor::Heap{}) Range();
    range->SetParent(*owner);
    range->Core::Object::SetRect({0, 50, 200, 10});
    range->SetRange(200, 0, 20);
    owner->SetHandler(Range::kJumpID, [this](Object&, Msg& msg) {
      jumps.push_back(Data::Detail::Setter<float>::Get(msg, Range::kOffset, -1));
      return true;
    });
    ASSERT_TRUE(RunUntil([&] { return range->GetScale() == 1; }));
  }
  void TearDown() override {
    range = nullptr;
    owner = nullptr;
    GuiWindowTest::TearDown();
  }

  bool MoveTo(int x, int y) {
    const std::string window = std::to_string(GetXWindow(*mPlatform));
    return XDoTool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
  }
  /// The pointer in window coordinates, as xdotool reads it from the server.
  System::Point<int> PointerInWindow() {
    System::Point<int> screen{-1, -1};
    if (FILE* out = popen("xdotool getmouselocation --shell", "r")) {
      char line[64];
      while (std::fgets(line, sizeof line, out)) {
        std::sscanf(line, "X=%d", &screen.x);
        std::sscanf(line, "Y=%d", &screen.y);
      }
      pclose(out);
    }
    int x = 0;
    int y = 0;
    ::Window child = 0;
    XTranslateCoordinates(mPeer, GetXWindow(*mPlatform), mRoot, 0, 0, &x, &y, &child);
    return {screen.x - x, screen.y - y};
  }

  Reference<Object, false> owner;
  Reference<Range, false> range;
  std::vector<float> jumps;
};

TEST_F(RangeOnXServerTest, AJumpClickHidesThePointerAndTheReleasePutsItBackOnTheBar) {
  ASSERT_TRUE(MoveTo(100, 55));
  ASSERT_TRUE(RunUntil([&] { return &Core::desktop->GetMouseOver() == range.Get(); }));
  ASSERT_TRUE(XDoTool({"mousedown", "1"}));
  ASSERT_TRUE(RunUntil([&] { return !jumps.empty(); }));
  EXPECT_EQ(jumps[0], 90) << "the thumb centred under the pointer";
  EXPECT_TRUE(RunUntil([&] { return mPlatform->GetMouseCursor() == System::kMouseCursorNone; }));
  ASSERT_TRUE(XDoTool({"mousemove_relative", "--", "30", "40"}));
  ASSERT_TRUE(RunUntil([&] { return mWindow->GetMousePosition() == Point{130, 95}; }));
  ASSERT_TRUE(XDoTool({"mouseup", "1"}));
  ASSERT_TRUE(RunUntil([&] { return mWindow->GetMousePosition() == Point{130, 55}; }));
  SyncServer();
  EXPECT_EQ(PointerInWindow(), (System::Point<int>{130, 55})) << "along where it went, across where it pressed";
  EXPECT_EQ(jumps.size(), 1u);
}

}  // namespace
}  // namespace Vantor::GLX
