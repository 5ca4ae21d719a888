/*
 * Checks how a split finds the divider under the pointer and resizes a pane by dragging it. Hover
 * or press searches the laid-out panes and leaves its find in process-wide state: the pane, its
 * starting size, its largest size and the drag direction. The drag functions read that state, so a
 * test has to lay out, point and hover before it drags. Single cases come first; then the members
 * of the hover and drag tables are compared with a plain reference computation for both axes and
 * both flow directions.
 */
#include "framework/gui/widgets/Split.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/widgets/SplitPrivate.h"
#include "framework/gui/widgets/Window.h"
#include "framework/gui/widgets/tests/SplitPanes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX {
namespace {

using Testing::AddOverlay;
using Testing::AddPane;
using Testing::PaneShape;
using Private = Split::Private;

// The split stores its size limits on a pane as a style modifier under this key, apart from the
// pane's own style.
constexpr Key32 kPaneKey = Split::kObjectType.GetKey();

/// A 300 x 200 split in a window of its own, under an owner that places
/// nothing and hears the transactions.
class SplitTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    window = new (Heap{}) Window(platform, Vantor::Detail::gNullObject);
    owner = new (Heap{}) Testing::Holder();
    // The window holds the owner and the owner holds the split. As the owner places nothing, the
    // split keeps the rectangle set below and its far edge stays at 300 or 200.
    window->SetContent(*owner);
    split = new (Heap{}) Split();
    split->SetParent(*owner);
    split->SetRect({0, 0, 300, 200});
    Testing::LogTransactions(*owner, log);
  }
  void TearDown() override {
    // The drag state is the process's: the next test starts as a program does.
    Private::st_idx = -1;
    split = nullptr;
    owner = nullptr;
    window = nullptr;
    HeldLibraryTest::TearDown();
  }

  // Read from the split on each call, so Add and PointAt follow a test that changes the flow.
  bool IsY() const { return (split->GetLayoutData().layout_flags & kFlowY) != 0; }
  Object& Add(const PaneShape& shape) { return AddPane(*split, IsY(), shape); }
  void Layout() { Detail::BringUpToDate(*split); }
  /// The pointer at along (and across) in the split's terms.
  void PointAt(float along, float across = 50) {
    // Window and split coordinates agree here only while the owner is unscaled; the scaled test
    // sets the window position itself.
    window->SetMousePosition(IsY() ? Point{across, along} : Point{along, across});
  }
  Core::Return Hover() { return split->OnMouseOver(Core::kMouseOverMove, 0); }
  Core::Object& Pane() { return Private::GetPane(*split); }
  // Reads the limits stored by the split, not those of the pane's style.
  Size Minimum(const Object& pane) const { return GetBounds(pane, kPaneKey).first; }
  Size Maximum(const Object& pane) const { return GetBounds(pane, kPaneKey).second; }

  /// The standard scene, laid out: A (resizable, natural 40, split size 100),
  /// then B (fit). Returns A.
  Object* AddStandardPanes() {
    Object& a = Add({.natural = 40, .resizable = true});
    Add({.fit = true});
    // The size must be set before the layout: A then covers 0..100 and B the remaining 200, which
    // puts the divider at 100.
    split->SetSplitSize(a, 100);
    Layout();
    return &a;
  }

  // Declared before the window, which is built on it and must go first.
  System::NullWindow platform;
  Reference<Window, false> window;
  Reference<Object, false> owner;
  Reference<Split, false> split;
  std::string log;
};

TEST_F(SplitTest, TheClassRecordAndTheResizeKeys) {
  EXPECT_STREQ(Split::kObjectType.GetName(), "GLX::Split");
  EXPECT_EQ(kPaneKey.GetValue(), 0x1E4906F0u);
  EXPECT_EQ(Private::kResizeAxis[0], Key32("resize-x"));
  EXPECT_EQ(Private::kResizeAxis[1], Key32("resize-y"));
  // Holds in whatever order the tests run, because TearDown resets it.
  EXPECT_EQ(Private::st_idx, -1) << "no pane before the first press";
}

