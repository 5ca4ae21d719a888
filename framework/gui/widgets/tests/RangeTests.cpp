#include "framework/gui/widgets/Range.h"

#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/TransactionState.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace Vantor::System {

inline void PrintTo(const Rect<float>& rect, std::ostream* out) {
  *out << "(" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height << ")";
}

}  // namespace Vantor::System

namespace Vantor::GLX {
namespace {

constexpr Key32 kLimit{"limit"};

Rect RectOf(const Core::Object& object) {
  return {object.GetPosition().x, object.GetPosition().y, object.GetSize().width, object.GetSize().height};
}

struct RangeCase {
  const char* name;
  unsigned char flow;
  Size size;
  float total, offset, visible;
  /// The bar object's minimum length; 0 for none.
  float minimum;
  Rect thumb;
  Rect bar;
};

/// A range of the case's size, outside any window, brought up to date as a frame would.
class RangeTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    range = new (Vantor::Heap{}) Range();
  }
  void TearDown() override {
    range = nullptr;
    HeldLibraryTest::TearDown();
  }

  void Layout(const RangeCase& c) {
    range->SetFlow(c.flow);
    range->Core::Object::SetSize(c.size);
    if (c.minimum != 0) SetBounds(range->GetBar(), kLimit, {c.minimum, c.minimum}, kLarge);
    range->SetRange(c.total, c.offset, c.visible);
    Refresh();
  }
  void Refresh() { Core::Object::Internal::Refresh(*range); }
  /// The range's align function run outside the pass, so the marks it leaves stay readable.
  void AlignAlone() { range->GetAlignFunction()(*range, range->GetLayoutData()); }

  Reference<Range> range;
};

class RangePlacement : public RangeTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangePlacement, PlacesTheThumbFromTheValuesAndTheBarOnWholePixels) {
  const RangeCase& c = GetParam();
  Layout(c);
  Zone& thumb = range->GetThumb();
  EXPECT_EQ(RectOf(thumb), c.thumb);
  EXPECT_EQ(thumb.GetSize(), (Size{c.thumb.width, c.thumb.height})) << "the zone's own size follows";
  EXPECT_EQ(RectOf(range->GetBar()), c.bar);
}

const RangeCase kPlacements[] = {
    {"AlongX", kFlowX, {200, 10}, 1000, 250, 100, 0, {50, 0, 20, 10}, {50, 0, 20, 10}},
    {"AlongY", kFlowY, {10, 200}, 1000, 250, 100, 0, {0, 50, 10, 20}, {0, 50, 10, 20}},
    {"ShortVisiblePartTakesTheBarsMinimum", kFlowX, {200, 10}, 1000, 250, 100, 30, {50, 0, 30, 10}, {50, 0, 30, 10}},
    {"FarEndAtOffsetZeroIsAtTheRight", kFlowInvert, {200, 10}, 1000, 0, 100, 0, {180, 0, 20, 10}, {180, 0, 20, 10}},
    {"FarEndAlongY", kFlowY | kFlowInvert, {10, 200}, 1000, 250, 100, 0, {0, 130, 10, 20}, {0, 130, 10, 20}},
    // 10.5 rounds to 10 (ties to even); the length takes the half, 21.5, and rounds to 22.
    {"HalfPixelStartKeepsTheFarEdge", kFlowX, {200, 10}, 200, 10.5f, 21, 0, {10.5f, 0, 21, 10}, {10, 0, 22, 10}},
    {"CrossSizeIsRounded", kFlowX, {200, 10.4f}, 1000, 250, 100, 0, {50, 0, 20, 10.4f}, {50, 0, 20, 10}},
    {"LengthBeyondTheTotalCoversTheBar", kFlowX, {200, 10}, 50, 20, 80, 0, {0, 0, 200, 10}, {0, 0, 200, 10}},
    {"OffsetBeyondTheEndIsClamped", kFlowX, {200, 10}, 100, 95, 10, 0, {180, 0, 20, 10}, {180, 0, 20, 10}},
    {"NegativeOffsetIsClamped", kFlowX, {200, 10}, 100, -5, 10, 0, {0, 0, 20, 10}, {0, 0, 20, 10}},
};

