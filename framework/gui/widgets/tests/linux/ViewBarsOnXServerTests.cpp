#include "framework/core/Dynamic.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/Paginator.h"
#include "framework/gui/widgets/Range.h"
#include "framework/gui/widgets/ZoomBar.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <chrono>
#include <cmath>
#include <string>

// View bars in a window of the X11 layer, played by xdotool: a zoom bar
// under a zoomable view port, right-clicked and dragged with Shift, Control
// (Command), Alt (Option) or nothing held; a paginator whose arrows come and
// go as the view moves.

namespace Vantor::GLX {
namespace {

/// Styles made in code: the view port fills the window, its x bar is 20 high.
class ViewBarsOnXServerTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    portStyle = MakeStyle("Port", {300, 200}).Get();
    Reference<Vantor::Object> bar(*MakeStyle("x", {300, 20}));
    portStyle->OnStoreObject(Address::Of<Style>(Key32("x")), bar);
    xStyle = static_cast<Style*>(bar.Get());
  }
  void TearDown() override {
    if (port.Get()) port->Detach();
    port = nullptr;
    xStyle = nullptr;
    portStyle = nullptr;
    GuiWindowTest::TearDown();
  }

  static Reference<Style> MakeStyle(const char* id, const Size& size) {
    Reference<Style> style(new (Vantor::Heap{}) Style(1.0f, Key32(id)));
    Data::Detail::Setter<Size>::Set(*style, Key32("size"), size);
    return style;
  }
  /// The view port, styled, over content, with the x bar only, in the window.
  void ShowPort(bool zoomable, Object& content) {
    port = new (Vantor::Heap{}) ViewPort(zoomable, false, false);
    port->SetStyle(*portStyle);
    port->SetContent(content);
    Show(*port);
  }
  bool MoveTo(int x, int y) {
    const std::string window = std::to_string(GetXWindow(*mPlatform));
    return XDoTool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
  }
  ViewPort::View& View() { return port->GetView(); }

  Reference<Style, false> portStyle;
  Reference<Style, false> xStyle;
  Reference<ViewPort, false> port;
};

/// A zoomable view port over content 1000 wide, its zoom bar along the bottom 20 pixels.
class ZoomBarOnXServerTest : public ViewBarsOnXServerTest {
 protected:
  void SetUp() override {
    ViewBarsOnXServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    contentStyle = MakeStyle("Content", {1000, 1000}).Get();
    Reference<Object> content(new (Vantor::Heap{}) Object());
    content->SetStyle(*contentStyle);
    ShowPort(true, *content);
    port->EnableViewBars(true, false);
    ASSERT_TRUE(RunUntil([&] { return bar() && bar()->GetSize().width == 300 && View().GetViewSize().width == 300; }));
    ASSERT_TRUE(MoveTo(150, 190));
    ASSERT_TRUE(RunUntil([&] { return &Core::desktop->GetMouseOver() == bar(); }));
    // Heard on the way to the view port, which carries each step out.
    bar()->SetDelegate(MsgID::kTransaction, [this](Object&, Msg& msg) {
      if (msg.GetID() != MsgID::kTransaction) return false;
      log += std::to_string(Data::Detail::Setter<Transaction>::Get(msg, Property::kStage, kNoTransaction)) + "@" +
             std::to_string(Data::Detail::Setter<float>::Get(msg, Range::kOffset, -1)) + " ";
      return false;
    });
  }
  void TearDown() override {
    ViewBarsOnXServerTest::TearDown();
    contentStyle = nullptr;
  }

  ViewPort::Private::ZoomBar* bar() { return dynamic_cast<ViewPort::Private::ZoomBar*>(&port->GetBar(false)); }
  /// Zoomed to [200, 600), the bar told.
  bool ZoomedIn() {
    port->GetView().SetView({200, 0}, {400, 1000});
    return RunUntil([&] { return bar()->GetOffset() == 200 && bar()->GetLength() == 400; });
  }
  /// Presses on the bar with keys held (xdotool's names, or ""), moves by
  /// (dx, dy), releases and waits for the end of the edit.
  bool Drag(const char* keys, int dx, int dy) {
    const std::string held = keys;
    if (!held.empty() && !XDoTool({"keydown", held})) return false;
    const bool dragged =
        XDoTool({"mousedown", "1"}) && XDoTool({"mousemove_relative", "--", std::to_string(dx), std::to_string(dy)}) &&
        RunUntil([&] {
          return Core::Window::Processor::self.lastDragOffset == Point{float(dx), float(dy)};
        }) &&
        XDoTool({"mouseup", "1"}) &&
        RunUntil([&] { return Core::Window::Processor::self.mouseMode == Core::Window::Processor::kMouseFree; });
    if (!held.empty() && !XDoTool({"keyup", held})) return false;
    return dragged;
  }