TEST_F(SplitTest, SetSplitSizeStoresAMinimumOnTheAxisOnceAndClearRemovesIt) {
  for (const bool y : {false, true}) {
    split->SetFlow(y ? kFlowY : kFlowX);
    Object& pane = Add({.natural = 10});
    split->SetSplitSize(pane, 70);
    EXPECT_EQ(Minimum(pane), (y ? Size{0, 70} : Size{70, 0}));
    // SetSplitSize sets only a lower bound and leaves the maximum open; a drag sets both.
    EXPECT_EQ(Maximum(pane), kLarge);
    EXPECT_EQ(split->GetSplitSize(pane), 70);
    const Detail::CStyle* stored = &pane.SearchMod(kPaneKey);
    split->SetSplitSize(pane, 70);
    // The address is compared, since a newly stored modifier could hold equal values and go
    // unnoticed.
    EXPECT_EQ(&pane.SearchMod(kPaneKey), stored) << "the same size stores nothing";
    split->ClearSplitSize(pane);
    EXPECT_EQ(&pane.SearchMod(kPaneKey), Vantor::Detail::NullInstance<Detail::CStyle>::instance);
    EXPECT_EQ(split->GetSplitSize(pane), 0);
  }
}

TEST_F(SplitTest, IsLastInlineLooksOnlyAtLaterInlineSiblings) {
  Object& first = Add({.natural = 10});
  Object& second = Add({.natural = 10});
  AddOverlay(*split, false, 0, 5);
  EXPECT_FALSE(Private::IsLastInline(first));
  EXPECT_TRUE(Private::IsLastInline(second)) << "a later float child does not count";
}

TEST_F(SplitTest, ASplitWithoutChildrenAnswers0WithTheArrowAndRemembersNothing) {
  // Starts from a resize cursor so that the arrow below proves a reset.
  split->SetMouseCursor(System::kMouseCursorResizeLeftRight);
  PointAt(100);
  EXPECT_EQ(Hover(), Core::kReturnChildren);
  EXPECT_EQ(split->GetMouseCursor(), System::kMouseCursorArrow);
  EXPECT_EQ(&Pane(), &Null());
}

TEST_F(SplitTest, TheBandIsSixteenUnitsWideAndHalfOpen) {
  Object* a = AddStandardPanes();
  struct Case {
    float at;
    Core::Return answer;
  };
  // The divider is at 100 and the band is [100 - 8, 100 + 8), so 92 is inside and 108 is not.
  const Case cases[] = {{91.5f, Core::kReturnChildren},
                        {92, Core::kReturnTakeAlone},
                        {100, Core::kReturnTakeAlone},
                        {107.5f, Core::kReturnTakeAlone},
                        {108, Core::kReturnChildren}};
  for (const Case& test : cases) {
    PointAt(test.at);
    EXPECT_EQ(Hover(), test.answer) << test.at;
    const bool found = test.answer == Core::kReturnTakeAlone;
    // A miss also clears what an earlier hit left: 108 follows the hit at 107.5 and must give the
    // null object.
    EXPECT_EQ(&Pane(), found ? static_cast<Core::Object*>(a) : &Null()) << test.at;
    EXPECT_EQ(split->GetMouseCursor(), found ? System::kMouseCursorResizeLeftRight : System::kMouseCursorArrow);
  }
  // The last case was a miss, so the divider is found again before the state is read.
  PointAt(100);
  Hover();
  EXPECT_EQ(Private::st_initsize, 100);
  EXPECT_EQ(Private::st_max, 300) << "B's natural size is 0";
  EXPECT_EQ(Private::st_dir, 1);
}

TEST_F(SplitTest, OnlyHoverAndPressSearch) {
  AddStandardPanes();
  PointAt(100);
  EXPECT_EQ(split->OnMouseOver(Core::kMouseOverWheel, 0), Core::kReturnTake);
  EXPECT_EQ(split->OnMouseOver(Core::kMouseOverDrop, 0), Core::kReturnTake);
  EXPECT_EQ(&Pane(), &Null()) << "no search ran";
  EXPECT_EQ(split->OnMouseOver(Core::kMouseOverPress, 0), Core::kReturnTakeAlone);
}