INSTANTIATE_TEST_SUITE_P(Range, RangePlacement, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(RangeTest, SetRangeKeepsTheTotalPositiveAndRealignsOnlyOnChange) {
  range->SetRange(0, 0, 0);
  EXPECT_FLOAT_EQ(range->GetTotal(), 0.0001f);
  Refresh();
  range->SetRange(range->GetTotal(), range->GetOffset(), range->GetLength());
  EXPECT_EQ(range->GetDirtyBits(), 0) << "same values";
  range->SetRange(10, 2, 3);
  EXPECT_NE(range->GetDirtyBits() & Core::Object::kDirtyRealign, 0);
}

TEST_F(RangeTest, TheScaleIsPixelsPerUnitWhateverTheMinimum) {
  Layout({"", kFlowX, {200, 10}, 1000, 250, 100, 30, {}, {}});
  EXPECT_FLOAT_EQ(range->GetScale(), 0.2f);
}

TEST_F(RangeTest, UnchangedValuesMarkNeitherThumbNorBar) {
  Layout(kPlacements[0]);
  AlignAlone();
  EXPECT_EQ(range->GetThumb().GetDirtyBits(), 0);
  EXPECT_EQ(range->GetBar().GetDirtyBits(), 0);
  range->SetRange(1000, 300, 100);
  AlignAlone();
  EXPECT_NE(range->GetBar().GetDirtyBits() & Core::Object::kDirtyRealign, 0) << "a moved bar realigns";
}

TEST_F(RangeTest, ADraggedThumbKeepsItsPlaceWhileTheBarFollowsTheValues) {
  Layout(kPlacements[0]);
  Zone& thumb = range->GetThumb();
  ASSERT_TRUE(Detail::BeginTransaction(thumb, 4));
  EXPECT_TRUE(range->IsDragging());
  range->SetRange(1000, 500, 100);
  Refresh();
  EXPECT_EQ(RectOf(thumb), (Rect{50, 0, 20, 10})) << "the drag is not fought";
  EXPECT_EQ(RectOf(range->GetBar()), (Rect{100, 0, 20, 10}));
  Detail::EndTransaction(thumb, false);
  EXPECT_FALSE(range->IsDragging());
  Refresh();
  EXPECT_EQ(RectOf(thumb), (Rect{100, 0, 20, 10}));
}

TEST_F(RangeTest, ACancelledDragEndsTheDragToo) {
  Layout(kPlacements[0]);
  Detail::BeginTransaction(range->GetThumb(), 4);
  Detail::EndTransaction(range->GetThumb(), true);
  EXPECT_FALSE(range->IsDragging());
}

TEST_F(RangeTest, TheThumbMovesAlongTheAxisAndResizesOnlyWhenEnabled) {
  const unsigned char kMoveResize = Zone::kMoveX | Zone::kMoveY | Zone::kResizeX | Zone::kResizeY;
  struct Step {
    unsigned char flow;
    bool resize;
    unsigned char flags;
  };
  for (const Step step :
       {Step{kFlowX, false, Zone::kMoveX}, Step{kFlowY, false, Zone::kMoveY},
        Step{kFlowX, true, Zone::kMoveX | Zone::kResizeX}, Step{kFlowY, true, Zone::kMoveY | Zone::kResizeY}}) {
    range->SetFlow(step.flow);
    range->EnableResize(step.resize);
    Refresh();
    EXPECT_EQ(range->GetThumb().GetFlags() & kMoveResize, step.flags) << int(step.flow) << " " << step.resize;
    EXPECT_NE(range->GetThumb().GetFlags() & Zone::kBounds, 0) << "the bounds flag stays";
  }
}

TEST_F(RangeTest, TheMeasuredSizeIsTheLargerMinimumOfBarAndRange) {
  SetBounds(range->GetBar(), kLimit, {4, 12}, kLarge);
  SetBounds(*range, kLimit, {30, 6}, kLarge);
  Refresh();
  EXPECT_EQ(range->GetLayoutData().measured_size, (Size{30, 12}));
}

}  // namespace
}  // namespace Vantor::GLX
