/*
 * Works through the align routines with small trees whose coordinates can be followed by hand:
 * centred, wrapped, flexible, floating, anchored and absolute children. Most tests build a parent
 * and children, run BringUpToDate and read the positions. Others then call a table entry or the
 * parent's align routine directly, after the layout has measured the children, to see what a
 * single placement writes and marks. Unless a table is named, the rounded build is used.
 */
#include "framework/gui/layout/Aligner.h"
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/layout/tests/AlignFixture.h"
#include "framework/gui/tree/Desktop.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::Aligner;
using Detail::BringUpToDate;
using Detail::InlineData;
using Detail::LayoutData;

// Compares the addresses of the tables, not their entries.
TEST_F(AlignTest, TheTablesFillTheLibrarysAlignSlot) { EXPECT_EQ(Detail::st_alignfns, Aligner<true>::kAlignTable); }

// The widths 95 and 93 together pin the rounding: half up would send 2.5 to 3, and rounding down
// would send 3.5 to 3.
TEST_F(AlignTest, ACentredRunStartsHalfItsSpareInRoundedHalfToEven) {
  struct RunCase {
    unsigned int flow;
    float childWidth;
    float x;
  } const cases[] = {
      {kFlowCenter, 95, 2},                // spare 5: 2.5 goes to 2
      {kFlowCenter, 93, 4},                // spare 7: 3.5 goes to 4
      {kFlowCenter, 105, -2},              // spare -5
      {kFlowCenter, 97, 2},                // spare 3: 1.5 goes to 2
      {kFlowCenter, 99, 0},                // spare 1: 0.5 goes to 0
      {kFlowCenter | kFlowInvert, 95, 3},  // 2 in from the far edge, 100 - 2 - 95
      {kFlowCenter | kFlowWrap, 95, 0},    // wrapping does not centre
      {kFlowCenter | kFlowY | kFlowWrap, 95, 0},
      {kFlowInvert, 95, 5},
  };
  for (const RunCase& test : cases) {
    Probe& parent = Make(kFitXY | test.flow, {100, 100});
    Probe& child = Add(parent, {test.childWidth, 10});
    BringUpToDate(parent);
    EXPECT_EQ(child.GetPosition().x, test.x) << "flow " << test.flow << " child " << test.childWidth;
  }
}

// The content's height is cut to the maximum, multiplied by the scale and then rounded half to
// even: 30 x 1.25 = 37.5 gives 38, 34 x 1.25 = 42.5 gives 42. With a maximum of 20 and a scale of
// 1.5 the result is 20 x 1.5 = 30; cutting after the scale would give 20.
TEST_F(AlignTest, AReflowingObjectSettlesItsHeightFromItsContent) {
  struct HeightCase {
    const char* what;
    unsigned int index;
    Limits limits;
    float childHeight;
    float height;
  } const cases[] = {
      {"37.5 rounds to 38", kFitXY | kHasMaxOrScale, {.scale = 1.25f}, 30, 38},
      {"42.5 rounds to 42", kFitXY | kHasMaxOrScale, {.scale = 1.25f}, 34, 42},
      {"the maximum cuts before the scale", kFitXY | kHasMaxOrScale, {.maximum = {1e9f, 20}, .scale = 1.5f}, 30, 30},
      {"without fit in y only the minimum",
       kAutoFitX | kHasPadding,
       {.padding = {0, 5, 0, 5}, .minimum = {0, 4}},
       30,
       4},
      {"the padding counts with fit in y", kFitXY | kHasPadding, {.padding = {0, 5, 0, 5}}, 30, 40},
      {"nothing rounded without bit 7", kFitXY, {}, 10.5f, 10.5f},
  };
  for (const HeightCase& test : cases) {
    // The last argument makes the probe's renderer set reflow during the measure, which leaves the
    // height to the align pass.
    Probe& parent = Make(test.index, {100, 100}, test.limits, true);
    Add(parent, {20, test.childHeight});
    BringUpToDate(parent);
    EXPECT_EQ(parent.Record().measured_size.height, test.height) << test.what;
    EXPECT_TRUE(parent.Record().reflow) << test.what;
  }
}