TEST_F(SplitTest, AFloatChildUnderThePointerAnswers1AndKeepsThePane) {
  Object* a = AddStandardPanes();
  PointAt(100);
  ASSERT_EQ(Hover(), Core::kReturnTakeAlone);
  // Covers 95..105, right over the divider at 100.
  AddOverlay(*split, false, 95, 10);
  Layout();
  EXPECT_EQ(Hover(), Core::kReturnTake) << "even with a divider found before it";
  EXPECT_EQ(&Pane(), a) << "the pane memory stays";
  PointAt(150);
  EXPECT_EQ(Hover(), Core::kReturnChildren);
}

TEST_F(SplitTest, FitAndUnflaggedPanesOfferNoDividerButThePaneAfterThemCan) {
  Object& fit = Add({.natural = 50, .resizable = true, .fit = true});
  Add({.natural = 50});
  Object& third = Add({.natural = 30, .resizable = true});
  Add({.natural = 20});
  Layout();
  // fit takes its 50 and the spare 150: the panes lie at 0, 200, 250 and 280.
  ASSERT_EQ(fit.GetSize().width, 200);
  PointAt(200);
  EXPECT_EQ(Hover(), Core::kReturnChildren) << "a fit pane has no divider";
  PointAt(250);
  EXPECT_EQ(Hover(), Core::kReturnChildren) << "nor has one without the flag";
  PointAt(280);
  EXPECT_EQ(Hover(), Core::kReturnTakeAlone);
  EXPECT_EQ(&Pane(), &third);
  // Only later panes are reserved for: 300 - 20 = 280, with nothing held back for the two before
  // it. A fit pane comes earlier, but the third is not last, so its divider stays at its trailing
  // edge.
  EXPECT_EQ(Private::st_max, 280) << "the last pane keeps its 20";
}

TEST_F(SplitTest, TheLastInlinePaneAfterAFitOneIsResizedAtItsLeadingEdge) {
  Add({.fit = true});
  Object& last = Add({.natural = 60, .resizable = true, .lead = 4});
  Layout();
  // The fit pane takes 236; last lies at 240..300 after its margin: its divider is at 240.
  PointAt(240);
  ASSERT_EQ(Hover(), Core::kReturnTakeAlone);
  EXPECT_EQ(Private::st_dir, -1);
  EXPECT_EQ(Private::st_max, 296) << "the split less the pane's own margin";
  Private::kMouseDragFns[0](*split, {20, 0});
  // The direction is -1, so 20 gives 60 - 20 = 40, which is raised to the natural 60; -30 gives 60
  // + 30 = 90.
  EXPECT_EQ(Minimum(last).width, 60) << "dragging toward the far end shrinks it, to its natural size";
  Private::kMouseDragFns[0](*split, {-30, 0});
  EXPECT_EQ(Minimum(last).width, 90);
}

TEST_F(SplitTest, OfTwoOverlappingBandsTheEarlierPaneWins) {
  Object& first = Add({.natural = 10, .resizable = true});
  Add({.natural = 10, .resizable = true});
  Layout();
  // The dividers are at 10 and 20, with bands [2, 18) and [12, 28); 15 lies in both.
  PointAt(15);
  ASSERT_EQ(Hover(), Core::kReturnTakeAlone);
  EXPECT_EQ(&Pane(), &first);
}

TEST_F(SplitTest, TheFarEndMirrorsTheDividersAndInvertsTheDirection) {
  split->SetFlow(kFlowInvert);
  Object& a = Add({.natural = 40, .resizable = true});
  Add({.fit = true});
  split->SetSplitSize(a, 100);
  Layout();
  ASSERT_EQ(a.GetPosition().x, 200);
  PointAt(200.5f);
  EXPECT_EQ(Hover(), Core::kReturnTakeAlone);
  EXPECT_EQ(Private::st_dir, -1);
  // Measured from the far end the divider is at 100 and the band is [92, 108). In the split's own
  // terms that is above 192 and up to 208, so 192 misses and 208 hits.
  PointAt(192);
  EXPECT_EQ(Hover(), Core::kReturnChildren) << "the band is half-open on the mirrored side";
  PointAt(208);
  EXPECT_EQ(Hover(), Core::kReturnTakeAlone);
}

