/*
 * Checks the ways a view port moves its view: revealing spans, following the content's size,
 * syncing with another port, auto-scrolling near the edges and animated zooms. Each test lays the
 * port out first, so that the view knows its own size and the content's, then acts and reads the
 * offset and range from GetView. Time is fed in by hand through OnClock, Process or the player's
 * Tick. The auto-scroll tests also share the null window's pointer position, which their fixture
 * moves away again at the end.
 */
#include "framework/gui/library/AutoScroll.h"
#include "framework/gui/library/GlobalPlayer.h"
#include "framework/gui/library/ViewPortScrolling.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/library/tests/ViewPortFixture.h"

#include <gtest/gtest.h>

namespace Vantor::GLX::Testing {
namespace {

class ViewPortScrollingTest : public ViewPortTestBase {};

struct RevealCase {
  const char* name;
  float max, offset, range, start, length, margin, result;
};

// The end of a later span decides: 400 + 50 + 10 - 200 = 260. For an earlier one it is the start,
// 50 - 10 = 40. A span longer than the range goes to its start without the margin. The far bound,
// max - range, wins over zero, so content of 100 in a range of 200 gives -100.
const RevealCase kRevealCases[] = {
    {"visible: stays", 1000, 100, 200, 150, 50, 10, 100},
    {"after the view: its end comes margin inside", 1000, 100, 200, 400, 50, 10, 260},
    {"before the view: its start margin inside", 1000, 100, 200, 50, 20, 10, 40},
    {"longer than the view, after the offset: its start at the near edge", 1000, 100, 200, 400, 500, 10, 400},
    {"clamped to the far bound", 1000, 100, 200, 1200, 5, 0, 800},
    {"clamped to zero", 1000, 100, 200, 5, 5, 20, 0},
    {"content shorter than the view: max - range", 100, 0, 200, 250, 5, 0, -100},
};

TEST_F(ViewPortScrollingTest, CalculateRevealKeepsTheSpansStartInView) {
  for (const RevealCase& c : kRevealCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Detail::CalculateReveal(c.max, c.offset, c.range, c.start, c.length, c.margin), c.result);
  }
}

TEST_F(ViewPortScrollingTest, AutoRevealAllKeepsAZoomableViewZoomedOutAsTheContentGrows) {
  Reference<ViewPort> port = MakePort(true, {1000, 500}, {300, 200});
  Layout(*port);
  port->GetView().SetViewRange({100, 100});
  // Enabling reveals at once, so the zoom to 100 by 100 is gone before the content changes.
  EnableAutoRevealAll(*port, true);
  EXPECT_EQ(port->GetView().GetViewRange(), (Size{1000, 500}));
  mContent->Resize({3000, 800});
  Refresh(*port);
  EXPECT_EQ(port->GetView().GetMaxRange(), (Size{3000, 800}));
  EXPECT_EQ(port->GetView().GetViewRange(), (Size{3000, 800}));
  EnableAutoRevealAll(*port, false);
  // From here the view keeps its share of the content: 100 of 3000 is a thirtieth, which becomes
  // 4000 / 30 when the width grows. The height stays 100 because the content's height does not
  // change.
  port->GetView().SetViewRange({100, 100});
  mContent->Resize({4000, 800});
  Refresh(*port);
  EXPECT_EQ(port->GetView().GetViewRange(), (Size{4000.0f / 30, 100})) << "the share stays without it";
}

// The steps run on one port, each from the state the last one left, so reordering or removing one
// changes what the next one tests.
struct AutoRevealStep {
  const char* name;
  void (*act)(ViewPort& port, SizedContent& content);
  Size range;
};

// In order, on a zoomable view port over 1000 x 500 with auto-reveal on. The
// listener used to start from a zero size, so it took the first zoom after
// it was enabled for a change of the content and undid it.
const AutoRevealStep kAutoRevealSteps[] = {
    {"a zoom stays",
     [](ViewPort& port, SizedContent&) {
       port.GetView().SetViewRange({100, 100});
     },
     {100, 100}},
    {"a scroll stays",
     [](ViewPort& port, SizedContent&) {
       port.GetView().SetOffset({50, 50});
     },
     {100, 100}},
    {"a new view size stays",
     [](ViewPort& port, SizedContent&) {
       port.GetView().SetViewSize({400, 300});
     },
     {100, 100}},
    {"the content grows: all of it",
     [](ViewPort& port, SizedContent& content) {
       content.Resize({2000, 500});
       Core::Object::Internal::Refresh(port);
     },
     {2000, 500}},
    {"a zoom after it stays",
     [](ViewPort& port, SizedContent&) {
       port.GetView().SetViewRange({200, 200});
     },
     {200, 200}},
    {"the content measured again at the same size: stays",
     [](ViewPort& port, SizedContent& content) {
       // Measures again without a new size; a listener that reacted to the measuring itself would
       // undo the zoom to 200 by 200.
       content.Resize({2000, 500});
       Core::Object::Internal::Refresh(port);
     },
     {200, 200}},
    {"the content shrinks: all of it",
     [](ViewPort& port, SizedContent& content) {
       content.Resize({500, 400});
       Core::Object::Internal::Refresh(port);
     },
     {500, 400}},
};

TEST_F(ViewPortScrollingTest, AutoRevealAllActsOnlyWhenTheContentsSizeChanged) {
  Reference<ViewPort> port = MakePort(true, {1000, 500}, {300, 200});
  Layout(*port);
  EnableAutoRevealAll(*port, true);
  ASSERT_EQ(port->GetView().GetViewRange(), (Size{1000, 500}));
  for (const AutoRevealStep& step : kAutoRevealSteps) {
    SCOPED_TRACE(step.name);
    step.act(*port, *mContent);
    EXPECT_EQ(port->GetView().GetViewRange(), step.range);
  }
}

TEST_F(ViewPortScrollingTest, SyncingXCopiesTheSourcesXAndWidensTheTarget) {
  Reference<ViewPort> source = MakePort(true, {2000, 500}, {300, 200});
  Reference<SizedContent> sourceContent(mContent.Get());
  // MakePort replaces mContent, so from here on it is the target's content.
  Reference<ViewPort> target = MakePort(true, {1000, 400}, {300, 200});
  Layout(*source);
  Layout(*target);
  SyncViewports(*source, *target, true, false);
  source->GetView().SetView({500, 100}, {400, 200});
  EXPECT_EQ(target->GetView().GetOffset().x, 500);
  EXPECT_EQ(target->GetView().GetViewRange().width, 400);
  EXPECT_NE(target->GetView().GetOffset().y, 100) << "y stays the target's own";
  // The width comes from the source's content, 2000, and the height from the target's own, 400,
  // since just x is synced.
  EXPECT_EQ(mContent->SearchMod(Key32("self")).GetBlock().minimum, (Size{2000, 400}))
      << "the target's content at least the source's width";
  EXPECT_EQ(mContent->SearchMod(Key32("self")).GetBlock().maximum, kLarge);
}

TEST_F(ViewPortScrollingTest, ATwoWayLinkSettles) {
  Reference<ViewPort> a = MakePort(true, {1000, 1000}, {300, 200});
  Reference<ViewPort> b = MakePort(true, {1000, 1000}, {300, 200});
  Layout(*a);
  Layout(*b);
  // Each port now follows the other, so a change comes back to where it started. The link settles
  // because a view that already has the values does not signal again.
  SyncViewports(*a, *b, true, true);
  SyncViewports(*b, *a, true, true);
  int changes = 0;
  const SignalListener<> count(a->GetView(), [&changes] { ++changes; });
  // Offsets on whole pixels of the 0.75-unit pixel of a 150-unit range.
  b->GetView().SetView({120, 30}, {300, 150});
  // 30 units are 40 pixels of 0.75, so rounding to whole pixels keeps the offset exact.
  EXPECT_EQ(a->GetView().GetOffset(), (Point{120, 30}));
  EXPECT_EQ(a->GetView().GetViewRange(), (Size{300, 150}));
  // A second change would mean that b's answer had moved a once more.
  EXPECT_EQ(changes, 1);
  a->GetView().SetOffset({200, 60});
  EXPECT_EQ(b->GetView().GetOffset(), (Point{200, 60}));
}

}  // namespace
}  // namespace Vantor::GLX::Testing