  Reference<Style, false> contentStyle;
  std::string log;
};

TEST_F(ZoomBarOnXServerTest, ARightClickTogglesTheMiddleHalfAndTheWhole) {
  ASSERT_EQ(View().GetViewRange().width, 1000);
  ASSERT_TRUE(XDoTool({"click", "3"}));
  EXPECT_TRUE(RunUntil([&] { return View().GetViewRange().width == 500 && View().GetOffset().x == 250; }))
      << View().GetOffset().x << " + " << View().GetViewRange().width;
  ASSERT_TRUE(XDoTool({"click", "3"}));
  EXPECT_TRUE(RunUntil([&] { return View().GetViewRange().width == 1000 && View().GetOffset().x == 0; }));
}

TEST_F(ZoomBarOnXServerTest, WithShiftTheRightClickZoomsOverFourSeconds) {
  ASSERT_TRUE(XDoTool({"keydown", "shift", "click", "3", "keyup", "shift"}));
  ASSERT_TRUE(RunUntil([&] { return View().GetViewRange().width < 1000; }));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunUntil([&] { return View().GetViewRange().width == 500; }));
  // The frames advance the zoom by the time that passed, so it takes no less, however loaded the machine.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

TEST_F(ZoomBarOnXServerTest, AShiftDragUpZoomsInAboutThePressOnly) {
  ASSERT_TRUE(Drag("shift", 40, -30));
  const float range = View().GetViewRange().width;
  EXPECT_LT(range, 1000);
  // The press was at the middle of the bar: 500 keeps its place in the view.
  EXPECT_NEAR(View().GetOffset().x + range / 2, 500, 1);
}

TEST_F(ZoomBarOnXServerTest, AControlDragUpZoomsInAboutTheViewsStart) {
  ASSERT_TRUE(ZoomedIn());
  ASSERT_TRUE(Drag("ctrl", 40, -30));
  EXPECT_LT(View().GetViewRange().width, 400);
  EXPECT_NEAR(View().GetOffset().x, 200, 1) << "the start stays; no pan";
}

TEST_F(ZoomBarOnXServerTest, AShiftDragAlongTheBarNeitherPansNorZooms) {
  ASSERT_TRUE(ZoomedIn());
  ASSERT_TRUE(Drag("shift", 60, 0));
  EXPECT_EQ(View().GetOffset().x, 200);
  EXPECT_EQ(View().GetViewRange().width, 400);
}

TEST_F(ZoomBarOnXServerTest, AnAltDragPansByTheTotalPerBarLength) {
  ASSERT_TRUE(ZoomedIn());
  ASSERT_TRUE(Drag("alt", 60, -30));
  // 60 of 300 pixels are a fifth of the total; the cross movement zooms nothing.
  EXPECT_NEAR(View().GetOffset().x, 400, 0.01);
  EXPECT_EQ(View().GetViewRange().width, 400);
  EXPECT_EQ(log, "0@200.000000 1@400.000000 2@400.000000 ") << "one edit, ending where its step went";
}

TEST_F(ZoomBarOnXServerTest, APlainDragAlongTheBarPansByTheViewRangePerBarLength) {
  ASSERT_TRUE(ZoomedIn());
  ASSERT_TRUE(Drag("", 60, 0));
  EXPECT_NEAR(View().GetOffset().x, 280, 0.01);
  EXPECT_EQ(View().GetViewRange().width, 400);
}