TEST_F(SplitTest, ADragIsBoundedByTheNaturalSizeAndThenByStMax) {
  Object* a = AddStandardPanes();
  PointAt(100);
  ASSERT_EQ(Hover(), Core::kReturnTakeAlone);
  struct Case {
    float offset, size;
  };
  // Offsets count from the start of the drag, not from the previous step: after 300 has hit the
  // limit, 0 gives 100 again. The bounds show in 100 - 100 = 0, raised to 40, and 100 + 300 = 400,
  // cut to 300. Fractions are kept, and the 7 across the axis has no effect.
  const Case cases[] = {{30, 130}, {-100, 40}, {300, 300}, {0, 100}, {-60, 40}, {12.25f, 112.25f}};
  for (const Case& test : cases) {
    Private::kMouseDragFns[0](*split, {test.offset, 7});
    EXPECT_EQ(Minimum(*a), (Size{test.size, 0})) << test.offset;
    EXPECT_EQ(Maximum(*a), (Size{test.size, 1e9f})) << test.offset;
  }
  // The new limits take effect only in the next layout, so the drag has to ask for one.
  EXPECT_TRUE(split->GetDirtyBits() & Core::Object::kDirtyRealign);
}

TEST_F(SplitTest, StMaxBelowTheNaturalSizeWins) {
  Object& a = Add({.natural = 40, .resizable = true});
  Add({.natural = 280});
  Layout();
  PointAt(40);
  ASSERT_EQ(Hover(), Core::kReturnTakeAlone);
  // The later pane's natural 280 leaves 300 - 280 = 20, less than the pane's natural 40. The drag
  // raises to the natural size first and cuts to st_max last; the other order would end at 40.
  EXPECT_EQ(Private::st_max, 20);
  Private::kMouseDragFns[0](*split, {50, 0});
  EXPECT_EQ(Minimum(a).width, 20);
}

TEST_F(SplitTest, TheStylesMaximumCapsStMaxButTheDraggedSizeDoesNot) {
  Add({.natural = 40, .resizable = true, .maximum = 150});
  Add({.fit = true});
  Layout();
  PointAt(40);
  ASSERT_EQ(Hover(), Core::kReturnTakeAlone);
  EXPECT_EQ(Private::st_max, 150);
  Private::kMouseDragFns[0](*split, {50, 0});
  Layout();
  PointAt(90);
  ASSERT_EQ(Hover(), Core::kReturnTakeAlone);
  // A drag stores 90 as both minimum and maximum. If that maximum counted, a pane once made
  // smaller could not be dragged larger again.
  EXPECT_EQ(Private::st_max, 150) << "the modifier's maximum of 90 is not the pane's own";
}

TEST_F(SplitTest, AScaledSplitFollowsThePointer) {
  // Before, the window offset was taken as the split's units: under a scale
  // of 2 the divider ran away at twice the pointer's speed.
  owner->SetScale({2, 2});
  Object* a = AddStandardPanes();
  // The divider at 100 in the split lies at 200 in the window, and a pointer move of 60 there is
  // 30 in the split: 100 + 30 = 130.
  window->SetMousePosition({200, 100});
  ASSERT_EQ(Hover(), Core::kReturnTakeAlone);
  Private::kMouseDragFns[0](*split, {60, 0});
  EXPECT_EQ(Minimum(*a).width, 130);
}

TEST_F(SplitTest, ADividerPressBeginsDragPerformsAndReleaseEnds) {
  // Added before the panes so that it takes index 0 and A gets index 1.
  AddOverlay(*split, false, 250, 10);
  Object* a = AddStandardPanes();
  PointAt(100);
  ASSERT_EQ(split->OnMouseOver(Core::kMouseOverPress, 0), Core::kReturnTakeAlone);
  EXPECT_EQ(split->OnMouseClick(0), Core::kMouseCaptureDrag);
  EXPECT_EQ(Private::st_idx, 1) << "the float child counts";
  split->OnMouseDrag({30, 0});
  split->OnMouseDrag({31, 0});
  split->OnMouseRelease();
  // Stage 0 comes with the press, 1 with each drag step and 2 with the release. The second step
  // ends at 100 + 31 = 131, not at 161, as its offset replaces the first.
  EXPECT_EQ(log, "0:1 1:1 1:1 2:1 ");
  EXPECT_EQ(Minimum(*a).width, 131);
  EXPECT_EQ(&Pane(), &Null()) << "the release forgets the pane";
}

