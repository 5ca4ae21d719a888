/*
 * Checks how a range turns a total, an offset and a visible length into the place of its thumb
 * zone and its bar, and how a thumb drag or a track click turns pixels back into values. RangeTest
 * holds a free-standing range; Layout gives it flow, size and values and refreshes it, and the
 * tests then read rectangles, flags or dirty bits. LogForwarded and HearJumps install handlers
 * that collect what the range emits, so they come before the step or click under test.
 * RangeClickTest also moves the window's pointer and touches a static of Range, and puts both
 * back. The closing test exercises Detail::Align by itself, without a range.
 */
#include "framework/gui/widgets/Range.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/TransactionState.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/Align.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Vantor::System {

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of Rect
// itself. A failed comparison then shows the four numbers instead of raw bytes.
inline void PrintTo(const Rect<float>& rect, std::ostream* out) {
  *out << "(" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height << ")";
}

}  // namespace Vantor::System

namespace Vantor::GLX {
namespace {

// The key under which the tests store the size bounds they give to a bar or a range through
// SetBounds.
constexpr Key32 kLimit{"limit"};

Rect RectOf(const Core::Object& object) {
  return {object.GetPosition().x, object.GetPosition().y, object.GetSize().width, object.GetSize().height};
}

// One layout and the rectangles expected from it. Tests that need only the layout leave thumb and
// bar empty, because Layout does not read them.
struct RangeCase {
  // In an instantiated table this becomes part of the test's name, so the rows need distinct names
  // made of letters and digits. Layouts used elsewhere leave it empty.
  const char* name;
  unsigned char flow;
  Size size;
  float total, offset, visible;
  /// The bar object's minimum length; 0 for none.
  float minimum;
  // The thumb keeps fractions of a pixel, while the bar is expected on whole ones, so the two are
  // listed separately.
  Rect thumb;
  Rect bar;
};

/// A range of the case's size, outside any window, brought up to date as a frame would.
class RangeTest : public Testing::HeldLibraryTest {
 protected:
  // The range is made only after the base fixture is set up, and TearDown releases it before the
  // base is torn down, so it lives wholly within the library's lifetime.
  void SetUp() override {
    HeldLibraryTest::SetUp();
    range = new (Vantor::Heap{}) Range();
  }
  void TearDown() override {
    range = nullptr;
    HeldLibraryTest::TearDown();
  }