namespace Vantor::GLX::Testing {
namespace {

using AutoScroll = ViewPort::Private::AutoScroll;

/// A laid-out view port 300 × 200 over content, the pointer put at a point
/// of its (null) window, and the view port's auto-scroll, ticked by the test.
class AutoScrollTest : public ViewPortTestBase {
 protected:
  void TearDown() override {
    // The null window outlives the test, so a pointer left inside would carry over into the next
    // one.
    PointAt({-1, -1});
    ViewPortTestBase::TearDown();
  }
  Reference<ViewPort> Make(const Size& natural, const Point& offset) {
    Reference<ViewPort> port = MakePort(false, natural, {300, 200});
    Layout(*port);
    port->GetView().SetOffset(offset);
    return port;
  }
  // Gives the auto-scroll stored on the port, which the port owns. The step of 0.5 is a share of
  // the visible range: 150 on x and 100 on y for a view of 300 by 200.
  static AutoScroll& Start(ViewPort& port, bool always) {
    port.StartAutoScroll(0.5f, always);
    return *Data::Detail::Setter<AutoScroll>::Get(port, Key32());
  }
  // The ports are in no window, so the pointer position is set on the shared null instance.
  static void PointAt(const Point& at) {
    Vantor::Detail::NullInstance<Core::Window>::instance->SetMousePosition(at);
  }
};

TEST_F(AutoScrollTest, TheFirstStepComesThreeQuartersOfASecondIntoTheZoneThenEveryThreeQuarters) {
  Reference<ViewPort> port = Make({1000, 1000}, {500, 500});
  PointAt({290, 100});
  AutoScroll& scroll = Start(*port, false);
  scroll.OnClock(0.5f);
  EXPECT_EQ(port->GetView().GetOffset().x, 500) << "not yet";
  // 0.5 + 0.3 passes the 0.75 seconds, and the offset goes from 500 to 500 + 150.
  scroll.OnClock(0.3f);
  EXPECT_EQ(port->GetView().GetOffset().x, 650) << "towards the end by the step, half the range";
  scroll.OnClock(0.7f);
  EXPECT_EQ(port->GetView().GetOffset().x, 650);
  scroll.OnClock(0.1f);
  // A full step would reach 800, but the bound is 1000 - 300 = 700.
  EXPECT_EQ(port->GetView().GetOffset().x, 700) << "at the far bound";
}

TEST_F(AutoScrollTest, TowardsTheStartAStepMovesTheMarginFurther) {
  Reference<ViewPort> port = Make({1000, 1000}, {500, 500});
  PointAt({150, 10});
  AutoScroll& scroll = Start(*port, false);
  scroll.OnClock(0.8f);
  // Half the range of 200, and the margin of 48 on top. The pointer is in the middle of x, so x
  // stays.
  EXPECT_EQ(port->GetView().GetOffset(), (Point{500, 500 - 100 - 48}));
  EXPECT_EQ(scroll.zone, 1) << "the top";
}

TEST_F(AutoScrollTest, NoStepAlongAnAxisTheViewAlreadyCovers) {
  Reference<ViewPort> port = Make({300, 1000}, {0, 500});
  PointAt({10, 100});
  AutoScroll& scroll = Start(*port, false);
  scroll.OnClock(1.0f);
  EXPECT_EQ(port->GetView().GetOffset(), (Point{0, 500}));
  // The zone is still recognised, so the missing step is due to the content being no wider than
  // the view.
  EXPECT_EQ(scroll.zone, 4);
}

TEST_F(AutoScrollTest, OutsideTheViewPortOnlyWhenAlways) {
  Reference<ViewPort> port = Make({1000, 1000}, {500, 500});
  PointAt({-20, 100});
  AutoScroll& scroll = Start(*port, false);
  scroll.OnClock(1.0f);
  EXPECT_EQ(port->GetView().GetOffset().x, 500);
  // Starts again with always set; the test uses the new reference from here on.
  AutoScroll& always = Start(*port, true);
  always.OnClock(1.0f);
  EXPECT_EQ(port->GetView().GetOffset().x, 500 - 150 - 48);
}

}  // namespace
}  // namespace Vantor::GLX::Testing

