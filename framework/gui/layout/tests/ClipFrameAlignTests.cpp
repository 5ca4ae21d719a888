/*
 * Runs single variants of the clip frame's align table on a frame that is already laid out, and
 * checks the size bounds and positions its children receive. The order is fixed: Frame replaces
 * the previous frame, Child adds to it, Settle lays out and then hands over padding and margins,
 * and Align calls one table entry. The variant is a sum of the bits declared below.
 */
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/layout/ClipFrameAlign.h"
#include "framework/gui/layout/tests/LayoutProbe.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/LibraryFixture.h"

#include <gtest/gtest.h>

namespace Vantor::GLX::Testing {
namespace {

using Detail::BringUpToDate;
using Detail::kClipFrameAlignTable;

// kClamp moves children inside the padding and kBound limits their size, in width or, with
// kAlongY, in height. Without kEvery only the first child is treated.
constexpr unsigned int kClamp = 1, kBound = 2, kAlongY = 4, kEvery = 8;

/// A laid-out clip frame whose compiled style is then given padding, and
/// children whose styles are given margins.
class ClipFrameAlignTest : public HeldLibraryTest {
 protected:
  void TearDown() override {
    Reset();
    HeldLibraryTest::TearDown();
  }
  // Also runs before the first frame exists, hence the test for null. The two child lists are
  // emptied together because Settle pairs them by index.
  void Reset() {
    if (mFrame.Get()) mFrame->Clear();
    mFrame = nullptr;
    mChildren.clear();
    mMargins.clear();
  }

  ClipFrame& Frame(unsigned char mode, Size size, Margin padding) {
    Reset();
    mFrame = Reference<ClipFrame, false>(&CreateClipFrame(mode));
    mFrame->SetSize(size);
    // Only remembered here; Settle puts it into the frame's style.
    mPadding = padding;
    return *mFrame;
  }
  Object& Child(Point at, Margin margin = {}) {
    Object& child = *mChildren.emplace_back(new (Heap{}) Object());
    // Absolute positioning makes the layout leave the position to the test, so that a later move
    // comes from the variant under test.
    child.SetAlignment(kPositioningAbsolute, kOrientationNear, kOrientationNear);
    child.SetParent(*mFrame);
    child.SetPosition(at);
    mMargins.push_back(margin);
    return child;
  }
  /// Lays the frame out, then gives the styles their padding and margins.
  void Settle() {
    // Layout comes first because an object's layout hook sets the record's cstyle, which would
    // replace a style given earlier. Children added after this call have no margins until the next
    // Settle.
    BringUpToDate(*mFrame);
    Give(*mFrame, {.padding = mPadding});
    for (std::size_t i = 0; i < mChildren.size(); ++i) Give(*mChildren[i], {.margin = mMargins[i]});
  }
  void Align(unsigned int variant) { kClipFrameAlignTable[variant](*mFrame, mFrame->GetLayoutData()); }

  static void Give(Object& object, const Detail::CStyle::Block& block) {
    Reference<Detail::CStyleImpl, false> style = MakeCStyle();
    style->Edit() = block;
    // Written straight into the record, so the new style marks nothing dirty.
    object.GetLayoutData().cstyle = Reference<const Detail::CStyle>(style.Get());
  }