  // Everything the alignment depends on is set first and the single Refresh comes last, so callers
  // see rectangles that match all the values. Bounds are touched only for a non-zero minimum;
  // otherwise the bar keeps those it had.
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

// The thumb's own size is checked next to its rectangle, since the zone could report a new
// rectangle through its position while its size stayed behind.
TEST_P(RangePlacement, PlacesTheThumbFromTheValuesAndTheBarOnWholePixels) {
  const RangeCase& c = GetParam();
  Layout(c);
  Zone& thumb = range->GetThumb();
  EXPECT_EQ(RectOf(thumb), c.thumb);
  EXPECT_EQ(thumb.GetSize(), (Size{c.thumb.width, c.thumb.height})) << "the zone's own size follows";
  EXPECT_EQ(RectOf(range->GetBar()), c.bar);
}

// The first row has 200 pixels for 1000 units, 0.2 a unit, so offset 250 lands at 50 and length
// 100 is 20 long. An inverted flow measures from the other end: 200 - 50 - 20 = 130. Offset 95 of
// 100 with 10 visible is held at 90, which at 2 pixels a unit is 180. A length of 80 in a total of
// 50 fills the whole 200 pixels from 0.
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

// A total of zero is raised to 0.0001, which keeps it usable as a divisor. The Refresh clears the
// marks left by the first call, so the zero dirty bits afterwards can be put down to the repeated
// values alone.
TEST_F(RangeTest, SetRangeKeepsTheTotalPositiveAndRealignsOnlyOnChange) {
  range->SetRange(0, 0, 0);
  EXPECT_FLOAT_EQ(range->GetTotal(), 0.0001f);
  Refresh();
  range->SetRange(range->GetTotal(), range->GetOffset(), range->GetLength());
  EXPECT_EQ(range->GetDirtyBits(), 0) << "same values";
  range->SetRange(10, 2, 3);
  EXPECT_NE(range->GetDirtyBits() & Core::Object::kDirtyRealign, 0);
}

// The minimum of 30 makes the bar longer than its 20 pixels of value, yet the scale stays 200 /
// 1000 = 0.2. Were it taken from the stretched bar, it would come out as 0.3.
TEST_F(RangeTest, TheScaleIsPixelsPerUnitWhateverTheMinimum) {
  Layout({"", kFlowX, {200, 10}, 1000, 250, 100, 30, {}, {}});
  EXPECT_FLOAT_EQ(range->GetScale(), 0.2f);
}

// A second alignment with the same values has to leave both children unmarked, or aligning would
// keep asking for more aligning. Moving the offset to 300 shifts the bar from 50 to 60, and that
// does mark it.
TEST_F(RangeTest, UnchangedValuesMarkNeitherThumbNorBar) {
  Layout(kPlacements[0]);
  AlignAlone();
  EXPECT_EQ(range->GetThumb().GetDirtyBits(), 0);
  EXPECT_EQ(range->GetBar().GetDirtyBits(), 0);
  range->SetRange(1000, 300, 100);
  AlignAlone();
  EXPECT_NE(range->GetBar().GetDirtyBits() & Core::Object::kDirtyRealign, 0) << "a moved bar realigns";
}

// While a transaction is open on the thumb, new values move only the bar: offset 500 puts it at
// 100 while the thumb stays at 50. Ending the transaction reads the thumb's place back, 50 / 0.2 =
// 250, which replaces the 500 set during the drag.
TEST_F(RangeTest, ADraggedThumbKeepsItsPlaceWhileTheBarFollowsTheValues) {
  Layout(kPlacements[0]);
  Zone& thumb = range->GetThumb();
  ASSERT_TRUE(Detail::BeginTransaction(thumb, 4));
  EXPECT_TRUE(range->IsDragging());
  range->SetRange(1000, 500, 100);
  Refresh();
  EXPECT_EQ(RectOf(thumb), (Rect{50, 0, 20, 10})) << "the drag is not fought";
  EXPECT_EQ(RectOf(range->GetBar()), (Rect{100, 0, 20, 10}));
  // The second argument tells whether the drag was cancelled; false ends it normally.
  Detail::EndTransaction(thumb, false);
  EXPECT_FALSE(range->IsDragging());
  EXPECT_FLOAT_EQ(range->GetOffset(), 250) << "the end takes the thumb's place";
  range->SetRange(1000, 500, 100);
  Refresh();
  EXPECT_EQ(RectOf(thumb), (Rect{100, 0, 20, 10})) << "after the drag the values place the thumb again";
}

TEST_F(RangeTest, ACancelledDragEndsTheDragToo) {
  Layout(kPlacements[0]);
  Detail::BeginTransaction(range->GetThumb(), 4);
  Detail::EndTransaction(range->GetThumb(), true);
  EXPECT_FALSE(range->IsDragging());
}

// The thumb may move along the flow's axis only, and enabling resize adds the resize flag of that
// same axis. The steps run on one range in turn, so a flag left over from an earlier flow or
// resize setting would show up here.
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

// The maximum is taken for each axis separately: 30 comes from the range and 12 from the bar, so
// the result matches neither of the two minimums.
TEST_F(RangeTest, TheMeasuredSizeIsTheLargerMinimumOfBarAndRange) {
  SetBounds(range->GetBar(), kLimit, {4, 12}, kLarge);
  SetBounds(*range, kLimit, {30, 6}, kLarge);
  Refresh();
  EXPECT_EQ(range->GetLayoutData().measured_size, (Size{30, 12}));
}

// The thumb is a handle laid over the bar. Opacity 0 and rendering switched off keep it unseen,
// while its cursor still shows that it can be grabbed.
TEST_F(RangeTest, TheThumbTakesInputButDrawsNothing) {
  const Detail::CStyle::Block& mod = range->GetThumb().SearchMod(Key32()).GetBlock();
  EXPECT_EQ(mod.opacity, 0);
  EXPECT_EQ(mod.render, Detail::CStyle::kRenderFalse);
  EXPECT_EQ(range->GetThumb().GetCentreCursor(), System::kMouseCursorPointer);
}

/// What the range passed on of one thumb step.
struct Forwarded {
  Transaction stage = kNoTransaction;
  unsigned int index = 0xFFFFFFFFu;
  float offset = -1, length = -1;
  Orientation edge = kOrientationFit;
};

/// Each "Transaction" the range itself emits, read from the message's bag.
void LogForwarded(Range& range, std::vector<Forwarded>& log) {
  // The handler holds references to log and range, so both have to be alive for as long as a
  // message can reach it.
  range.SetHandler(MsgID::kTransaction, [&log, &range](Object& source, Msg& msg) {
    // Messages that come from another object, such as the thumb, are refused here, so the log
    // holds only what the range sends under its own name.
    if (&source != &range) return false;
    using Data::Detail::Setter;
    // The fallbacks, -1 and kOrientationFit, are values no test expects, so an entry missing from
    // the message fails the comparison instead of passing by chance.
    log.push_back({IsTransaction(msg), GetEventIndex(msg, MsgID::kTransaction),
                   Setter<float>::Get(msg, Range::kOffset, -1), Setter<float>::Get(msg, Range::kRange, -1),
                   Setter<Orientation>::Get(msg, Range::kEdge, kOrientationFit)});
    return true;
  });
}

// One thumb step: the layout before it, the rectangle the thumb is moved to, and the values
// expected in the forwarded message.
struct ThumbStep {
  const char* name;
  RangeCase layout;
  float snap;
  /// Where the zone's drag put the thumb, and the handle it grabbed.
  Rect thumb;
  unsigned int handle;
  // The values the forwarded message carries, after snapping but before the offset is clamped.
  float offset, length;
  Orientation edge;
  /// The offset the range keeps once clamped.
  float stored;
};

class RangeThumbStep : public RangeTest, public ::testing::WithParamInterface<ThumbStep> {};

// The thumb is put in place by hand and the step is emitted from it, so no pointer or window is
// involved. The range must answer with exactly one message of its own and take over the same
// values.
TEST_P(RangeThumbStep, PassesTheStepOnWithTheValuesTheThumbShows) {
  const ThumbStep& c = GetParam();
  Layout(c.layout);
  range->SetSnap(c.snap);
  std::vector<Forwarded> log;
  LogForwarded(*range, log);
  Zone& thumb = range->GetThumb();
  thumb.SetRect(c.thumb);
  EXPECT_TRUE(TransactionMsg::Emit(thumb, kTransactionPerform, c.handle)) << "the range takes the thumb's step";
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].stage, kTransactionPerform);
  // The handle's number is not passed on. The range sends index 0 for whatever handle was grabbed,
  // and the edge tells a listener which end moved.
  EXPECT_EQ(log[0].index, 0u);
  EXPECT_FLOAT_EQ(log[0].offset, c.offset);
  EXPECT_FLOAT_EQ(log[0].length, c.length);
  EXPECT_EQ(log[0].edge, c.edge);
  // This can differ from the forwarded offset: a snap to 60 is reported as 60 but stored as 50,
  // the last place where 50 visible units fit in 100.
  EXPECT_FLOAT_EQ(range->GetOffset(), c.stored);
  EXPECT_FLOAT_EQ(range->GetLength(), c.length);
}

// 200-pixel bars over 1000 units, 100 visible from 250: 0.2 pixels a unit, the thumb at 50, 20 long.
const RangeCase kBarX{"", kFlowX, {200, 10}, 1000, 250, 100, 0, {}, {}};
const RangeCase kBarY{"", kFlowY, {10, 200}, 1000, 250, 100, 0, {}, {}};
// Counted from the far end, the same values put this thumb at 200 - 50 - 20 = 130 rather than at
// 50.
const RangeCase kBarFar{"", kFlowInvert, {200, 10}, 1000, 250, 100, 0, {}, {}};
// A 100-pixel bar over 100 units, 50 visible: snap 10 has a zone of 4 units.
const RangeCase kSnapBar{"", kFlowX, {100, 10}, 100, 0, 50, 0, {}, {}};

// Pixels divided by 0.2 give units: 80 becomes offset 400, and a thumb 30 long becomes length 150.
// From the far end, left 100 means (200 - 100 - 20) / 0.2 = 400. With snap 10, 29.9 goes to 30 and
// 13 to 10, while 25 is 5 away from either multiple and stays. A handle number that is no
// alignment is treated like the centre.
const ThumbStep kThumbSteps[] = {
    {"Moved", kBarX, 0, {80, 0, 20, 10}, kAlignCentre, 400, 100, kOrientationCenter, 400},
    {"NearEndResized", kBarX, 0, {40, 0, 30, 10}, kAlignLeft, 200, 150, kOrientationNear, 200},
    {"FarEndResized", kBarX, 0, {50, 0, 40, 10}, kAlignRight, 250, 200, kOrientationFar, 250},
    {"AlongYTheEdgeIsTheRow", kBarY, 0, {0, 80, 10, 20}, kAlignBottomLeft, 400, 100, kOrientationFar, 400},
    {"FromTheFarEndTheFarEndIsOffsetZero", kBarFar, 0, {180, 0, 20, 10}, kAlignCentre, 0, 100, kOrientationCenter, 0},
    {"FromTheFarEndLeftIsLater", kBarFar, 0, {100, 0, 20, 10}, kAlignCentre, 400, 100, kOrientationCenter, 400},
    {"SnapsInsideTheZone", kSnapBar, 10, {29.9f, 0, 50, 10}, kAlignCentre, 30, 50, kOrientationCenter, 30},
    {"StaysOutsideTheZone", kSnapBar, 10, {25, 0, 50, 10}, kAlignCentre, 25, 50, kOrientationCenter, 25},
    {"SnapsDownInsideTheZone", kSnapBar, 10, {13, 0, 50, 10}, kAlignCentre, 10, 50, kOrientationCenter, 10},
    {"ReportsTheSnappedOffsetBeforeTheClamp", kSnapBar, 10, {57, 0, 50, 10}, kAlignCentre, 60, 50,
     kOrientationCenter, 50},
    {"AnIndexThatIsNoHandleCountsAsTheWholeThumb", kBarX, 0, {80, 0, 20, 10}, 77, 400, 100, kOrientationCenter, 400},
};

INSTANTIATE_TEST_SUITE_P(Range, RangeThumbStep, ::testing::ValuesIn(kThumbSteps),
                         [](const ::testing::TestParamInfo<ThumbStep>& info) { return std::string(info.param.name); });

// The begin message carries the values as they stood, 250. Thumb places 60 and 70 then give 300
// and 350, and the end repeats the last of them, so a listener hears one closed sequence.
TEST_F(RangeTest, AThumbDragIsOneBeginPerformsAndOneEndFromTheRange) {
  Layout(kBarX);
  std::vector<Forwarded> log;
  LogForwarded(*range, log);
  Zone& thumb = range->GetThumb();
  TransactionMsg::Emit(thumb, kTransactionBegin, kAlignCentre);
  EXPECT_TRUE(range->IsDragging());
  for (const float x : {60.0f, 70.0f}) {
    thumb.SetRect({x, 0, 20, 10});
    TransactionMsg::Emit(thumb, kTransactionPerform, kAlignCentre);
  }
  TransactionMsg::Emit(thumb, kTransactionEnd, kAlignCentre);
  EXPECT_FALSE(range->IsDragging());
  ASSERT_EQ(log.size(), 4u);
  const Transaction stages[] = {kTransactionBegin, kTransactionPerform, kTransactionPerform, kTransactionEnd};
  const float offsets[] = {250, 300, 350, 350};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(log[i].stage, stages[i]) << i;
    EXPECT_FLOAT_EQ(log[i].offset, offsets[i]) << i;
  }
}

