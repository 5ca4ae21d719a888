/*
 * Steps resize and zoom transitions by hand and reads back the bounds or magnification they store
 * in a view's modifier. Start takes the first step through Reset; each Process call then moves the
 * value to target + (start - target) * share, the share shrinking exponentially until the call
 * returns false. What stays behind depends on the target: a resize that reaches the natural size
 * and a zoom run to 1 clear their value, others keep it. With animations off, the starting call
 * goes straight to the target.
 */
#include "framework/gui/style/LogarithmicTransition.h"

#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/NaturalObject.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/style/CachedRenderer.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <cmath>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

constexpr Key32 kKey{"entering"};

/// A view of natural size 100 × 40 in a parent that flows horizontally,
/// its transitions clocked by hand.
class LogarithmicTransitionTest : public HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    parent = new (Vantor::Heap{}) Object();
    view = new (Vantor::Heap{}) NaturalObject({100, 40});
    view->SetParent(*parent);
  }
  void TearDown() override {
    // The view and its parent are released before the base class takes down what it set up.
    view = nullptr;
    parent = nullptr;
    HeldLibraryTest::TearDown();
  }
  /// Made and started as a play list starts a scene.
  Reference<Animation> Start(Animation& made) {
    Reference<Animation> transition(made);
    // Reset already applies one step of kShortestTick, so a started transition shows a value at
    // once. The tests count this as call 1.
    transition->Reset();
    return transition;
  }
  // GetBounds returns the minimum and the maximum; an axis is pinned when the two are equal.
  Size PinnedMinimum() const { return GetBounds(*view, kKey).first; }
  Size PinnedMaximum() const { return GetBounds(*view, kKey).second; }

  Reference<Object, false> parent;
  Reference<NaturalObject, false> view;
};

// SearchMod returns this shared instance when nothing is stored under a key, so the tests compare
// addresses to tell "no modifier" from "an empty one".
const Detail::CStyle& NullModifier() { return *Vantor::Detail::NullInstance<Detail::CStyle>::instance; }

TEST_F(LogarithmicTransitionTest, ResizeFromZeroPinsTheApproachAndEndsOnTheTwentyThirdCall) {
  // Widths after calls 1 to 22, rounded to whole units. Calls 2 to 4 leave about 74, 55 and 41 of
  // the 100 to go, each some three quarters of the one before. The last three read 100 through
  // rounding while the transition is still running.
  const float kPinned[] = {1, 26, 45, 59, 69, 77, 83, 87, 90, 93, 95, 96, 97, 98, 98, 99, 99, 99, 99, 100, 100, 100};
  Reference<Animation> resize = Start(CreateResize(*view, kKey, 0, 100, 0.5f));
  for (unsigned int call = 0; call < std::size(kPinned); ++call) {
    if (call > 0) {
      ASSERT_TRUE(resize->Process(0.025f)) << "call " << call + 1;
    }
    EXPECT_EQ(PinnedMinimum().width, kPinned[call]) << "call " << call + 1;
    EXPECT_EQ(PinnedMaximum().width, kPinned[call]) << "call " << call + 1;
    EXPECT_EQ(PinnedMaximum().height, kLarge.height) << "the other axis stays free";
  }
  EXPECT_FALSE(resize->Process(0.025f)) << "the 23rd call ends it";
  EXPECT_EQ(static_cast<LogarithmicTransition<false>&>(*resize).GetRemaining(), 0);
  // The target reaches the natural size: no pin is left.
  EXPECT_EQ(PinnedMinimum(), kSmall);
  EXPECT_EQ(PinnedMaximum(), kLarge);
  EXPECT_EQ(view->SearchMod(kKey).GetBlock().present & (Detail::CStyle::kPresentMinimum | Detail::CStyle::kPresentMaximum), 0);
}

// With a vertical flow the height is pinned and the width keeps its free range.
TEST_F(LogarithmicTransitionTest, ResizeFollowsAVerticalParentsAxis) {
  parent->SetFlow(1);
  Reference<Animation> resize = Start(CreateResize(*view, kKey, 0, 40, 0.5f));
  ASSERT_TRUE(resize->Process(0.1f));
  EXPECT_GT(PinnedMinimum().height, 0);
  EXPECT_EQ(PinnedMinimum().height, PinnedMaximum().height);
  EXPECT_EQ(PinnedMinimum().width, 0);
  EXPECT_EQ(PinnedMaximum().width, kLarge.width);
}