namespace Vantor::GLX::Testing {
namespace {

class ViewPortRevealTest : public ViewPortTestBase {};

TEST_F(ViewPortRevealTest, RevealMovesTheViewToTheSpanAtOnceOrSmoothly) {
  Reference<ViewPort> port = MakePort(false, {300, 1000}, {300, 200});
  Layout(*port);
  port->Reveal(true, 500, 50, 10, false);
  // 500 + 50 + 10 - 200 = 360.
  EXPECT_EQ(port->GetView().GetOffset().y, 360) << "the span's end 10 inside the far edge";
  port->Reveal(true, 400, 50, 10, false);
  // With its margin the span covers 390 to 460, inside the visible 360 to 560.
  EXPECT_EQ(port->GetView().GetOffset().y, 360) << "shown already";
  port->Reveal(true, 100, 50, 10, true);
  EXPECT_EQ(port->GetView().GetOffset().y, 90) << "outside a window the scroll lands at once";
}

}  // namespace
}  // namespace Vantor::GLX::Testing

namespace Vantor::GLX::Testing {
namespace {

class ZoomTest : public ViewPortTestBase {
 protected:
  // Needs a zoom started on that axis before the call, as the stored pointer is dereferenced
  // unchecked.
  static Animation& Running(ViewPort& port, const char* axis) {
    return *Data::Detail::Setter<Animation>::Get(port, Key32(axis));
  }
};

TEST_F(ZoomTest, AZoomWidensByItsMarginAndMovesLinearly) {
  Reference<ViewPort> port = MakePort(true, {1000, 1000}, {300, 200});
  port->EnableViewBars(false, false);
  Layout(*port);
  port->GetView().SetView({300, 0}, {600, 1000});
  // The margin is given in pixels, so the expected units hold for a width of 300 alone.
  ASSERT_EQ(port->GetView().GetViewSize().width, 300);
  // 15 pixels of a 200-unit range on 300 pixels are 10 units: range 220 from 90.
  Zoom(*port, false, 0.5f, 100, 200, 15);
  Animation& zoom = Running(*port, "x");
  zoom.Process(0);
  zoom.Process(0.25f);
  // Halfway through the 0.5 seconds: the range is between 600 and 220, the offset between 300 and
  // 90. The tolerance leaves room for offsets rounded to whole pixels.
  EXPECT_NEAR(port->GetView().GetViewRange().width, 410, 1);
  EXPECT_NEAR(port->GetView().GetOffset().x, 195, 1);
  zoom.Process(0.5f);
  EXPECT_EQ(port->GetView().GetViewRange().width, 220);
  // 90 on the nearest whole pixel of the new range (220 / 300 units).
  EXPECT_FLOAT_EQ(port->GetView().GetOffset().x, 123 * (220.0f / 300));
}

TEST_F(ZoomTest, RevealZoomsOutToASpanLongerThanTheView) {
  Reference<ViewPort> port = MakePort(true, {1000, 1000}, {300, 200});
  port->EnableViewBars(false, false);
  Layout(*port);
  port->GetView().SetView({0, 0}, {300, 1000});
  // The span of 500 does not fit the range of 300, so the range grows to 500 and starts at 400.
  Reveal(*port, false, 400, 500, 0);
  Animation& zoom = Running(*port, "x");
  zoom.Process(0);
  zoom.Process(1);
  EXPECT_EQ(port->GetView().GetViewRange().width, 500);
  EXPECT_EQ(port->GetView().GetOffset().x, 400);
}

// A zoom out pressed while a zoom in ran was undone by the zoom's own end.
TEST_F(ZoomTest, RevealAllEndsAZoomOnItsWay) {
  Reference<ViewPort> port = MakePort(true, {1000, 1000}, {300, 200});
  port->EnableViewBars(false, false);
  Layout(*port);
  RevealAll(*port);
  Zoom(*port, false, 0.5f, 100, 200, 0);
  // Ticks the shared player instead of the animation, because the test is about whether the player
  // still runs the zoom after RevealAll.
  Detail::GetPlayer().Tick(0.25f);
  ASSERT_LT(port->GetView().GetViewRange().width, 1000) << "zooming";
  RevealAll(*port);
  EXPECT_EQ(port->GetView().GetViewRange().width, 1000);
  // Long enough to carry the zoom past its end, had it still been running.
  Detail::GetPlayer().Tick(0.5f);
  EXPECT_EQ(port->GetView().GetViewRange().width, 1000) << "the zoom came back";
  EXPECT_EQ(port->GetView().GetOffset().x, 0);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
