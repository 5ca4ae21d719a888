/*
 * Tests the align routines built without rounding, which place a node's children at fractional
 * positions. Some tests bring a whole tree up to date and read the positions or the parent's
 * record; others call an entry of the placement table directly with a box, a running line state
 * and one child. That line state carries the cursor, the spare length and the remaining flex from
 * one inline child to the next. Further tests compare the tables with the rounded build, count
 * heap calls and change notices, and switch a library object between the two builds at run time.
 */
#include "framework/core/ObjectOf.h"
#include "framework/gui/layout/Aligner.h"
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/layout/tests/AlignFixture.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::Aligner;
using Detail::BringUpToDate;
using Detail::InlineData;
using Unrounded = Aligner<false>;

constexpr unsigned char kFloat = kPositioningFloat;
constexpr unsigned char kFarAcross = kOrientationFar << 4;

// Where an anchored child keeps its point: one test stores a point here by hand, another reads
// back the one the placement filed.
Address AnchorAddress() { return Address::Of<ObjectOf<Point>>(Key32(5381u)); }

/// Trees of probes aligned by the unrounded tables.
class UnroundedAlignTest : public AlignTest {
 protected:
  void SetUp() override {
    AlignTest::SetUp();
    // Set after the base SetUp, so nothing assigned there can replace it.
    mAligns = Unrounded::kAlignTable;
  }

  /// A child brought up to date on its own, for a placement the test calls itself.
  Probe& Loose(Size content, unsigned char align, const Limits& limits = {}) {
    Probe& parent = Make(kFitXY, {});
    Probe& child = Add(parent, content, align, limits);
    // The pass measures the child, which a placement relies on. It also places it once, and the
    // test's direct call then overwrites that.
    BringUpToDate(parent);
    return child;
  }
};

TEST_F(UnroundedAlignTest, TheTablesFillTheLibrarysUnroundedSlot) {
  EXPECT_EQ(Detail::st_unroundedalignfns, Unrounded::kAlignTable);
  EXPECT_EQ(Detail::GetStandardLayoutNonQuantized(0x30).align, Unrounded::kAlignTable[0x30]);
  // The two builds differ in aligning alone; the measuring routine is shared.
  EXPECT_EQ(Detail::GetStandardLayoutNonQuantized(0x30).accommodate, Detail::GetStandardLayout(0x30).accommodate);
}

// Counts distinct function addresses. For placement, inline has 4 flows, 2 cases along (fit or
// not) and 4 across, making 32; float and anchored have 4 x 4 = 16 each, and absolute has 1, which
// gives 65. A new dependency on an ignored bit raises the count.
TEST_F(UnroundedAlignTest, IndicesOfOneBehaviourShareOneBuild) {
  struct FamilyCase {
    const char* what;
    const void* const* table;
    unsigned int entries, behaviours;
  } const cases[] = {
      {"align", reinterpret_cast<const void* const*>(Unrounded::kAlignTable), 256, 80},
      {"placement", reinterpret_cast<const void* const*>(Unrounded::kItemTable), 256, 65},
      {"wrapping (both flow axes built)", reinterpret_cast<const void* const*>(Unrounded::kWrapTable), 16, 4},
  };
  for (const FamilyCase& test : cases) {
    const std::set<const void*> builds(test.table, test.table + test.entries);
    EXPECT_EQ(builds.size(), test.behaviours) << test.what;
  }
}

// A placement index is the align flags times 4 plus two flow bits, so 0x04 means float and 0x0C
// anchored. An inline child's near, centre and far along the flow are alike because the cursor
// decides its place.
TEST_F(UnroundedAlignTest, PlacementsDifferingOnlyInIgnoredBitsPlaceAlike) {
  struct PairCase {
    const char* what;
    unsigned int index, other;
  } const cases[] = {
      {"inline near and centre along the flow", 0x00, 0x10},
      {"inline near and far along the flow, far across", 0x80, 0xA0},
      {"float ignores the flow", 0x04 | 0x50, 0x04 | 0x50 | 3},
      {"anchored ignores the flow", 0x0C | 0xF0, 0x0C | 0xF0 | 1},
      {"absolute ignores all but its positioning", 0x08, 0x08 | 0xF3},
  };
  for (const PairCase& test : cases) {
    Probe& child = Loose({20, 10}, 0, {.margin = {1, 2, 3, 4}});
    const auto place = [&](unsigned int index) {
      // Rect and line are reset for both calls, so a value one entry leaves untouched cannot pass
      // for a difference.
      child.SetRect({7, 9, 1, 1});
      InlineData line{10, 30, 1, 0};
      Unrounded::kItemTable[index]({5, 6, 100, 50}, line, child);
      return std::pair{GeometryOf(child), std::vector<float>{line.cursor, line.spare, line.flex_left}};
    };
    EXPECT_EQ(place(test.index), place(test.other)) << test.what;
  }
}

