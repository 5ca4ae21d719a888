/*
 * Moves, presses and drags the pointer over split dividers and checks the cursor, the resulting
 * pane size and the logged transaction. AddStandardPanes builds a 100 unit pane beside a fitting
 * one and waits for the layout, which puts the divider at a known pixel. Drag then performs the
 * gesture there, using the mouse-over object, the log and the window's pointer position to tell
 * when each step has arrived. Tests that drag repeatedly clear the log and the split between
 * rounds.
 */
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Split.h"
#include "framework/gui/widgets/SplitPrivate.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <string>

// Split dividers in a window of the X11 layer: xdotool hovers, presses,
// drags and releases; the owner hears the transaction.

namespace Vantor::GLX {
namespace {

// Bounds are read from a pane under the split's own type key, which is where the drag test finds
// the size the split has fixed.
constexpr Key32 kPaneKey = Split::kObjectType.GetKey();

/// A split over the whole 300 x 200 window with pane A (resizable, natural
/// 40, split size 100) and pane B (fit), in the order of its flow.
class SplitOnXServerTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    owner = new (Vantor::Heap{}) Testing::Holder();
    Show(*owner);
    split = new (Vantor::Heap{}) Split();
    split->SetParent(*owner);
    split->SetRect({0, 0, 300, 200});
    Testing::LogTransactions(*owner, log);
  }
  void TearDown() override {
    // This index is static, so it is reset here to keep a drag cut short by a failed test from
    // reaching the next one.
    Split::Private::st_idx = -1;
    split = nullptr;
    owner = nullptr;
    GuiWindowTest::TearDown();
  }

  /// True once the next frames laid the panes out.
  bool AddStandardPanes(unsigned char flow) {
    split->SetFlow(flow);
    // The kFlowY bit alone picks the axis, so kFlowInvert by itself still gives a horizontal split
    // whose width is checked below.
    const bool y = (flow & kFlowY) != 0;
    a = &Testing::AddPane(*split, y, {.natural = 40, .resizable = true});
    Testing::AddPane(*split, y, {.fit = true});
    split->SetSplitSize(*a, 100);
    return RunUntil([&] { return (y ? a->GetSize().height : a->GetSize().width) == 100; });
  }

  bool MoveTo(int x, int y) {
    const std::string window = std::to_string(GetXWindow(*mPlatform));
    return XDoTool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
  }
  bool ShowsCursor(System::MouseCursor cursor) {
    return RunUntil([&] { return mPlatform->GetMouseCursor() == cursor; });
  }
  /// Presses at from, moves to to and releases: the step that did not
  /// happen, or nothing once the end arrived.
  std::string Drag(System::Point<int> from, System::Point<int> to) {
    if (!MoveTo(from.x, from.y) || !RunUntil([&] { return &Core::desktop->GetMouseOver() == split.Get(); }))
      return "hover";
    // The log has to be empty before the drag: an earlier transaction would satisfy both this wait
    // and the one for "2:0 " at once.
    if (!XDoTool({"mousedown", "1"}) || !RunUntil([&] { return log.starts_with("0:0 "); })) return "press";
    const std::string dx = std::to_string(to.x - from.x), dy = std::to_string(to.y - from.y);
    const Point at{static_cast<float>(to.x), static_cast<float>(to.y)};
    // The move is relative, so the window position is awaited to be sure the whole distance has
    // arrived before the button goes up.
    if (!XDoTool({"mousemove_relative", "--", dx, dy}) || !RunUntil([&] { return mWindow->GetMousePosition() == at; }))
      return "move";
    RunFor(100);
    if (!XDoTool({"mouseup", "1"}) || !RunUntil([&] { return log.ends_with("2:0 "); })) return "release";
    return "";
  }

  Reference<Object, false> owner;
  Reference<Split, false> split;
  Object* a = nullptr;
  std::string log;
};

TEST_F(SplitOnXServerTest, TheResizeCursorShowsOnlyInTheBandAroundTheDivider) {
  ASSERT_TRUE(AddStandardPanes(kFlowX));
  // Both 92 and 107 are within the band around the divider at 100, while 108 further down is
  // already outside. Going to 150 in between makes each resize cursor a fresh change, not one left
  // from the previous position.
  for (const int x : {92, 100, 107}) {
    ASSERT_TRUE(MoveTo(x, 100));
    EXPECT_TRUE(ShowsCursor(System::kMouseCursorResizeLeftRight)) << x;
    ASSERT_TRUE(MoveTo(150, 100));
    EXPECT_TRUE(ShowsCursor(System::kMouseCursorArrow)) << x;
  }
  ASSERT_TRUE(MoveTo(100, 100));
  ASSERT_TRUE(ShowsCursor(System::kMouseCursorResizeLeftRight));
  ASSERT_TRUE(MoveTo(108, 100));
  EXPECT_TRUE(ShowsCursor(System::kMouseCursorArrow));
}

