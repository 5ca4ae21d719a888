#include "framework/gui/library/Animation.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/library/tests/ViewPortFixture.h"
#include "framework/gui/widgets/Paginator.h"
#include "framework/gui/widgets/Range.h"
#include "framework/gui/widgets/ScrollBar.h"
#include "framework/gui/widgets/ZoomBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using ZoomBar = ViewPort::Private::ZoomBar;
using Paginator = ViewPort::Private::Paginator;

/// What reached the view port's parent of a bar's edits: stage, offset, range.
struct Step {
  unsigned int stage;
  float offset, range;
};

class ViewBarsTest : public ViewPortTestBase {
 protected:
  /// A zoomable view port 300 × 200 over content 1000 × 1000 with its x
  /// bar only, laid out; its edits are logged on the way to the view port.
  Reference<ViewPort> MakeZooming() {
    Reference<ViewPort> port = MakePort(true, {1000, 1000}, {300, 200});
    port->EnableViewBars(true, false);
    Layout(*port);
    return port;
  }
  static ZoomBar& ZoomBarOf(ViewPort& port) {
    auto* bar = dynamic_cast<ZoomBar*>(&port.GetBar(false));
    EXPECT_NE(bar, nullptr) << "a zoom bar on x";
    return *bar;
  }
  /// Records the bar's transactions as its view port sees them, then lets it carry them out.
  void LogSteps(AbstractViewBar& bar) {
    bar.SetDelegate(MsgID::kTransaction, [this](Object&, Msg& msg) {
      if (msg.GetID() != MsgID::kTransaction) return false;
      steps.push_back({Data::Detail::Setter<Transaction>::Get(msg, Property::kStage, kNoTransaction),
                       Data::Detail::Setter<float>::Get(msg, Range::kOffset, -1),
                       Data::Detail::Setter<float>::Get(msg, Range::kRange, -1)});
      EXPECT_EQ(Data::Detail::Setter<Orientation>::Get(msg, Range::kEdge, kOrientationFit), kOrientationCenter);
      return false;
    });
  }
  /// Runs the zoom the bar started on x to its end.
  static void FinishZoom(ViewPort& port) {
    Animation* zoom = Data::Detail::Setter<Animation>::Get(port, Key32("x"));
    ASSERT_NE(zoom, nullptr) << "a zoom runs";
    const Reference<Animation> held(zoom);
    zoom->Process(0);
    zoom->Process(10);
    Refresh(port);
  }
  /// The view's x offset and range, which it keeps on whole pixels of the range.
  static void ExpectViewX(ViewPort& port, float offset, float range) {
    EXPECT_NEAR(port.GetView().GetOffset().x, offset, 1e-3f);
    EXPECT_NEAR(port.GetView().GetViewRange().width, range, 1e-3f);
  }

  std::vector<Step> steps;
};

// The edge cases of the three bars, each a scene on the zoomable view port
// of MakeZooming or on a paginator of its own.
class ViewBarsEdgeCases;
struct EdgeCase {
  const char* name;
  std::function<void(ViewBarsEdgeCases&)> run;
};

class ViewBarsEdgeCases : public ViewBarsTest, public ::testing::WithParamInterface<EdgeCase> {
 public:
  using ViewBarsTest::AddChild;
  using ViewBarsTest::ExpectViewX;
  using ViewBarsTest::FinishZoom;
  using ViewBarsTest::MakeStyle;
  using ViewBarsTest::MakeZooming;
  using ViewBarsTest::Refresh;
  using ViewBarsTest::ZoomBarOf;
};

/// Whether a paginator over (total, offset, length) shows its previous and next arrows.
std::pair<bool, bool> ArrowsShown(float total, float offset, float length) {
  Reference<Paginator> bar(new (Heap{}) Paginator());
  bar->SetRange(total, offset, length);
  Core::Object::Internal::Refresh(*bar);
  return {HasEntered(bar->GetPrevious()), HasEntered(bar->GetNext())};
}