TEST_F(SplitTest, APressOnTheDividerOfAnEmptyPaneBeginsTheDragToo) {
  auto* empty = new (Heap{}) Object();
  empty->SetParent(*split);
  SetFlag(*empty, kResizeX, true);
  // The pane has no content to measure, so this size alone puts its divider at 100.
  split->SetSplitSize(*empty, 100);
  Layout();
  PointAt(100);
  ASSERT_EQ(split->OnMouseOver(Core::kMouseOverPress, 0), Core::kReturnTakeAlone);
  EXPECT_EQ(split->OnMouseClick(0), Core::kMouseCaptureDrag);
  EXPECT_EQ(log, "0:0 ");
}

TEST_F(SplitTest, ARightPressOnADividerIsAnOrdinaryPress) {
  Object* a = AddStandardPanes();
  int downs = 0;
  owner->SetHandler(MsgID::kMouseDown, [&downs](Object&, Msg&) {
    ++downs;
    return true;
  });
  PointAt(100);
  ASSERT_EQ(Hover(), Core::kReturnTakeAlone);
  split->OnMouseClick(1);
  EXPECT_EQ(downs, 1);
  // The hover has found a divider, yet button 1 starts no drag and the index stays at -1.
  EXPECT_EQ(Private::st_idx, -1);
  split->OnMouseDrag({30, 0});
  split->OnMouseRelease();
  EXPECT_EQ(log, "") << "no transaction";
  EXPECT_EQ(Minimum(*a).width, 100) << "the captured drag of someone else's press moves no divider";
}

TEST_F(SplitTest, APaneDestroyedDuringTheDragChangesNothingAndTheEndStillComes) {
  Object* a = AddStandardPanes();
  PointAt(100);
  ASSERT_EQ(Hover(), Core::kReturnTakeAlone);
  split->OnMouseClick(0);
  // The pointer a is not used after this. The log still shows index 0 for the later stages, so the
  // index from the press outlives the pane.
  a->Detach();
  split->OnMouseDrag({30, 0});
  split->OnMouseRelease();
  EXPECT_EQ(log, "0:0 1:0 2:0 ");
  EXPECT_FALSE(split->GetDirtyBits() & Core::Object::kDirtyRealign);
}

// Each member of the two tables against a reference that takes the flags at
// run time and reads the dividers off the places the align pass gave the panes.

struct Scene {
  const char* name;
  std::vector<PaneShape> panes;
  /// An overlay child before the panes at this place along the axis (< 0: none).
  float overlay = -1;
};

// The scenes cover a trailing divider, a leading one, overlapping bands and a float child. In
// Mixed along the near-end flow, the third and fourth panes end at 67 and 80, so the bands [59,
// 75) and [72, 88) overlap. In Overlay the float child at 45..55 then hides the divider at 50.
const Scene kScenes[] = {
    {"StandardPair", {{.natural = 100, .resizable = true}, {.fit = true}}},
    {"FitThenLast", {{.fit = true}, {.natural = 60, .resizable = true, .lead = 4, .trail = 2}}},
    {"Mixed",
     {{.natural = 30, .resizable = true, .lead = 2, .trail = 3},
      {.natural = 20},
      {.natural = 12, .resizable = true, .trail = 1},
      {.natural = 12, .resizable = true},
      {.natural = 40, .resizable = true, .maximum = 45},
      {.natural = 10, .lead = 5}}},
    {"Overlay", {{.natural = 50, .resizable = true}, {.natural = 50, .resizable = true}}, 45},
};
// An index into kScenes, to be kept in step with the order there.
constexpr std::size_t kMixed = 2;

struct Expected {
  Core::Return answer;
  Core::Object* pane;
  System::MouseCursor cursor;
  // Meaningful only when a divider was found; otherwise they stay 0 and are not compared.
  float dir = 0, initsize = 0, max = 0;
};