/// A plain view port over content 1000 high, its stock scroll bar 10 wide
/// floating at the right of the body.
class ScrollBarOnXServerTest : public ViewBarsOnXServerTest {
 protected:
  void SetUp() override {
    ViewBarsOnXServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Reference<Vantor::Object> y(*MakeStyle("y", {10, 10}));
    portStyle->OnStoreObject(Address::Of<Style>(Key32("y")), y);
    contentStyle = MakeStyle("Content", {300, 1000}).Get();
    Reference<Object> content(new (Vantor::Heap{}) Object());
    content->SetStyle(*contentStyle);
    ShowPort(false, *content);
    ASSERT_TRUE(RunUntil([&] { return bar() && bar()->GetScale() == 0.2f; }));
  }
  void TearDown() override {
    ViewBarsOnXServerTest::TearDown();
    contentStyle = nullptr;
  }

  Range* bar() { return dynamic_cast<Range*>(&port->GetBar(true)); }

  Reference<Style, false> contentStyle;
};

TEST_F(ScrollBarOnXServerTest, AClickOnTheTrackScrollsTheThumbUnderThePointer) {
  EXPECT_EQ(GetAbsRect(*bar()), (Rect{290, 0, 10, 200}));
  ASSERT_TRUE(ClickOn(*bar(), 295, 150));
  // 150 pixels down at 0.2 a unit is 750; the thumb of 200 centred there starts at 650.
  EXPECT_TRUE(RunUntil([&] { return View().GetOffset().y == 650; })) << View().GetOffset().y;
  EXPECT_TRUE(RunUntil([&] { return bar()->GetOffset() == 650; }));
}

/// A plain view port over three pages 150 wide in a row, paged along x by
/// arrows 20 wide.
class PaginatorOnXServerTest : public ViewBarsOnXServerTest {
 protected:
  void SetUp() override {
    ViewBarsOnXServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    pageStyle = MakeStyle("Page", {150, 100}).Get();
    Reference<Vantor::Object> prev(*MakeStyle("prev", {20, 20}));
    Reference<Vantor::Object> next(*MakeStyle("next", {20, 20}));
    xStyle->OnStoreObject(Address::Of<Style>(Key32("prev")), prev);
    xStyle->OnStoreObject(Address::Of<Style>(Key32("next")), next);
    Reference<Object> content(new (Vantor::Heap{}) Object());
    content->SetFlow(kFlowX);
    for (int i = 0; i < 3; ++i) {
      Reference<Object> page(new (Vantor::Heap{}) Object());
      page->SetStyle(*pageStyle);
      page->SetParent(*content);
    }
    ShowPort(false, *content);
    port->SetViewBarCtrs(ViewPort::kCreatePaginator, nullptr, false, false);
    ASSERT_TRUE(RunUntil([&] { return bar() && View().GetMaxRange().width == 450; }));
  }
  void TearDown() override {
    ViewBarsOnXServerTest::TearDown();
    pageStyle = nullptr;
  }

  ViewPort::Private::Paginator* bar() { return dynamic_cast<ViewPort::Private::Paginator*>(&port->GetBar(false)); }
  bool Shows(bool previous, bool next) {
    return RunUntil(
        [&] { return HasEntered(bar()->GetPrevious()) == previous && HasEntered(bar()->GetNext()) == next; });
  }

  Reference<Style, false> pageStyle;
};

TEST_F(PaginatorOnXServerTest, TheArrowsAppearAndHideAsTheViewMoves) {
  EXPECT_TRUE(Shows(false, true));
  EXPECT_EQ(bar()->GetNext().GetPosition().x, 280) << "at the far end";
  port->GetView().SetOffset({50, 0});
  EXPECT_TRUE(Shows(true, true));
  port->GetView().SetOffset({150, 0});
  EXPECT_TRUE(Shows(true, false));
  port->GetView().SetOffset({0, 0});
  EXPECT_TRUE(Shows(false, true));
}

TEST_F(PaginatorOnXServerTest, ClickingNextScrollsOnePage) {
  ASSERT_TRUE(Shows(false, true));
  ASSERT_TRUE(ClickOn(bar()->GetNext(), 290, 190));
  EXPECT_TRUE(RunUntil([&] { return View().GetOffset().x == 150; })) << View().GetOffset().x;
  EXPECT_TRUE(Shows(true, false));
}

}  // namespace
}  // namespace Vantor::GLX