// No Refresh runs before the step, so the range has never been aligned. The step is still passed
// on, but with the values given to SetRange rather than ones worked out from the thumb.
TEST_F(RangeTest, AThumbStepBeforeTheFirstAlignKeepsTheValues) {
  std::vector<Forwarded> log;
  LogForwarded(*range, log);
  range->SetRange(10, 2, 3);
  TransactionMsg::Emit(range->GetThumb(), kTransactionPerform, kAlignCentre);
  // With no scale yet the thumb's place used to turn into not-a-number values.
  EXPECT_EQ(range->GetTotal(), 10);
  EXPECT_EQ(range->GetOffset(), 2);
  EXPECT_EQ(range->GetLength(), 3);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].offset, 2);
  EXPECT_EQ(log[0].length, 3);
}

// Emit returns the object that took the message. The null instance means that the range let the
// mouse press through, as it takes only the thumb's transactions.
TEST_F(RangeTest, OtherMessagesFromTheThumbAreNotTaken) {
  Layout(kBarX);
  Event msg(MsgID::kMouseDown);
  EXPECT_EQ(&range->GetThumb().Emit(msg), Vantor::Detail::NullInstance<Object>::instance);
}

/// A range whose window pointer a test sets; the pointer goes back where it was.
class RangeClickTest : public RangeTest {
 protected:
  void SetUp() override {
    RangeTest::SetUp();
    mSaved = range->GetWindow().GetMousePosition();
  }
  // The pointer is put back first, because the window is reached through the range and the base
  // TearDown releases it. The lock position is static and would otherwise carry over into the next
  // test.
  void TearDown() override {
    range->GetWindow().SetMousePosition(mSaved);
    Range::st_ortholockpos = 0;
    RangeTest::TearDown();
  }
  void PointAt(Point at) { range->GetWindow().SetMousePosition(at); }
  /// Takes every "Jump", remembering its offset, when take is set.
  void HearJumps(bool take) {
    // The offset is recorded whether or not the jump is taken. The returned value is what tells
    // the range if a listener accepted it.
    range->SetHandler(Range::kJumpID, [this, take](Object&, Msg& msg) {
      jumps.push_back(Data::Detail::Setter<float>::Get(msg, Range::kOffset, -1));
      return take;
    });
  }
  Point mSaved;
  std::vector<float> jumps;
};