float Along(bool y, const Point& point) { return y ? point.y : point.x; }
float Along(bool y, const Size& size) { return y ? size.height : size.width; }

bool IsInlineChild(const Core::Object& child) {
  // The low two bits hold the positioning, and 0 there means that the child takes part in the
  // flow.
  return (static_cast<const Detail::LayoutData&>(child.GetLayoutData()).align_flags & 3u) == 0;
}

/// A pane's measured length with its margins.
float OuterMeasured(bool y, const Core::Object& pane) {
  const auto& record = static_cast<const Detail::LayoutData&>(pane.GetLayoutData());
  const Margin& margin = record.cstyle->GetBlock().margin;
  // Uses the measured size, not the laid-out one: a stretched fit pane counts with its natural
  // length, so it can give up its spare room in a drag.
  return Along(y, record.measured_size) + (y ? margin.top + margin.bottom : margin.left + margin.right);
}

// The parameter is the flow flags and at the same time the index into the hover table.
class SplitTableTest : public SplitTest, public ::testing::WithParamInterface<unsigned int> {
 protected:
  bool IsFarEnd() const { return (GetParam() & kFlowInvert) != 0; }

  void Build(const Scene& scene) {
    // Removes the previous scene, so the pointers in panes are stale from here until they are
    // filled again below.
    split->Clear();
    split->SetFlow(static_cast<unsigned char>(GetParam()));
    if (scene.overlay >= 0) AddOverlay(*split, IsY(), scene.overlay, 10);
    panes.clear();
    for (const PaneShape& shape : scene.panes) panes.emplace_back(&Add(shape), &shape);
    Layout();
  }

  /// What the search must find with the pointer at p, the split's own terms.
  Expected Reference(const Point& p) {
    const bool y = IsY(), farEnd = IsFarEnd();
    std::vector<Core::Object*> children;
    for (Core::Object* child = split->GetLast(); child; child = child->GetPrevious()) children.push_back(child);
    // Float children are tested before any divider, because one under the pointer wins even over a
    // divider. It changes neither pane nor cursor, so the expected values are the current ones,
    // and Reference must run before the member under test.
    for (Core::Object* child : children) {
      if (IsInlineChild(*child)) continue;
      const Point& at = child->GetPosition();
      const Size& size = child->GetSize();
      if (p.x >= at.x && p.x < at.x + size.width && p.y >= at.y && p.y < at.y + size.height)
        return {Core::kReturnTake, &Pane(), split->GetMouseCursor()};
    }
    const float extent = Along(y, split->GetSize());
    bool fitBefore = false;
    // Goes from the oldest pane on and returns at the first hit, which gives the earlier of two
    // overlapping bands.
    for (const auto& [pane, shape] : panes) {
      fitBefore = fitBefore || shape->fit;
      if (shape->fit || !shape->resizable) continue;
      bool last = true;
      float later = 0;
      // GetPrevious leads to later siblings; one pass tells whether the pane is last and how much
      // room the others need.
      for (const Core::Object* at = pane->GetPrevious(); at; at = at->GetPrevious()) {
        if (!IsInlineChild(*at)) continue;
        last = false;
        later += OuterMeasured(y, *at);
      }
      const bool leading = last && fitBefore;
      const float start = Along(y, pane->GetPosition());
      const float end = start + Along(y, pane->GetSize());
      // Physically the leading side of a far-end pane is its far one, and its
      // band [edge - 8, edge + 8) from the far end opens toward the near end.
      const float edge = leading != farEnd ? start : end;
      const float pointer = Along(y, p);
      const bool inside =
          farEnd ? edge - 8 < pointer && pointer <= edge + 8 : edge - 8 <= pointer && pointer < edge + 8;
      if (!inside) continue;
      // For the first Mixed pane along x: 300 - 5 for its margins - 100 for the later panes = 195.
      // The fifth would have 285 but is capped by its maximum of 45.
      const float room = extent - (shape->lead + shape->trail) - later;
      return {Core::kReturnTakeAlone,
              pane,
              y ? System::kMouseCursorResizeTopBottom : System::kMouseCursorResizeLeftRight,
              leading != farEnd ? -1.0f : 1.0f,
              Along(y, pane->GetSize()),
              room < shape->maximum ? room : shape->maximum};
    }
    return {Core::kReturnChildren, &Null(), System::kMouseCursorArrow};
  }