// A child breaks when the cursor plus its width passes 100: 40 + 40 + 30 = 110 breaks, 50 + 50 =
// 100 does not. The next line starts below the tallest child of the one before. With five children
// the lines are 20, 15, 10 and 10 high, so they start at 0, 20, 35 and 45 and end at 55, beyond
// the parent's own 50.
TEST_F(AlignTest, InlineChildrenOfAWrappingFlowBreakIntoLines) {
  const WrapCase cases[] = {
      {"the third breaks", 0, {{40, 10}, {40, 20}, {30, 10}}, {{0, 0}, {40, 0}, {0, 20}}, 30},
      {"a line ending on the edge stays", 0, {{50, 10}, {50, 10}, {1, 10}}, {{0, 0}, {50, 0}, {0, 10}}, 20},
      {"a first child too wide stays", 0, {{150, 12}, {20, 10}}, {{0, 0}, {0, 12}}, 22},
      {"inverted", kFlowInvert, {{60, 10}, {50, 10}}, {{40, 0}, {50, 10}}, 20},
      {"centring changes nothing", kFlowCenter, {{40, 10}, {40, 20}, {30, 10}}, {{0, 0}, {40, 0}, {0, 20}}, 30},
      {"five children",
       0,
       {{60, 20}, {30, 10}, {40, 15}, {120, 10}, {10, 10}},
       {{0, 0}, {60, 0}, {0, 20}, {0, 35}, {0, 45}},
       55},
      {"a lower line after a higher one", 0, {{60, 20}, {50, 10}}, {{0, 0}, {0, 20}}, 30},
  };
  for (const WrapCase& test : cases) ExpectLines(test);
}

// Margins are left, top, right, bottom. The second child lands at 10 + 2 = 12 and moves the cursor
// to 12 + 10 + 4 = 26; the scaled one takes 20 x 2 = 40 and moves it to 66. The object keeps its
// unscaled size, with the scale stored beside it.
TEST_F(AlignTest, AWrappedChildTakesItsMarginsAndScale) {
  Probe& parent = Make(kFitXY | kFlowWrap, {100, 50});
  Add(parent, {10, 10});
  Probe& margined = Add(parent, {10, 10}, kInline, {.margin = {2, 3, 4, 5}});
  Probe& scaled = Add(parent, {20, 5}, kInline, {.scale = 2});
  Probe& after = Add(parent, {1, 1});
  BringUpToDate(parent);
  ExpectAt(margined, {12, 3}, "margins");
  ExpectAt(scaled, {26, 0}, "the cursor after the margins");
  EXPECT_EQ(scaled.GetSize(), (Size{20, 5}));
  EXPECT_EQ(scaled.GetScale(), (Scale{2, 2}));
  ExpectAt(after, {66, 0}, "the cursor advances by the measured 40");
  // The line is as high as its tallest child with margins: 3 + 10 + 5 = 18, against 5 x 2 = 10 for
  // the scaled one.
  EXPECT_EQ(parent.Record().measured_size.height, 18);
}

TEST_F(AlignTest, TheWrapTableRepeatsEveryFourEntries) {
  Probe& parent = Make(kFitXY, {100, 50});
  Probe& child = Add(parent, {10, 10}, kInline, {.margin = {1, 2, 3, 4}});
  BringUpToDate(parent);
  for (unsigned int i = 0; i < 4; ++i) {
    std::vector<Point> placed;
    for (unsigned int entry = i; entry < 16; entry += 4) {
      // A new record for each entry, because placing a child moves the cursor and the next entry
      // must start from the same state.
      InlineData line{50, 0, 0, 7};
      Aligner<true>::kWrapTable[entry]({5, 6, 80, 40}, line, child);
      // The Point only carries two numbers to compare at once, the child's x and the cursor after
      // it.
      placed.push_back({child.GetPosition().x, line.cursor});
    }
    for (const Point& p : placed) EXPECT_EQ(p, placed.front()) << "entry " << i;
  }
}