// A layout, the pointer's place at the click and the offset the range should ask for.
struct JumpCase {
  const char* name;
  RangeCase layout;
  Point pointer;
  float target;
};

class RangeJump : public RangeClickTest, public ::testing::WithParamInterface<JumpCase> {};

// The target is the pointer's place in units less half the visible length, held between 0 and the
// total less that length. A taken jump makes the click return drag capture, so the press can go on
// as a drag.
TEST_P(RangeJump, ATrackClickAsksToCentreTheThumbUnderThePointer) {
  const JumpCase& c = GetParam();
  Layout(c.layout);
  HearJumps(true);
  PointAt(c.pointer);
  EXPECT_EQ(range->OnMouseClick(0), Core::kMouseCaptureDrag);
  ASSERT_EQ(jumps.size(), 1u);
  EXPECT_FLOAT_EQ(jumps[0], c.target);
}

// 200 pixels over 200 units, 20 visible: one pixel a unit.
const RangeCase kUnitX{"", kFlowX, {200, 10}, 200, 0, 20, 0, {}, {}};
const RangeCase kUnitY{"", kFlowY, {10, 200}, 200, 0, 20, 0, {}, {}};
const RangeCase kUnitFarX{"", kFlowInvert, {200, 10}, 200, 0, 20, 0, {}, {}};
const RangeCase kUnitFarY{"", kFlowY | kFlowInvert, {10, 200}, 200, 0, 20, 0, {}, {}};
// Half a pixel a unit: the pointer at 100 stands for unit 200, and taking off half of the 20
// visible units leaves 190.
const RangeCase kHalfX{"", kFlowX, {200, 10}, 400, 0, 20, 0, {}, {}};