const EdgeCase kEdgeCases[] = {
    {"PaginatorAtTheStartShowsOnlyNext",
     [](ViewBarsEdgeCases&) { EXPECT_EQ(ArrowsShown(1000, 0, 300), std::make_pair(false, true)); }},
    {"PaginatorAtTheEndShowsOnlyPrevious",
     [](ViewBarsEdgeCases&) { EXPECT_EQ(ArrowsShown(1000, 700, 300), std::make_pair(true, false)); }},
    {"PaginatorOverAShortTotalShowsNeither",
     [](ViewBarsEdgeCases&) { EXPECT_EQ(ArrowsShown(200, 0, 300), std::make_pair(false, false)); }},
    {"PaginatorInTheMiddleShowsBoth",
     [](ViewBarsEdgeCases&) { EXPECT_EQ(ArrowsShown(1000, 300, 300), std::make_pair(true, true)); }},
    {"RightClicksToggleMiddleHalfWholeMiddleHalf",
     [](ViewBarsEdgeCases& t) {
       Reference<ViewPort> port = t.MakeZooming();
       port->GetView().SetViewRange({1000, 1000});
       t.Refresh(*port);
       ZoomBar& bar = t.ZoomBarOf(*port);
       const std::pair<float, float> expected[] = {{250, 500}, {0, 1000}, {250, 500}};
       for (const auto& [offset, range] : expected) {
         EXPECT_EQ(bar.OnMouseClick(1), Core::kMouseCaptureClick);
         t.FinishZoom(*port);
         t.ExpectViewX(*port, offset, range);
       }
     }},
    {"ANewTotalForgetsTheRememberedZoom",
     [](ViewBarsEdgeCases& t) {
       Reference<ViewPort> port = t.MakeZooming();
       port->GetView().SetView({100, 0}, {200, 1000});
       t.Refresh(*port);
       ZoomBar& bar = t.ZoomBarOf(*port);
       bar.OnMouseClick(1);
       EXPECT_EQ(bar.GetSaved(), std::make_pair(100.0f, 200.0f));
       bar.SetRange(1000, 0, 1000);
       EXPECT_EQ(bar.GetSaved(), std::make_pair(100.0f, 200.0f)) << "the same total keeps it";
       bar.SetRange(2000, 0, 1000);
       EXPECT_EQ(bar.GetSaved(), std::make_pair(0.0f, 0.0f));
     }},
    {"ADragAlongXPansWithoutZooming",
     [](ViewBarsEdgeCases& t) {
       Reference<ViewPort> port = t.MakeZooming();
       port->GetView().SetView({100, 0}, {200, 1000});
       t.Refresh(*port);
       ZoomBar& bar = t.ZoomBarOf(*port);
       ASSERT_EQ(bar.GetSize().width, 300);
       EXPECT_EQ(bar.OnMouseClick(0), Core::kMouseCaptureIncremental);
       // 30 pixels right of a 300-pixel bar: a tenth of the view range, 20 units.
       bar.OnMouseDrag({30, 0});
       t.ExpectViewX(*port, 120, 200);
       // Mostly along x: 30 along and 1 across still only pans.
       bar.OnMouseDrag({60, 1});
       t.ExpectViewX(*port, 140, 200);
     }},
    {"TheThumbIsNeverShorterThanSixteen",
     [](ViewBarsEdgeCases& t) {
       Reference<ViewPort> port = t.MakeZooming();
       ZoomBar& bar = t.ZoomBarOf(*port);
       bar.SetRange(1000, 500, 1);
       t.Refresh(*port);
       EXPECT_EQ(bar.GetThumb().GetSize().width, 16);
       EXPECT_EQ(bar.GetThumb().GetPosition().x, 150);
     }},
    {"WithoutABarChildTheMinimumThumbStaysSixteen",
     [](ViewBarsEdgeCases& t) {
       Reference<Style> style = t.MakeStyle("Zooming");
       t.AddChild(*style, "x");
       Reference<ViewPort> port = t.MakeZooming();
       port->SetStyle(*style);
       t.Refresh(*port);
       EXPECT_EQ(t.ZoomBarOf(*port).GetMinimumThumb(), 16);
     }},
};