// Each child takes the rounded-down share of what is left, so the last one gets the remainder. The
// spare is 100 - 90 = 10: 10 / 3 gives 3, then 7 / 2 gives 3, then 4 / 1 gives 4.
TEST_F(AlignTest, FlexChildrenShareTheSpareRoomRoundedDown) {
  Probe& parent = Make(kFitXY, {100, 50});
  Probe* flex[] = {&Add(parent, {30, 10}, kInlineFit), &Add(parent, {30, 10}, kInlineFit),
                   &Add(parent, {30, 10}, kInlineFit)};
  BringUpToDate(parent);
  const float widths[] = {33, 33, 34}, xs[] = {0, 33, 66};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(flex[i]->GetSize().width, widths[i]) << i;
    EXPECT_EQ(flex[i]->GetPosition().x, xs[i]) << i;
  }
}

// Down means towards minus infinity: a child 3 wider than its box starts at -1.5, which becomes -2
// and not -1. Boxes and children are square, so x and y share one expected value.
TEST_F(AlignTest, CentringRoundsDownAfterANudge) {
  struct CentreCase {
    float box, child, x;
  } const cases[] = {
      {100, 95, 2},      // 2.5
      {4, 2.00002f, 1},  // 0.99999 reaches 1 with the nudge
      {100, 103, -2},    // 3 over: 2 before the box
  };
  for (const CentreCase& test : cases) {
    Probe& parent = Make(kFitXY, {test.box, test.box});
    Probe& child = Add(parent, {test.child, test.child}, kFloatCentre);
    BringUpToDate(parent);
    EXPECT_EQ(child.GetPosition().x, test.x) << test.child;
    EXPECT_EQ(child.GetPosition().y, test.x) << test.child;
  }
}

// In a vertical flow the orientation in bits 4-5 acts along x. Inside the padding the room is 280
// x 180, so the centred child stands at 10 + (280 - 100) / 2 = 100. The flexible one adds the
// spare 180 - 40 - 30 - 50 = 60 to its 50 and becomes 110 high.
TEST_F(AlignTest, AnInlineChildCentredAcrossAVerticalFlow) {
  Probe& parent = Make(kFitXY | kFlowY | kHasPadding, {300, 200}, {.padding = {10, 10, 10, 10}});
  Probe& first = Add(parent, {280, 40});
  Probe& centred = Add(parent, {100, 30}, kCentredAcross);
  Probe& flexible = Add(parent, {280, 50}, kFlexAcross);
  BringUpToDate(parent);
  ExpectAt(first, {10, 10}, "first");
  ExpectAt(centred, {100, 50}, "centred across");
  ExpectAt(flexible, {10, 80}, "flexible");
  EXPECT_EQ(flexible.GetSize(), (Size{280, 110}));
}

// The point is stored on the child itself, under the key the query below uses. With far
// orientation in x the child ends at the point, 20 - 10 = 10, while y starts on it at 30. A child
// given no point is placed against (0, 0), and a query afterwards yields that point.
TEST_F(AlignTest, AnAnchoredChildHangsOffItsPoint) {
  Probe& parent = Make(kFitXY, {100, 100});
  Probe& bare = Add(parent, {10, 10}, kAnchored, {.margin = {2, 3, 0, 0}});
  Probe& pinned = Add(parent, {10, 10}, kAnchored | kOrientationFar << 2);
  Reference<Vantor::Object> point(*new (Heap{}) ObjectOf<Point>(Point{20, 30}));
  pinned.OnStoreObject(Address::Of<ObjectOf<Point>>(Key32(5381u)), point);
  BringUpToDate(parent);
  ExpectAt(bare, {2, 3}, "against (0, 0)");
  Vantor::Object* stored = nullptr;
  bare.OnQueryObject(Address::Of<ObjectOf<Point>>(Key32(5381u)), stored);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(static_cast<ObjectOf<Point>&>(*stored).GetValue(), (Point{0, 0}));
  ExpectAt(pinned, {10, 30}, "its far edge on the point");
}

// Neither the far orientation nor the parent's centring flow moves the child, but its size, made
// empty, is still written from the measure, unscaled.
TEST_F(AlignTest, AnAbsoluteChildKeepsItsPosition) {
  Probe& parent = Make(kFitXY | kFlowCenter, {100, 100});
  Probe& child = Add(parent, {10, 20}, kAbsolute | kOrientationFar << 2, {.scale = 2});
  child.SetPosition({7, 9});
  BringUpToDate(parent);
  ExpectAt(child, {7, 9}, "absolute");
  EXPECT_EQ(child.GetSize(), (Size{10, 20}));
}