// Pointer 100 less half of 20 gives 90. Pointer 4 would give -6 and is held at 0; 197 would give
// 187 and is held at 180. In the inverted rows 150 lies 50 from the far end, so the target is 40.
const JumpCase kJumps[] = {
    {"HundredPixelsIn", kUnitX, {100, 5}, 90},
    {"NearTheStartClampsToZero", kUnitX, {4, 5}, 0},
    {"NearTheEndClampsToTheLastPlace", kUnitX, {197, 5}, 180},
    {"AlongY", kUnitY, {5, 60}, 50},
    {"FromTheRight", kUnitFarX, {150, 5}, 40},
    {"FromTheBottom", kUnitFarY, {5, 150}, 40},
    {"HalfAPixelAUnit", kHalfX, {100, 5}, 190},
};

INSTANTIATE_TEST_SUITE_P(Range, RangeJump, ::testing::ValuesIn(kJumps),
                         [](const ::testing::TestParamInfo<JumpCase>& info) { return std::string(info.param.name); });

// The coordinate across the bar is remembered at the click, here y 6.5. On release the pointer
// keeps its place along the bar, 130.7, but gets the remembered y back in place of 40, and both
// are cut to whole pixels.
TEST_F(RangeClickTest, ATakenJumpHidesThePointerUntilTheReleasePutsItBackOnTheBar) {
  Layout(kUnitX);
  HearJumps(true);
  PointAt({100, 6.5f});
  ASSERT_EQ(range->OnMouseClick(0), Core::kMouseCaptureDrag);
  EXPECT_EQ(range->GetMouseCursor(), System::kMouseCursorNone);
  EXPECT_EQ(range->GetThumb().GetCentreCursor(), System::kMouseCursorNone);
  EXPECT_FLOAT_EQ(Range::st_ortholockpos, 6.5f);
  PointAt({130.7f, 40});
  range->OnMouseRelease();
  EXPECT_EQ(range->GetWindow().GetMousePosition(), (Point{130, 6})) << "truncated, across back on the bar";
  EXPECT_EQ(range->GetMouseCursor(), System::kMouseCursorArrow);
  EXPECT_EQ(range->GetThumb().GetCentreCursor(), System::kMouseCursorPointer);
}