TEST_P(ViewBarsEdgeCases, Holds) { GetParam().run(*this); }

INSTANTIATE_TEST_SUITE_P(EdgeCases, ViewBarsEdgeCases, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST_F(ViewBarsTest, TheStockFactoriesMakeTheBars) {
  Reference<ViewPort> plain = MakePort(false, {1000, 1000}, {300, 200});
  EXPECT_NE(dynamic_cast<Range*>(ViewPort::kCreateScrollBar(*plain).Get()), nullptr);
  EXPECT_NE(dynamic_cast<Paginator*>(ViewPort::kCreatePaginator(*plain).Get()), nullptr);
  EXPECT_NE(dynamic_cast<ZoomBar*>(ViewPort::Private::CreateZoomBar(*plain).Get()), nullptr);
  EXPECT_EQ(ViewPort::kCreateNullBar(*plain).Get(), Vantor::Detail::NullInstance<AbstractViewBar>::instance);
  EXPECT_TRUE(ViewPort::kCreateScrollBar(*plain)->AutoFitEnabled());
}

TEST_F(ViewBarsTest, APlainViewPortsScrollBarFollowsTheViewAndItsJumpScrolls) {
  Reference<Style> style = MakeStyle("Port");
  Data::Detail::Setter<Size>::Set(AddChild(*style, "y"), Key32("size"), Size{10, 10});
  Reference<ViewPort> port = MakePort(false, {300, 1000}, {300, 200});
  port->SetStyle(*style);
  Layout(*port);
  auto* bar = dynamic_cast<Range*>(&port->GetBar(true));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetID(), Key32("y"));
  EXPECT_EQ(&bar->GetParent(), &port->GetBody()) << "the y bar floats over the body";
  port->GetView().SetOffset({0, 300});
  Refresh(*port);
  EXPECT_EQ(bar->GetTotal(), 1000);
  EXPECT_EQ(bar->GetOffset(), 300);
  EXPECT_EQ(bar->GetLength(), 200);
}

TEST_F(ViewBarsTest, AZoomBarDragIsOneTransactionAndTheViewStaysWhereItsLastStepLeftIt) {
  Reference<ViewPort> port = MakeZooming();
  port->GetView().SetView({100, 0}, {200, 1000});
  Refresh(*port);
  ZoomBar& bar = ZoomBarOf(*port);
  LogSteps(bar);
  bar.OnMouseClick(0);
  // 30 up: z = 240 pixels, the range 200 × 300 / 540; the press point (the
  // view's start outside a window) keeps its place.
  bar.OnMouseDrag({0, -30});
  const float range = 200.0f * 300 / 540;
  EXPECT_FLOAT_EQ(port->GetView().GetViewRange().width, range);
  // No frame between the step and the release: the end used to report the
  // bar's values from before the step, and the view went back there.
  bar.OnMouseRelease();
  EXPECT_FLOAT_EQ(port->GetView().GetViewRange().width, range);
  const std::vector<Step> expected = {
      {kTransactionBegin, 100, 200}, {kTransactionPerform, 100, range}, {kTransactionEnd, 100, range}};
  ASSERT_EQ(steps.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(steps[i].stage, expected[i].stage) << i;
    EXPECT_FLOAT_EQ(steps[i].offset, expected[i].offset) << i;
    EXPECT_FLOAT_EQ(steps[i].range, expected[i].range) << i;
  }
}

TEST_F(ViewBarsTest, AZoomNeverGoesBelowTheViewsMinimumRange) {
  Reference<ViewPort> port = MakeZooming();
  port->GetView().SetMinRange({50, 50});
  port->GetView().SetView({100, 0}, {200, 1000});
  Refresh(*port);
  ZoomBar& bar = ZoomBarOf(*port);
  bar.OnMouseClick(0);
  bar.OnMouseDrag({0, -1000});
  EXPECT_EQ(port->GetView().GetViewRange().width, 50);
}