// Along x the inline widths give 50 + 100 = 150 and the float sets the height, 40. Along y the run
// is 10 + 25 = 35, which a float of 40 exceeds and one of 30 does not. The 100 given to the parent
// enters none of these heights.
TEST_F(UnroundedAlignTest, AReflowRunMeasuresItsFlowAndHeight) {
  struct ReflowCase {
    const char* what;
    unsigned int flow;
    float floatHeight;
    float flowSum, height;
  } const cases[] = {
      {"along x the float is the tallest", kFlowX, 40, 150, 40},
      {"along y the float is still taller than the run", kFlowY, 40, 35, 40},
      {"along y a lower float leaves the run", kFlowY, 30, 35, 35},
  };
  for (const ReflowCase& test : cases) {
    Probe& parent = Make(kFitXY | test.flow, {200, 100}, {}, true);
    Add(parent, {50, 10});
    Add(parent, {30, test.floatHeight}, kFloat);
    Add(parent, {100, 25});
    BringUpToDate(parent);
    EXPECT_EQ(parent.Record().flow_sum, test.flowSum) << test.what;
    EXPECT_EQ(parent.Record().measured_size.height, test.height) << test.what;
  }
}

// A child of 97 in 100 leaves 3 spare, so the run starts at 1.5. One of 103 leaves -3 and starts
// at -1.5, overhanging both ends equally. With wrapping the centre flag has no effect on the
// start.
TEST_F(UnroundedAlignTest, ACentredRunStartsHalfItsSpareInUnrounded) {
  struct RunCase {
    unsigned int flow;
    float childWidth;
    float start;
  } const cases[] = {
      {kFlowCenter, 97, 1.5f},
      {kFlowCenter | kFlowInvert, 97, 98.5f},
      {kFlowCenter, 103, -1.5f},
      {kFlowCenter | kFlowInvert, 103, 101.5f},
      {kFlowCenter | kFlowWrap, 97, 0},
  };
  for (const RunCase& test : cases) {
    Probe& parent = Make(kFitXY | test.flow, {100, 100});
    Probe& child = Add(parent, {test.childWidth, 10});
    BringUpToDate(parent);
    // An inverted run starts at its far edge, so the child's left side is its width before that:
    // 98.5 - 97 = 1.5.
    const bool invert = (test.flow & kFlowInvert) != 0;
    EXPECT_EQ(child.GetPosition().x, invert ? test.start - test.childWidth : test.start)
        << "flow " << test.flow << " child " << test.childWidth;
  }
}

// The order is minimum, maximum, scale: 10 is raised to 50, cut to 30; 150 is cut to 100, then
// doubled to 200. Without fit in y the child's 70 is ignored and the minimum gives 20 * 1.5 = 30.
// A maximum width of 1e9 keeps the limit to the height.
TEST_F(UnroundedAlignTest, TheLimitStepStoresItsHeightUnrounded) {
  struct HeightCase {
    const char* what;
    unsigned int index;
    Limits limits;
    float childHeight;
    float height;
  } const cases[] = {
      {"a maximum below the minimum wins",
       kFitXY | kHasMaxOrScale,
       {.minimum = {0, 50}, .maximum = {1e9f, 30}},
       10,
       30},
      {"the scale carries past the maximum", kFitXY | kHasMaxOrScale, {.maximum = {1e9f, 100}, .scale = 2}, 150, 200},
      {"half a pixel stays", kFitXY | kHasMaxOrScale, {.scale = 0.5f}, 41, 20.5f},
      {"without fit in y the minimum, scaled",
       kAutoFitX | kHasMaxOrScale,
       {.minimum = {0, 20}, .maximum = {1e9f, 100}, .scale = 1.5f},
       70,
       30},
      {"37.5 stays 37.5", kFitXY | kHasMaxOrScale, {.scale = 1.25f}, 30, 37.5f},
  };
  for (const HeightCase& test : cases) {
    // The parent reflows, so aligning stores its height again; the measuring pass alone would
    // leave a height rounded up.
    Probe& parent = Make(test.index, {100, 100}, test.limits, true);
    Add(parent, {20, test.childHeight});
    BringUpToDate(parent);
    EXPECT_EQ(parent.Record().measured_size.height, test.height) << test.what;
  }
}