TEST_F(SplitOnXServerTest, ADragReportsTheTransactionAndFixesThePanesSize) {
  ASSERT_TRUE(AddStandardPanes(kFlowX));
  ASSERT_EQ(Drag({100, 100}, {130, 100}), "") << log;
  const std::string performs = log.substr(4, log.size() - 8);
  EXPECT_FALSE(performs.empty());
  for (std::size_t at = 0; at < performs.size(); at += 4) EXPECT_EQ(performs.substr(at, 4), "1:0 ") << log;
  // Equal minimum and maximum widths pin the pane at 130, while its height stays open from 0 to
  // 1e9. The bounds hold as soon as the drag ends, but the size follows with a later layout.
  EXPECT_EQ(GetBounds(*a, kPaneKey).first, (Size{130, 0}));
  EXPECT_EQ(GetBounds(*a, kPaneKey).second, (Size{130, 1e9f}));
  EXPECT_TRUE(RunUntil([&] { return a->GetSize().width == 130; })) << "the next frame lays it out";
}

TEST_F(SplitOnXServerTest, ADragStopsAtTheNaturalSizeAndAtTheRoomLeft) {
  struct Case {
    int to;
    float size;
  };
  // Dragging to 0 would leave no width, so the pane stops at its natural 40. Dragging to 400 goes
  // past the window's edge, and the pane stops at the full 300.
  for (const Case test : {Case{0, 40}, Case{400, 300}}) {
    ASSERT_TRUE(AddStandardPanes(kFlowX));
    log.clear();
    ASSERT_EQ(Drag({100, 100}, {test.to, 100}), "") << log;
    EXPECT_EQ(split->GetSplitSize(*a), test.size) << test.to;
    split->Clear();
  }
}

TEST_F(SplitOnXServerTest, AFloatChildOverTheDividerAnswers1) {
  ASSERT_TRUE(AddStandardPanes(kFlowX));
  Object& overlay = Testing::AddOverlay(*split, false, 96, 8);
  ASSERT_TRUE(MoveTo(100, 100));
  ASSERT_TRUE(RunUntil([&] { return &Core::desktop->GetMouseOver() == &overlay; }));
  // The pointer is at the divider, where the split would otherwise show its resize cursor. With
  // the overlay under the pointer, the split takes the event and the arrow stays.
  EXPECT_EQ(split->OnMouseOver(Core::kMouseOverMove, 0), Core::kReturnTake);
  EXPECT_EQ(mPlatform->GetMouseCursor(), System::kMouseCursorArrow);
}

TEST_F(SplitOnXServerTest, FarEndAndVerticalSplitsMirrorTheDivider) {
  struct Case {
    const char* name;
    unsigned char flow;
    System::Point<int> divider, to;
    System::MouseCursor cursor;
  };
  // Pane A is measured from the far edge when the flow is inverted: 300 - 100 puts the divider at
  // x 200, and dragging to 170 gives 300 - 170 = 130. Vertically the height is 200, so the divider
  // is at y 100 from either end, and the inverted drag goes up to 70 to reach 130.
  const Case cases[] = {
      {"far end", kFlowInvert, {200, 100}, {170, 100}, System::kMouseCursorResizeLeftRight},
      {"vertical", kFlowY, {150, 100}, {150, 130}, System::kMouseCursorResizeTopBottom},
      {"vertical far end", kFlowY | kFlowInvert, {150, 100}, {150, 70}, System::kMouseCursorResizeTopBottom},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ASSERT_TRUE(AddStandardPanes(test.flow));
    log.clear();
    ASSERT_TRUE(MoveTo(test.divider.x, test.divider.y));
    EXPECT_TRUE(ShowsCursor(test.cursor));
    ASSERT_EQ(Drag(test.divider, test.to), "") << log;
    EXPECT_EQ(split->GetSplitSize(*a), 130);
    split->Clear();
    // The arrow has to be back before the next round, because the two vertical cases expect the
    // same resize cursor and a leftover one would pass unnoticed.
    ASSERT_TRUE(MoveTo(20, 20));
    ASSERT_TRUE(ShowsCursor(System::kMouseCursorArrow));
  }
}

TEST_F(SplitOnXServerTest, WithoutChildrenTheSplitAnswers0AndShowsTheArrow) {
  // A resize cursor is set first so that the arrow expected below proves a reset and not just the
  // initial state. With no children the split is passed over, and the pointer counts as over the
  // owner.
  split->SetMouseCursor(System::kMouseCursorResizeLeftRight);
  ASSERT_TRUE(MoveTo(100, 100));
  ASSERT_TRUE(RunUntil([&] { return &Core::desktop->GetMouseOver() == owner.Get(); }));
  EXPECT_EQ(split->GetMouseCursor(), System::kMouseCursorArrow);
  EXPECT_EQ(split->OnMouseOver(Core::kMouseOverMove, 0), Core::kReturnChildren);
  EXPECT_EQ(mPlatform->GetMouseCursor(), System::kMouseCursorArrow);
}

}  // namespace
}  // namespace Vantor::GLX