// An empty content gives a total of 0: the thumb used to be placed at
// 0 × (bar length ÷ 0), and a drag over a view of no range sent 0 ÷ 0 to the
// view as its offset.
TEST_F(ViewBarsTest, OverAnEmptyContentTheThumbAndADragStayFinite) {
  Reference<ViewPort> port = MakePort(true, {0, 0}, {300, 200});
  port->EnableViewBars(true, false);
  Layout(*port);
  ZoomBar& bar = ZoomBarOf(*port);
  bar.SetRange(0, 0, 0);
  Refresh(*port);
  EXPECT_EQ(RectOf(bar.GetThumb()), (Rect{0, 0, 16, bar.GetSize().height}));
  bar.OnMouseClick(0);
  bar.OnMouseDrag({10, -10});
  bar.OnMouseRelease();
  EXPECT_TRUE(std::isfinite(port->GetView().GetOffset().x));
  EXPECT_TRUE(std::isfinite(port->GetView().GetViewRange().width));
  EXPECT_TRUE(std::isfinite(ZoomBar::st_vo));
}

// Over a view inverted on x the content's start shows at the right: the
// thumb used to be placed from the left all the same, and a drag to the
// right moved the view towards the content's end, away from the thumb.
TEST_F(ViewBarsTest, OverAnInvertedViewTheThumbAndTheDragRunFromTheFarEnd) {
  Reference<ViewPort> port = MakePort(true, {1000, 1000}, {300, 200}, true, false);
  port->EnableViewBars(true, false);
  Layout(*port);
  port->GetView().SetView({100, 0}, {500, 1000});
  Refresh(*port);
  ZoomBar& bar = ZoomBarOf(*port);
  ASSERT_EQ(bar.GetLayoutData().layout_flags & 3u, 2u) << "x, from the far end";
  EXPECT_EQ(RectOf(bar.GetThumb()), (Rect{120, 0, 150, bar.GetSize().height}));
  bar.OnMouseClick(0);
  // 30 pixels right, towards the content's start: a tenth of the view range.
  bar.OnMouseDrag({30, 0});
  ExpectViewX(*port, 50, 500);
  bar.OnMouseRelease();
}

TEST_F(ViewBarsTest, AZoomBarOutsideAViewPortIgnoresClicks) {
  Reference<ZoomBar> bar(new (Heap{}) ZoomBar());
  LogSteps(*bar);
  EXPECT_EQ(bar->OnMouseClick(0), Core::kMouseCaptureNone);
  EXPECT_EQ(bar->OnMouseClick(1), Core::kMouseCaptureNone);
  EXPECT_TRUE(steps.empty());
}

TEST_F(ViewBarsTest, TheBarChildsMinimumLengthensTheThumb) {
  for (const auto& [minimum, thumb] : {std::pair{24.0f, 24.0f}, std::pair{4.0f, 16.0f}}) {
    Reference<Style> style = MakeStyle("Zooming");
    Style& bar = AddChild(AddChild(*style, "x"), "bar");
    Data::Detail::Setter<Size>::Set(bar, Key32("size"), Size{minimum, minimum});
    Reference<ViewPort> port = MakeZooming();
    port->SetStyle(*style);
    Refresh(*port);
    EXPECT_EQ(ZoomBarOf(*port).GetMinimumThumb(), thumb) << minimum;
  }
}