TEST_F(AlignTest, APlacementWritesAndMarksOnlyWhatChanged) {
  Probe& parent = Make(kFitXY, {100, 100});
  Probe& child = Add(parent, {10, 10}, kPositioningFloat);
  BringUpToDate(parent);
  ASSERT_EQ(child.GetDirtyBits() & Core::Object::kDirtyRealign, 0);
  const auto place = [&] {
    InlineData line{};
    // The item table's index is the align byte times four; the two low bits are 0 here. The box
    // equals the parent's, so a settled child has nothing to change.
    Aligner<true>::kItemTable[kPositioningFloat * 4]({0, 0, 100, 100}, line, child);
  };
  place();
  EXPECT_EQ(child.GetDirtyBits() & Core::Object::kDirtyRealign, 0) << "settled";
  child.SetScale({3, 3});
  // Clears the marks SetScale left, so that a realign bit seen after place() comes from the
  // placement.
  BringUpToDate(child);
  place();
  EXPECT_NE(child.GetDirtyBits() & Core::Object::kDirtyRealign, 0) << "the scale alone";
  EXPECT_EQ(child.GetScale(), (Scale{1, 1}));
}

TEST_F(AlignTest, ASettledWrapAlignWritesOnlyWhereLinesBreak) {
  Probe& parent = Make(kFitXY | kFlowWrap, {100, 50});
  Probe* children[] = {&Add(parent, {40, 10}), &Add(parent, {40, 20}), &Add(parent, {30, 10}), &Add(parent, {20, 10})};
  BringUpToDate(parent);
  for (Probe* child : children) ASSERT_EQ(child->GetDirtyBits() & Core::Object::kDirtyRealign, 0);
  // Called directly, since BringUpToDate would skip a parent that has no mark. The third child,
  // where 80 + 30 passes 100, is marked although its final place is unchanged.
  parent.GetAlignFunction()(parent, parent.GetLayoutData());
  const bool marked[] = {false, false, true, false};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ((children[i]->GetDirtyBits() & Core::Object::kDirtyRealign) != 0, marked[i]) << i;
}

TEST_F(AlignTest, AFlexChildWithNoWeightLeftTakesNoShare) {
  Probe& parent = Make(kFitXY, {100, 50});
  Probe& child = Add(parent, {30, 10}, kInlineFit);
  BringUpToDate(parent);
  for (const float weight : {0.0f, -1.0f}) {
    // The layout above gave this only flexible child the whole width of 100, so reading 30
    // afterwards shows that the call wrote the measured width back. The spare of 10 stays for
    // others, yet the child still counts itself off the weight: 0 becomes -1, and -1 becomes -2.
    InlineData line{0, 10, weight, 0};
    Aligner<true>::kItemTable[kInlineFit * 4](Rect{0, 0, 100, 50}, line, child);
    EXPECT_EQ(child.GetSize().width, 30) << weight;
    EXPECT_EQ(line.spare, 10) << weight;
    EXPECT_EQ(line.flex_left, weight - 1) << weight;
  }
}

TEST_F(AlignTest, AReflowingChildIsRealignedOncePerCall) {
  for (const unsigned int flow : {0x08u, 0x09u}) {  // wrap path, reflow path (wrap along y)
    Probe& parent = Make(kFitXY | flow, {100, 50});
    Add(parent, {10, 10});
    // Built with Make because it needs a wrapping flow, which Add does not offer. Its own reflow
    // carries over to the parent, as the assertion below confirms.
    Probe& wrapping = Make(kFitXY | kFlowWrap, {});
    wrapping.SetParent(parent);
    Add(wrapping, {5, 5});
    BringUpToDate(parent);
    ASSERT_TRUE(parent.Record().reflow);
    Core::Desktop::st_onaligncount = 0;
    // The parent's routine is called directly, so the one run counted is the nested child's.
    parent.GetAlignFunction()(parent, parent.GetLayoutData());
    EXPECT_EQ(Core::Desktop::st_onaligncount, 1u) << "flow " << flow;
    EXPECT_TRUE(parent.Record().reflow) << "set back after the nested run";
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
