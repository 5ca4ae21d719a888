/*
 * Checks how a scroll animation picks its target, approaches it frame by frame and ends, and how a
 * zoom step moves offset and range together. The fixture wires a RecordingView into a ViewPort and
 * that into a window; the tests call OnClock, OnSkip or the step directly and read the result back
 * from the view's fields. OnClock returns true while the scroll goes on and false once it has
 * written its last offset.
 */
#include "framework/gui/library/ScrollTo.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/ZoomStep.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/RecordingView.h"
#include "framework/gui/library/tests/StandInWindow.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

// The smooth scroll of a view port's axis on a clock the test steps: a view
// 200 wide over content 1000 wide, in a window unless the test says not.

namespace Vantor::GLX::Testing {
namespace {

using ScrollX = ViewPort::Private::ScrollTo<Detail::XAxis>;
using ScrollY = ViewPort::Private::ScrollTo<Detail::YAxis>;
using Data::Detail::Setter;

class ScrollToTest : public HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    view = new (Heap{}) RecordingView();
    view->range = {200, 200};
    view->maxRange = {1000, 1000};
    port = new (Heap{}) ViewPort(*view);
    window = new (Heap{}) StandInWindow();
    window->SetContent(*port);
  }
  void TearDown() override {
    // The window lets go of the port first, so that clearing the fixture's own references
    // afterwards does not leave it held as content.
    window->SetContent(Null());
    window = nullptr;
    port = nullptr;
    view = nullptr;
    HeldLibraryTest::TearDown();
  }

  // Looks up the animation stored on the port under the axis name; the result is null when that
  // axis is not scrolling.
  static Animation* Playing(ViewPort& on, const char* axis) { return Setter<Animation>::Get(on, Key32(axis)); }

  Reference<RecordingView, false> view;
  Reference<ViewPort, false> port;
  Reference<StandInWindow, false> window;
};

struct TargetCase {
  const char* name;
  float asked;
  float maxRange;
  float target;
};

class ScrollTarget : public ScrollToTest, public ::testing::WithParamInterface<TargetCase> {};

// The end of the range is content minus view, and it wins over zero. Asking 2000 of 1000 gives
// 1000 - 200 = 800; asking 50 of 150 gives 150 - 200 = -50, below zero. An end of 800.5 rounds to
// the even 800.
TEST_P(ScrollTarget, IsClampedIntoTheContentAndRoundedHalvesToEven) {
  view->maxRange = {GetParam().maxRange, 1000};
  const ScrollX scroll(*port, GetParam().asked);
  EXPECT_EQ(scroll.GetTarget(), GetParam().target);
}

const TargetCase kTargets[] = {
    {"BeyondTheEnd", 2000, 1000, 800},     {"BelowZero", -5, 1000, 0},
    {"HalfToEvenDown", 500.5f, 1000, 500}, {"HalfToEvenUp", 501.5f, 1000, 502},
    {"EndRounded", 900, 1000.5f, 800},     {"ContentNarrowerThanTheView", 50, 150, -50},
};