/// A content of three pages 100 wide with margins 5, flowing in x, in a
/// plain view port 200 wide paged along x.
class PaginatorTest : public ViewBarsTest {
 protected:
  void SetUp() override {
    ViewBarsTest::SetUp();
    pageStyle = MakeStyle("Page").Get();
    Data::Detail::Setter<Size>::Set(*pageStyle, Key32("size"), Size{100, 50});
    SetMargin(*pageStyle, 5);
    port = new (Heap{}) ViewPort(false, false, false);
    port->SetViewBarCtrs(ViewPort::kCreatePaginator, nullptr, false, false);
    content = new (Heap{}) Object();
    content->SetFlow(kFlowX);
    for (int i = 0; i < 3; ++i) {
      Reference<Object> page(new (Heap{}) Object());
      page->SetStyle(*pageStyle);
      page->SetParent(*content);
    }
    port->SetContent(*content);
    port->SetSize({200, 60});
    Layout(*port);
  }
  void TearDown() override {
    content = nullptr;
    port = nullptr;
    pageStyle = nullptr;
    ViewBarsTest::TearDown();
  }
  Paginator& Bar() {
    auto* bar = dynamic_cast<Paginator*>(&port->GetBar(false));
    EXPECT_NE(bar, nullptr);
    return *bar;
  }
  /// A press on arrow, then the view port's scroll run to its end.
  void Press(Object& arrow) {
    Event down(MsgID::kMouseDown);
    arrow.Emit(down);
    Animation* scroll = Data::Detail::Setter<Animation>::Get(*port, Key32("x"));
    ASSERT_NE(scroll, nullptr);
    const Reference<Animation> held(scroll);
    scroll->Process(0.016f);
    Refresh(*port);
  }

  Reference<Style, false> pageStyle;
  Reference<ViewPort, false> port;
  Reference<Object, false> content;
};

TEST_F(PaginatorTest, AnArrowPagesByTheFirstChildAndItsMargins) {
  ASSERT_EQ(port->GetView().GetMaxRange().width, 330);
  Paginator& bar = Bar();
  Press(bar.GetNext());
  EXPECT_EQ(port->GetView().GetOffset().x, 110);
  EXPECT_TRUE(HasEntered(bar.GetPrevious()));
  Press(bar.GetPrevious());
  EXPECT_EQ(port->GetView().GetOffset().x, 0);
  EXPECT_TRUE(HasExited(bar.GetPrevious()));
}

TEST_F(PaginatorTest, APressElsewhereOrOverAContentWithoutChildrenIsNotPaging) {
  Paginator& bar = Bar();
  Event down(MsgID::kMouseDown);
  EXPECT_FALSE(bar.OnMessage(bar, down)) << "from the paginator itself";
  content->Clear();
  EXPECT_FALSE(bar.OnMessage(bar.GetNext(), down));
}

TEST_F(PaginatorTest, TheArrowsTakeTheirChildStylesAndFloatAtTheEnds) {
  Reference<Style> style = MakeStyle("Paged");
  Style& x = AddChild(*style, "x");
  Style& next = AddChild(x, "next");
  AddChild(x, "prev");
  port->SetStyle(*style);
  Refresh(*port);
  Paginator& bar = Bar();
  EXPECT_EQ(&bar.GetNext().GetBaseStyle(), &next);
  EXPECT_EQ(bar.GetNext().GetLayoutData().align_flags & 0x3Fu,
            kPositioningFloat | kOrientationFar << 2 | kOrientationFit << 4);
  EXPECT_EQ(bar.GetPrevious().GetLayoutData().align_flags & 0x3Fu,
            kPositioningFloat | kOrientationNear << 2 | kOrientationFit << 4);
}

// A hidden arrow used to come back with the style it had when it went,
// though the paginator had been restyled meanwhile.
TEST_F(PaginatorTest, AnArrowRestyledWhileHiddenShowsWithTheNewStyle) {
  Reference<Style> first = MakeStyle("First");
  AddChild(AddChild(*first, "x"), "prev");
  Reference<Style> second = MakeStyle("Second");
  Style& prev = AddChild(AddChild(*second, "x"), "prev");
  port->SetStyle(*first);
  Refresh(*port);
  Paginator& bar = Bar();
  Press(bar.GetNext());
  ASSERT_TRUE(HasEntered(bar.GetPrevious()));
  Detail::Hide(bar.GetPrevious());
  port->SetStyle(*second);
  Refresh(*port);
  Detail::Show(bar.GetPrevious());
  EXPECT_EQ(&bar.GetPrevious().GetBaseStyle(), &prev);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