// The target 0 is below the natural width of 100, so the pins are not cleared at the end as they
// are in a resize to 100.
TEST_F(LogarithmicTransitionTest, ResizeBelowTheNaturalSizeStaysPinnedAtTheTarget) {
  Reference<Animation> resize = Start(CreateResize(*view, kKey, 100, 0, 0.5f));
  while (resize->Process(0.05f)) {
  }
  EXPECT_EQ(PinnedMinimum().width, 0);
  EXPECT_EQ(PinnedMaximum().width, 0) << "an exit leaves the view collapsed";
}

struct RoundingCase {
  float value;
  float pinned;
};

class ResizeRounding : public LogarithmicTransitionTest, public ::testing::WithParamInterface<RoundingCase> {};

// A half goes to the even side: 2.5 gives 2 but 3.5 gives 4.
TEST_P(ResizeRounding, PinsHalvesToTheEvenNeighbour) {
  // Start and target equal: every tick computes the same value.
  Reference<Animation> resize = Start(CreateResize(*view, kKey, GetParam().value, GetParam().value, 0.5f));
  EXPECT_EQ(PinnedMaximum().width, GetParam().pinned);
}

INSTANTIATE_TEST_SUITE_P(Halves, ResizeRounding,
                         ::testing::Values(RoundingCase{2.5f, 2}, RoundingCase{3.5f, 4}, RoundingCase{-0.5f, -0.0f},
                                           RoundingCase{41.4f, 41}));

// The expected number of calls includes the starting one.
struct EndCase {
  const char* name;
  float duration;
  unsigned int calls;
};