TEST_F(UnroundedAlignTest, APlacementFollowsItsPositioningAndOrientations) {
  const Rect box{10, 5, 200, 50};
  InlineData line{10, 60, 1, 0};
  Probe& margined = Loose({40, 20}, kFarAcross, {.margin = {2, 3, 4, 5}});
  // Near along adds the left margin, 10 + 2 = 12; far across counts back from the bottom, 55 - 5 -
  // 20 = 30. The cursor moves past both margins: 10 + 2 + 40 + 4 = 56.
  Unrounded::kItemTable[kFarAcross * 4](box, line, margined);
  ExpectAt(margined, {12, 30}, "near along, far across");
  EXPECT_EQ(margined.GetSize(), (Size{40, 20}));
  EXPECT_EQ(line.cursor, 56);

  Probe& flexible = Loose({30, 10}, kFlexAcross);
  // Continues the same line: the one flexible child takes the whole spare, 30 + 60 = 90, and
  // leaves spare and flex at zero.
  Unrounded::kItemTable[kFlexAcross * 4](box, line, flexible);
  ExpectAt(flexible, {56, 5}, "fit both ways");
  EXPECT_EQ(flexible.GetSize(), (Size{90, 50}));
  EXPECT_EQ(line.cursor, 146);
  EXPECT_EQ(line.spare, 0);
  EXPECT_EQ(line.flex_left, 0);

  constexpr unsigned char kCentreFit = kFloat | kOrientationCenter << 2 | kOrientationFit << 4;
  Probe& floating = Loose({10, 5}, kCentreFit, {.maximum = {1e9f, 30}, .scale = 2});
  // A float stands outside the run, so the cursor and spare must come back unchanged.
  const InlineData before = line;
  Unrounded::kItemTable[kCentreFit * 4](box, line, floating);
  ExpectAt(floating, {100, 22.5f}, "a float centred, fitted to its maximum");
  EXPECT_EQ(floating.GetSize(), (Size{10, 15}));
  EXPECT_EQ(floating.GetScale(), (Scale{2, 2}));
  EXPECT_EQ(line.cursor, before.cursor);
  EXPECT_EQ(line.spare, before.spare);

  InlineData backwards{210, 0, 0, 0};
  Probe& inverted = Loose({40, 10}, 0, {.margin = {2, 0, 4, 0}});
  // Here the cursor is the right edge: 210 - 4 - 40 = 166 is the child's left side, and the left
  // margin takes the cursor on to 164.
  Unrounded::kItemTable[kFlowInvert](box, backwards, inverted);
  EXPECT_EQ(inverted.GetPosition().x, 166);
  EXPECT_EQ(backwards.cursor, 164);

  constexpr unsigned char kFarCentre = kPositioningAnchored | kOrientationFar << 2 | kOrientationCenter << 4;
  Probe& pinned = Loose({20, 10}, kFarCentre);
  Reference<Vantor::Object> point(*new (Heap{}) ObjectOf<Point>(Point{30, 40}));
  // The point must be filed before the placement, which otherwise files one of its own at 0, 0.
  // Far puts the child's right edge on it, 30 - 20 = 10, and centre gives 40 - 5 = 35; the box's
  // origin does not enter.
  pinned.OnStoreObject(AnchorAddress(), point);
  Unrounded::kItemTable[kFarCentre * 4](box, line, pinned);
  ExpectAt(pinned, {10, 35}, "far of and centred on its point");
}