// On a vertical bar the axes swap: x 4 is held and restored, while y follows the pointer to 120.
TEST_F(RangeClickTest, AYBarHoldsThePointersX) {
  Layout(kUnitY);
  HearJumps(true);
  PointAt({4, 100});
  range->OnMouseClick(0);
  PointAt({40, 120});
  range->OnMouseRelease();
  EXPECT_EQ(range->GetWindow().GetMousePosition(), (Point{4, 120}));
}

// Without a taken jump the press and release must reach the ordinary mouse handlers, with the
// pointer left where it was and the cursor still an arrow.
TEST_F(RangeClickTest, AnUntakenJumpOrARightClickIsAnOrdinaryPress) {
  Layout(kUnitX);
  std::string log;
  for (const auto& entry : {std::pair{MsgID::kMouseDown, "down "}, std::pair{MsgID::kMouseUp, "up "}}) {
    // The handler outlives this loop, so it captures the word's pointer by value instead of
    // referring to the loop variable.
    const char* const word = entry.second;
    range->SetHandler(entry.first, [&log, word](Object&, Msg&) {
      log += word;
      return true;
    });
  }
  HearJumps(false);
  for (const unsigned char buttons : {0, 1}) {
    log.clear();
    // A value no click here could produce. If the release wrongly used the lock, the pointer would
    // end at y 77 instead of 30.
    Range::st_ortholockpos = 77;
    PointAt({100, 5});
    range->OnMouseClick(buttons);
    PointAt({120, 30});
    range->OnMouseRelease();
    // The release used to put the pointer on a line no jump had held, and swallowed the MouseUp.
    EXPECT_EQ(log, "down up ") << int(buttons);
    EXPECT_EQ(range->GetWindow().GetMousePosition(), (Point{120, 30})) << int(buttons);
    EXPECT_EQ(range->GetMouseCursor(), System::kMouseCursorArrow);
  }
  // Both presses ran with the same listener, so the single entry belongs to button value 0.
  EXPECT_EQ(jumps.size(), 1u) << "a right click asks for no jump";
}