class TransitionEnd : public LogarithmicTransitionTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TransitionEnd, ComesAfterTheCallsItsDurationAsks) {
  Reference<Animation> zoom = Start(CreateZoom(*view, kKey, 0, 0.5f, GetParam().duration));
  unsigned int calls = 1;
  // A transition that ended in the starting call has nothing remaining, so the loop is not entered
  // and the count stays 1.
  for (bool running = static_cast<LogarithmicTransition<true>&>(*zoom).GetRemaining() != 0; running; ++calls)
    running = zoom->Process(0.025f);
  EXPECT_EQ(calls, GetParam().calls) << GetParam().name;
  EXPECT_EQ(GetMagnification(*view, kKey), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Durations, TransitionEnd,
    ::testing::Values(EndCase{"half a second", 0.5f, 23},
                      EndCase{"zero ends in the starting call", 0, 1},
                      // A negative duration used to make the share left grow every tick: it never ended.
                      EndCase{"negative counts as zero", -0.5f, 1},
                      EndCase{"NaN ends in the starting call", std::nanf(""), 1}));

// 0, 0.0005 and -1 seconds each advance by kShortestTick, so three of them must match three
// explicit shortest ticks on a second object. A negative time does not run the transition
// backwards.
TEST_F(LogarithmicTransitionTest, TicksShorterThanAMillisecondCountAsOne) {
  Reference<Animation> a = Start(CreateZoom(*view, kKey, 2, 1, 0.5f));
  for (float seconds : {0.0f, 0.0005f, -1.0f}) a->Process(seconds);
  Object other;
  other.SetParent(*parent);
  Reference<Animation> b = Start(CreateZoom(other, kKey, 2, 1, 0.5f));
  for (int i = 0; i < 3; ++i) b->Process(kShortestTick);
  EXPECT_EQ(GetMagnification(*view, kKey), GetMagnification(other, kKey));
  // This object is a local, so it leaves the parent before it goes out of scope.
  other.Detach();
}

TEST_F(LogarithmicTransitionTest, ZoomToOneEndsWithTheMagnificationCleared) {
  for (float target : {1.0f, 0.999f}) {
    Reference<Animation> zoom = Start(CreateZoom(*view, kKey, 0, target, 0.5f));
    // The value after the starting call, from 0 toward the target. The comparison is exact, so a
    // rearranged formula such as target * (1 - share) could fail by rounding.
    EXPECT_EQ(GetMagnification(*view, kKey), std::exp2(kShortestTick * kLogFloor / 0.5f) * -target + target);
    while (zoom->Process(0.025f)) {
    }
    EXPECT_EQ(GetMagnification(*view, kKey), target);
    // A magnification of 1 has no effect and loses its presence bit; 0.999 is close to it but must
    // stay stored.
    EXPECT_EQ(view->SearchMod(kKey).GetBlock().present & Detail::CStyle::kPresentScale, target == 1 ? 0 : 0x40);
  }
}

TEST_F(LogarithmicTransitionTest, StartedWithAnimationsOffJumpsToTheTargetInTheCall) {
  const AnimationScope still(false);
  Reference<Animation> resize = Start(CreateResize(*view, kKey, 0, 100, 0.5f));
  // A skipped resize used to stay pinned at its target, so that an entered
  // object stopped following its content.
  EXPECT_EQ(&view->SearchMod(kKey), &NullModifier()) << "the natural size reached: no pin is left";
  Reference<Animation> exit = Start(CreateResize(*view, Key32("exit"), 100, 0, 0.5f));
  EXPECT_EQ(GetBounds(*view, Key32("exit")).second.width, 0) << "below the natural size the target stays pinned";
  // A width of 3 is planted by hand, so that any further write by the skipped transition would
  // show.
  SetBounds(*view, Key32("exit"), {3, 0}, {3, 1e9f});
  EXPECT_FALSE(exit->Process(0.025f));
  EXPECT_EQ(GetBounds(*view, Key32("exit")).second.width, 3) << "a skipped transition does nothing more";
  Reference<Animation> zoom = Start(CreateZoom(*view, Key32("zoom"), 0, 1, 0.5f));
  EXPECT_EQ(GetMagnification(*view, Key32("zoom")), 1);
  EXPECT_NE(&view->SearchMod(Key32("zoom")), &NullModifier()) << "skipping sets the target even when it is 1";
  EXPECT_FALSE(zoom->Process(0.025f));
}

TEST_F(LogarithmicTransitionTest, AnObjectRenderedToATextureIsCachedWhileAndAfterItIsResized) {
  // The pins used to carry the null style's render mode "false": uncached
  // while resizing, and, as the cleared modifier stayed, for ever after.
  const unsigned char flags = kCreateRendererFlags;
  // This setting outlives the test, so it is saved and put back before the final checks.
  kCreateRendererFlags = 255;
  Reference<Style> style = MakeStyle();
  Put(*style, "render", Key32("x2"));
  view->SetStyle(*style);
  Core::Object::Internal::Refresh(*view);
  EXPECT_TRUE(view->GetRenderer().IsA<Detail::CachedRenderer>());
  Reference<Animation> resize = Start(CreateResize(*view, kKey, 0, 100, 0.5f));
  std::vector<bool> cached;
  // The body runs before the first Process, so the pins from the starting call are covered too.
  // Each Refresh lets the view choose its renderer again under the current pins.
  do {
    Core::Object::Internal::Refresh(*view);
    cached.push_back(view->GetRenderer().IsA<Detail::CachedRenderer>());
  } while (resize->Process(0.025f));
  Core::Object::Internal::Refresh(*view);
  cached.push_back(view->GetRenderer().IsA<Detail::CachedRenderer>());
  kCreateRendererFlags = flags;
  EXPECT_EQ(cached, std::vector<bool>(cached.size(), true));
  EXPECT_EQ(&view->SearchMod(kKey), &NullModifier());
}

// Dropping the reference neither finishes nor undoes the resize: 26 is the width of call 2.
TEST_F(LogarithmicTransitionTest, AStoppedTransitionKeepsItsLastValue) {
  Reference<Animation> resize = Start(CreateResize(*view, kKey, 0, 100, 0.5f));
  resize->Process(0.025f);
  resize = nullptr;
  EXPECT_EQ(PinnedMaximum().width, 26);
}

TEST_F(LogarithmicTransitionTest, AfterItsObjectDiedItWritesNothingIntoTheNullObject) {
  Reference<Animation> resize = Start(CreateResize(*view, kKey, 0, 100, 0.5f));
  Reference<Animation> zoom = Start(CreateZoom(*view, kKey, 0, 1, 0.5f));
  view->Detach();
  view = nullptr;
  // With the view gone, the transitions must still run to their end without storing a modifier in
  // the shared null object, where it would remain for later readers.
  Object& null = static_cast<Object&>(Null());
  // Both run every step, till neither goes on.
  for (bool resizing = true, zooming = true; resizing || zooming;) {
    resizing = resize->Process(0.025f);
    zooming = zoom->Process(0.025f);
  }
  EXPECT_EQ(&null.SearchMod(kKey), &NullModifier());
}

}  // namespace
}  // namespace Vantor::GLX::Testing