TEST_F(UnroundedAlignTest, BothBuildsAgreeWhereNothingRounds) {
  constexpr unsigned char kFarNear = kPositioningFloat | kOrientationFar << 2;
  constexpr unsigned char kFitBoth = kPositioningFloat | kOrientationFit << 2 | kOrientationFit << 4;
  unsigned int compared = 0;
  for (unsigned int index = 0; index < 256; ++index) {
    const bool centred = (index & kFlowCenter) != 0 && (index & kFlowWrap) == 0;
    // Left out are the entries that can round: a centred run halves its spare, and the maximum or
    // scale step rounds up. Of the 128 entries without bit 7 a quarter centre without wrapping,
    // which leaves the 96 expected below.
    if (centred || (index & kHasMaxOrScale) != 0) continue;
    std::vector<Geometry> placed[2];
    for (const bool round : {true, false}) {
      mAligns = round ? Aligner<true>::kAlignTable : Unrounded::kAlignTable;
      Probe& parent = Make(index, {101.5f, 63.25f}, {.padding = {2.5f, 1.25f, 3, 0.5f}}, true);
      const Limits margins{.margin = {0.5f, 1.5f, 2.25f, 0.75f}};
      // A braced list is evaluated left to right, so the children join the parent in the order
      // written. The sizes are multiples of a quarter, which floats hold exactly, so the bits can
      // be compared.
      std::vector<Probe*> children{&Add(parent, {20.5f, 7.25f}, kFarAcross, margins),
                                   &Add(parent, {33.5f, 11}, kFarNear, margins),
                                   &Add(parent, {41.25f, 9.5f}, kInline, margins),
                                   &Add(parent, {12, 5.5f}, kFitBoth, margins),
                                   &Add(parent, {9.5f, 3.25f}, kAbsolute, margins),
                                   &Add(parent, {7.5f, 6}, kAnchored | kOrientationFar << 4, margins)};
      BringUpToDate(parent);
      for (const Probe* child : children) placed[round].push_back(GeometryOf(*child));
      // The parent's height travels as one more entry, with the unused fields zero.
      placed[round].push_back({std::bit_cast<std::uint32_t>(parent.Record().measured_size.height), 0, 0, 0, 0, 0});
    }
    EXPECT_EQ(placed[true], placed[false]) << "index " << index;
    ++compared;
  }
  EXPECT_EQ(compared, 96u);
}

// In a line of 100, 60 + 30 fits and the 40 breaks to y = 20, below the tallest of the first line.
// The 120 fits nowhere, so it takes a line of its own at x = 0. From the far end, 100 - 60 = 40.
TEST_F(UnroundedAlignTest, InlineChildrenOfAWrappingFlowBreakIntoLines) {
  const WrapCase cases[] = {
      {"five children",
       0,
       {{60, 20}, {30, 10}, {40, 15}, {120, 10}, {10, 10}},
       {{0, 0}, {60, 0}, {0, 20}, {0, 35}, {0, 45}},
       55},
      {"from the far end", kFlowInvert, {{60, 20}, {50, 10}}, {{40, 0}, {50, 20}}, 30},
  };
  for (const WrapCase& test : cases) ExpectLines(test);
}

TEST_F(UnroundedAlignTest, ASettledRealignCountsOnlyTheWritesWhereLinesBreak) {
  struct SettleCase {
    const char* what;
    unsigned int flow;
    unsigned int changes;
  } const cases[] = {
      {"three breaks, two writes each", kFlowWrap, 6},
      {"a run that does not wrap", kFlowX, 0},
  };
  for (const SettleCase& test : cases) {
    Probe& parent = Make(kFitXY | test.flow, {100, 50});
    for (const Size& size : {Size{60, 20}, Size{30, 10}, Size{40, 15}, Size{120, 10}, Size{10, 10}})
      Add(parent, size);
    BringUpToDate(parent);
    const unsigned int before = Core::desktop->GetChangeCount();
    // Calls the align routine directly on a settled tree, so nothing is measured again. The
    // children 40, 120 and 10 wide each start a line, and two counted writes apiece make 6.
    parent.GetAlignFunction()(parent, parent.GetLayoutData());
    EXPECT_EQ(Core::desktop->GetChangeCount() - before, test.changes) << test.what;
  }
}