// The range was never laid out, so it has no scale to turn the pointer's place into an offset, and
// the click must not ask for one.
TEST_F(RangeClickTest, ABarNotLaidOutAsksForNoJump) {
  HearJumps(true);
  PointAt({100, 5});
  range->OnMouseClick(0);
  EXPECT_TRUE(jumps.empty());
}

// Both children look up the child style stored under "bar" in the range's style. Changing to a
// style without that entry must drop the earlier one, so the bar falls back to the null style
// instead of keeping a stale one.
TEST_F(RangeTest, ThumbAndBarTakeTheBarChildStyle) {
  Reference<Style> style = Testing::MakeStyle();
  Reference<Vantor::Object> bar(new (Vantor::Heap{}) Style(1, Key32("bar")));
  style->OnStoreObject(Address::Of<Style>(Key32("bar")), bar);
  range->SetStyle(*style);
  Refresh();
  EXPECT_EQ(&range->GetThumb().GetBaseStyle(), bar.Get());
  EXPECT_EQ(&range->GetBar().GetBaseStyle(), bar.Get());
  range->SetStyle(*Testing::MakeStyle());
  Refresh();
  EXPECT_EQ(&range->GetBar().GetBaseStyle(), Vantor::Detail::NullInstance<Style>::instance) << "no bar style";
}

// One alignment and the position expected from each of the three forms of Detail::Align.
struct AlignCase {
  Alignment alignment;
  Point inRect, atAnchor, inSize;
};

// The rectangle's own offset acts as a margin at the far sides and as a shift when centred: right
// is 100 - 10 - 2 = 88, centre is 45 + 2 = 47. An anchor point has no size, so right is 100 - 4 =
// 96 and centre is 50 + 4 = 54. A bare size has no offset and ends flush, at 90 or 40.
TEST(DetailAlign, PlacesByTheNineAlignments) {
  // A 10 x 10 item at (2, 3) in 100 x 50; anchors moved by (4, 6); a bare 10 x 10 size.
  const AlignCase cases[] = {
      {kAlignTopLeft, {2, 3}, {4, 6}, {0, 0}},          {kAlignTop, {47, 3}, {54, 6}, {45, 0}},
      {kAlignTopRight, {88, 3}, {96, 6}, {90, 0}},      {kAlignLeft, {2, 23}, {4, 31}, {0, 20}},
      {kAlignCentre, {47, 23}, {54, 31}, {45, 20}},     {kAlignRight, {88, 23}, {96, 31}, {90, 20}},
      {kAlignBottomLeft, {2, 37}, {4, 44}, {0, 40}},    {kAlignBottom, {47, 37}, {54, 44}, {45, 40}},
      {kAlignBottomRight, {88, 37}, {96, 44}, {90, 40}},
  };
  const Size container{100, 50};
  for (const AlignCase& c : cases) {
    EXPECT_EQ(Detail::Align(container, Rect{2, 3, 10, 10}, c.alignment), c.inRect) << int(c.alignment);
    EXPECT_EQ(Detail::Align(container, Point{4, 6}, c.alignment), c.atAnchor) << int(c.alignment);
    EXPECT_EQ(Detail::Align(container, Size{10, 10}, c.alignment), c.inSize) << int(c.alignment);
  }
  EXPECT_EQ(Detail::Align(container, Point{4, 0}, kAlignRight), (Point{96, 25}));
}

}  // namespace
}  // namespace Vantor::GLX