  Reference<ClipFrame, false> mFrame;
  Margin mPadding{};
  std::vector<Reference<Object, false>> mChildren;
  std::vector<Margin> mMargins;
};

TEST_F(ClipFrameAlignTest, TheFrameReadsItsVariantsFromTheLibrarysSlot) {
  EXPECT_EQ(Detail::st_clipframealignfns, kClipFrameAlignTable);
}

// The room is the frame less the padding on both sides: 100 - 10 - 6 = 84 in width, 50 - 4 - 5 =
// 41 in height. It is not held at 0, so a frame 10 wide gives -6. The other axis stays at 1e9, in
// effect unlimited.
TEST_F(ClipFrameAlignTest, TheBoundIsTheRoomInsideThePaddingAlongTheFlow) {
  struct BoundCase {
    unsigned int variant;
    Size frame;
    Size maximum;
  } const cases[] = {
      {kBound, {100, 50}, {84, 1e9f}},
      {kBound, {10, 50}, {-6, 1e9f}},
      {kBound | kAlongY, {100, 50}, {1e9f, 41}},
      {kBound | kEvery | kClamp, {100, 50}, {84, 1e9f}},
  };
  for (const BoundCase& test : cases) {
    Frame(2, test.frame, {10, 4, 6, 5});
    Object& child = Child({0, 0});
    SetOpacity(child, kID, 0.5f, Detail::CStyle::kRenderAuto);
    Settle();
    Align(test.variant);
    const auto bounds = GetBounds(child, kID);
    EXPECT_EQ(bounds.first, kSmall) << test.variant;
    EXPECT_EQ(bounds.second, test.maximum) << test.variant;
    EXPECT_EQ(GetOpacity(child, kID), 0.5f) << "the modifier's other properties stay";
    // The address is compared, so a modifier rebuilt with equal values would fail.
    const Detail::CStyle* kept = &child.SearchMod(kID);
    Align(test.variant);
    EXPECT_EQ(&child.SearchMod(kID), kept) << "a second pass with the same sizes keeps the modifier";
  }
}

TEST_F(ClipFrameAlignTest, ASingleChildVariantBoundsOnlyTheFirstChild) {
  Frame(0, {100, 50}, {10, 0, 6, 0});
  Object& first = Child({0, 0});
  Object& second = Child({0, 0});
  Settle();
  Align(kBound);
  EXPECT_EQ(GetBounds(first, kID).second, (Size{84, 1e9f}));
  EXPECT_EQ(GetBounds(second, kID).second, kLarge);
  Align(kBound | kEvery);
  EXPECT_EQ(GetBounds(second, kID).second, (Size{84, 1e9f}));
}

// The smallest position is padding plus margin, 4 + 2 = 6 in x and 4 + 3 = 7 in y, so (-20, 5)
// moves to (6, 7).
TEST_F(ClipFrameAlignTest, ClampingHoldsChildrenInsideTheTopLeftPadding) {
  Frame(1, {100, 100}, {4, 4, 0, 0});
  Object& outside = Child({-20, 5}, {2, 3, 0, 0});
  Object& inside = Child({30, 40}, {2, 3, 0, 0});
  Object& beyond = Child({150, 150}, {2, 3, 0, 0});
  Settle();
  Align(kClamp | kEvery);
  EXPECT_EQ(outside.GetPosition(), (Point{6, 7}));
  EXPECT_EQ(inside.GetPosition(), (Point{30, 40}));
  EXPECT_EQ(beyond.GetPosition(), (Point{150, 150})) << "the right and bottom are not held";
}

TEST_F(ClipFrameAlignTest, AChildAlreadyInsideLeavesTheFrameUnmarked) {
  Frame(1, {100, 100}, {4, 4, 0, 0});
  Object& inside = Child({30, 40}, {2, 3, 0, 0});
  Settle();
  ASSERT_EQ(mFrame->GetDirtyBits() & Core::Object::kDirtyRedraw, 0);
  Align(kClamp);
  EXPECT_EQ(inside.GetPosition(), (Point{30, 40}));
  EXPECT_EQ(mFrame->GetDirtyBits() & Core::Object::kDirtyRedraw, 0);
  inside.SetPosition({-1, 40});
  // Clears the mark made by SetPosition, so the redraw bit checked below comes from Align. Only x
  // is moved, as 40 already lies beyond the least y.
  BringUpToDate(*mFrame);
  Align(kClamp);
  EXPECT_EQ(inside.GetPosition(), (Point{6, 40}));
  EXPECT_NE(mFrame->GetDirtyBits() & Core::Object::kDirtyRedraw, 0) << "a move marks the frame as SetPosition does";
}

TEST_F(ClipFrameAlignTest, AnEmptyFrameTouchesNoChild) {
  Frame(3, {100, 100}, {4, 4, 0, 0});
  Settle();
  // The four bits give 16 variants, and each has to cope with a frame that has no first child.
  for (unsigned int variant = 0; variant < 16; ++variant) Align(variant);
  EXPECT_EQ(mFrame->GetLast(), nullptr);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