TEST_F(UnroundedAlignTest, ASecondFrameMakesNoHeapCall) {
  Probe& parent = Make(kFitXY | kFlowWrap, {100, 50});
  for (const unsigned char align : {kInline, kInlineFit, kFloatCentre, kAnchored, kAbsolute}) Add(parent, {30, 15}, align);
  BringUpToDate(parent);
  // Asks for another align; without it the counted pass could find nothing to do and prove
  // nothing.
  parent.Realign();
  Vantor::Testing::AudioThreadCounter counter;
  BringUpToDate(parent);
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
}

TEST_F(UnroundedAlignTest, APointChildsFirstPlacementAllocatesOnlyForItsAnchor) {
  constexpr unsigned int kIndex = kAnchored * 4;
  Probe& byHand = Loose({10, 10}, 0);
  // Storing a point by hand gives the allowance, so the test needs no fixed number of allocations.
  // The inner block ends before Stop, so the reference is released while counting.
  Vantor::Testing::AudioThreadCounter storing;
  {
    Reference<Vantor::Object> point(*new (Heap{}) ObjectOf<Point>(Point{0, 0}));
    byHand.OnStoreObject(AnchorAddress(), point);
  }
  storing.Stop();

  // Made without a parent: Loose would already have placed it and filed its point before the count
  // began.
  Probe& child = Make(kFitXY, {});
  child.Content().content = {10, 10};
  child.GetLayoutData().align_flags = kAnchored;
  BringUpToDate(child);
  // The first placement may allocate as much as the store by hand; the second finds the point and
  // must allocate nothing.
  for (const unsigned int expected : {storing.GetHeapCalls(), 0u}) {
    InlineData line{};
    Vantor::Testing::AudioThreadCounter placing;
    Unrounded::kItemTable[kIndex]({0, 0, 100, 100}, line, child);
    placing.Stop();
    EXPECT_EQ(placing.GetHeapCalls(), expected);
  }
  Vantor::Object* stored = nullptr;
  child.OnQueryObject(AnchorAddress(), stored);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(static_cast<ObjectOf<Point>&>(*stored).GetValue(), (Point{0, 0}));
}

/// A layout hook that takes its align routine from the rounded table, as the
/// list and the other widgets with hooks of their own do.
class StandInList final : public Object {
 public:
  // The align routine comes straight from the rounded table, so the rounding request has no say
  // here.
  void OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) override {
    const unsigned int index = ApplyStyle();
    accommodate = Detail::st_accommodatefns[index];
    align = Detail::st_alignfns[index];
  }
};

TEST_F(UnroundedAlignTest, TheProviderSwitchPicksTheBuildAtTheNextRebuild) {
  Reference<Object> object(new (Heap{}) Object());
  Reference<Object> list(new (Heap{}) StandInList());
  std::vector<Probe*> children;
  for (Object* parent : {object.Get(), list.Get()}) {
    parent->SetFlow(kFlowCenter);
    parent->SetSize({100, 20});
    children.push_back(&Add(*parent, {97, 10}));
  }
  ObjectOf<Key32> unrounded(kUnroundedLayout);
  ObjectOf<Key32> other(Key32("other"));
  struct Step {
    ObjectOf<Key32>* request;
    float x;
  } const steps[] = {{nullptr, 2}, {&unrounded, 1.5f}, {&other, 2}};
  // Both runs have 3 spare: unrounded starts at 1.5, rounded at 2. The last step shows that a
  // different key brings the rounded build back.
  for (const Step& step : steps) {
    for (Object* parent : {object.Get(), list.Get()}) {
      if (step.request) (*parent)(kLayoutRounding, *step.request);
      // The request is read when the layout is rebuilt, so this must come between setting it and
      // the pass.
      parent->RebuildLayout(true);
      BringUpToDate(*parent);
    }
    EXPECT_EQ(children[0]->GetPosition().x, step.x);
    EXPECT_EQ(children[1]->GetPosition().x, 2) << "the list keeps the rounded table";
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