INSTANTIATE_TEST_SUITE_P(ScrollTo, ScrollTarget, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

TEST_F(ScrollToTest, TheFloorIsLog2OfOnePercent) {
  // Comparing the bit pattern demands the exact float nearest -6.643856, with no tolerance.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(ScrollX::kLogFloor), 0xC0D49A78u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(ScrollY::kLogFloor), 0xC0D49A78u);
}

TEST_F(ScrollToTest, AFrameCoversItsShareAndWritesTheRoundedOffset) {
  view->offset = {0, 33};
  ScrollX scroll(*port, 500);
  EXPECT_TRUE(scroll.OnClock(0.025f));
  // 0.01^(1 / 2.5) = 0.1585 of 500.
  EXPECT_NEAR(scroll.GetCurrent(), 79.24f, 0.01f);
  EXPECT_EQ(view->offset, (Point{79, 33})) << "the other axis stays";
  EXPECT_TRUE(scroll.OnClock(0.025f));
  EXPECT_EQ(view->offset.x, std::rint(79.24f + 0.1585f * (500 - 79.24f)));
}

TEST_F(ScrollToTest, AFrameOfNoTimeMovesNothingAndGoesOn) {
  view->offset = {10, 0};
  ScrollX scroll(*port, 500);
  EXPECT_TRUE(scroll.OnClock(0));
  EXPECT_EQ(scroll.GetCurrent(), 10);
  EXPECT_EQ(view->offset.x, 10);
}

TEST_F(ScrollToTest, WithinAPixelTheExactTargetEndsIt) {
  // A pixel is 4 units here, and both 497 and 496.5 lie less than that from 500. An ordinary frame
  // from 497 would add only about 0.48 and round back to 497, so the finish has to write the
  // target itself.
  view->pixel = {4, 1};
  view->offset = {497, 0};
  ScrollX scroll(*port, 500);
  view->offset = {496.5f, 0};
  EXPECT_FALSE(scroll.OnClock(0.025f));
  EXPECT_EQ(view->offset.x, 500);
}

TEST_F(ScrollToTest, AViewPortOutsideAWindowJumps) {
  // Without a window the first frame goes straight to 300 and reports the end, instead of covering
  // only a share of the way.
  window->SetContent(Null());
  ScrollY scroll(*port, 300);
  EXPECT_FALSE(scroll.OnClock(0.025f));
  EXPECT_EQ(view->offset, (Point{0, 300}));
}

TEST_F(ScrollToTest, TheViewIsHeldSoTheLastOffsetIsWrittenAfterTheViewPortWent) {
  Reference<ScrollX> scroll(new (Heap{}) ScrollX(*port, 400));
  // Both holders of the port set up in SetUp, the window and the fixture, let go before the clock
  // runs, so the scroll must reach the view without going through the port.
  window->SetContent(Null());
  port = nullptr;
  EXPECT_FALSE(scroll->OnClock(0.025f));
  EXPECT_EQ(view->offset.x, 400);
}

TEST_F(ScrollToTest, SkippingLandsOnTheTarget) {
  view->offset = {0, 7};
  ScrollX scroll(*port, 250);
  scroll.OnSkip();
  EXPECT_EQ(view->offset, (Point{250, 7}));
}

TEST_F(ScrollToTest, ANewScrollOfAnAxisReplacesItsOwnAndLeavesTheOtherAxisRunning) {
  ViewPort::kScrollTo[0](*port, 300);
  ViewPort::kScrollTo[1](*port, 100);
  // Kept to compare identity later: restarting or stopping the x scroll must leave this very
  // animation in place, not an equal new one.
  Animation* y = Playing(*port, "y");
  ViewPort::kScrollTo[0](*port, 600);
  ASSERT_NE(Playing(*port, "x"), nullptr);
  // The cast relies on the "x" slot holding a ScrollX, which kScrollTo[0] put there.
  EXPECT_EQ(static_cast<ScrollX*>(Playing(*port, "x"))->GetTarget(), 600);
  EXPECT_EQ(Playing(*port, "y"), y);
  ViewPort::kStopScrollTo[0](*port);
  EXPECT_EQ(Playing(*port, "x"), nullptr);
  EXPECT_EQ(Playing(*port, "y"), y);
  ViewPort::kStopScrollTo[1](*port);
  EXPECT_EQ(Playing(*port, "y"), nullptr);
}

TEST_F(ScrollToTest, TheZoomStepSetsTheOffsetAndRangeOfItsAxisTogether) {
  view->offset = {100, 40};
  view->range = {200, 150};
  const Detail::ZoomStep step(*port, 0, 300, 400);
  // Halfway from 100 to 300 is 200 for the offset, and halfway from 200 to 400 is 300 for the
  // range; the y values 40 and 150 stay.
  step(0.5f);
  EXPECT_EQ(view->offset, (Point{200, 40}));
  EXPECT_EQ(view->range, (Size{300, 150}));
  step(1);
  EXPECT_EQ(view->offset, (Point{300, 40}));
  EXPECT_EQ(view->range, (Size{400, 150}));
}

TEST_F(ScrollToTest, TheZoomStepDoesNothingOnceTheViewPortWent) {
  const Detail::ZoomStep step(*port, 1, 300, 400);
  window->SetContent(Null());
  port = nullptr;
  // With the port still there, this would have moved the y offset from 0 to 150.
  step(0.5f);
  EXPECT_EQ(view->offset, kOrigin);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