  std::vector<std::pair<Object*, const PaneShape*>> panes;
};

TEST_P(SplitTableTest, EachHoverMemberFindsWhatTheReferenceFinds) {
  const Core::Return found = Core::kReturnTakeAlone;
  for (const Scene& scene : kScenes) {
    SCOPED_TRACE(scene.name);
    Build(scene);
    unsigned int dividers = 0;
    const float extent = Along(IsY(), split->GetSize());
    // Steps of 0.5 are exact in floating point, so the sweep lands precisely on the band edges; it
    // starts and ends outside the split.
    for (float along = -10; along <= extent + 10; along += 0.5f) {
      PointAt(along);
      const Expected expected = Reference(IsY() ? Point{50, along} : Point{along, 50});
      ASSERT_EQ(Private::kMouseOverFns[GetParam()](*split), expected.answer) << along;
      ASSERT_EQ(&Pane(), expected.pane) << along;
      ASSERT_EQ(split->GetMouseCursor(), expected.cursor) << along;
      // After a miss the reference has no direction or sizes to compare.
      if (expected.answer != found) continue;
      ++dividers;
      ASSERT_EQ(Private::st_dir, expected.dir) << along;
      ASSERT_EQ(Private::st_initsize, expected.initsize) << along;
      ASSERT_EQ(Private::st_max, expected.max) << along;
      ASSERT_EQ(Hover(), found) << "the split dispatches to the same member";
    }
    // Guards against a sweep that passes because it never met a divider.
    EXPECT_GT(dividers, 0u) << "the scene offers a divider";
  }
}

TEST_P(SplitTableTest, EachDragMemberClampsWhatTheReferenceClamps) {
  Build(kScenes[kMixed]);
  const bool y = IsY();
  unsigned int drags = 0;
  for (float along = 0; along <= Along(y, split->GetSize()); along += 1) {
    // Needed on each step: the previous one may have cleared a split size, and the pane must be
    // back at its natural place before the search.
    Layout();
    PointAt(along);
    if (Private::kMouseOverFns[GetParam()](*split) != Core::kReturnTakeAlone) continue;
    auto& pane = static_cast<Object&>(Pane());
    const PaneShape* shape = nullptr;
    for (const auto& [at, its] : panes)
      if (at == &pane) shape = its;
    ASSERT_NE(shape, nullptr);
    const float natural = shape->natural < shape->maximum ? shape->natural : shape->maximum;
    for (float offset = -120; offset <= 120; offset += 7.5f) {
      // Repeats the clamp in its required order. The fifth Mixed pane starts at 40 with a limit of
      // 45: with direction 1, an offset of 7.5 gives 47.5, cut to 45, and -7.5 gives 32.5, raised
      // to 40.
      float size = Private::st_initsize + Private::st_dir * offset;
      size = size < natural ? natural : size;
      size = size > Private::st_max ? Private::st_max : size;
      // The drag table is indexed by axis alone, since st_dir already carries the effect of the
      // far end.
      Private::kMouseDragFns[GetParam() & kFlowY](*split, y ? Point{3, offset} : Point{offset, 3});
      ASSERT_EQ(Minimum(pane), (y ? Size{0, size} : Size{size, 0})) << along << " " << offset;
      ASSERT_EQ(Maximum(pane), (y ? Size{1e9f, size} : Size{size, 1e9f})) << along << " " << offset;
      ++drags;
    }
    // Drops the dragged size so that the next pointer position meets the scene as it was built.
    split->ClearSplitSize(pane);
  }
  EXPECT_GT(drags, 100u) << "the scene offers dividers";
}

std::string MemberName(const ::testing::TestParamInfo<unsigned int>& info) {
  // Indexed by the flag value: the low bit picks the axis, the next one the far end.
  constexpr const char* kNames[] = {"X", "Y", "XFarEnd", "YFarEnd"};
  return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Members, SplitTableTest, ::testing::Values(0u, 1u, 2u, 3u), MemberName);

}  // namespace
}  // namespace Vantor::GLX
