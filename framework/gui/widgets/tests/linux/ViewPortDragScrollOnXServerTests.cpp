#include "framework/core/Dynamic.h"
#include "framework/gui/library/AutoScroll.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <string>

// A view port's auto-scroll during a drag and drop in a window of the X11
// layer: xdotool presses an object that starts a drag, either beside the
// view port or inside it, and lets it go; the view port's bag is looked at
// while the drag runs and after it ends.

namespace Vantor::GLX {
namespace {

using AutoScroll = ViewPort::Private::AutoScroll;

/// Lays out nothing, so its children keep the places the test gives them.
class Holder final : public Object {
 public:
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
};

/// Starts dragging itself when pressed.
class DragSource final : public Object {
 public:
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
  Core::Return OnMouseClick(unsigned char) override {
    StartDrag(System::kMouseCursorDrag, System::kMouseCursorDeny);
    return Core::kMouseCaptureDrag;
  }
};

class ViewPortDragScrollOnXServerTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto* root = new (Vantor::Heap{}) Holder();
    Show(*root);
    mPort = new (Vantor::Heap{}) ViewPort(false, false, false);
    mPort->SetParent(*root);
    mPort->Core::Object::SetRect({0, 0, 300, 150});
    Reference<Object> content(new (Vantor::Heap{}) Holder());
    mPort->SetContent(*content);
    mInside = new (Vantor::Heap{}) DragSource();  // held by the content
    mInside->SetParent(*content);
    mInside->Core::Object::SetRect({10, 10, 100, 20});
    mOutside = new (Vantor::Heap{}) DragSource();  // held by the root
    mOutside->SetParent(*root);
    mOutside->Core::Object::SetRect({0, 160, 300, 40});
    mPort->EnableDragDropAutoScroll(true);
  }
  void TearDown() override {
    if (mPort.Get()) Core::desktop->GetDragSource().CancelDrag();
    mPort = nullptr;
    GuiWindowTest::TearDown();
  }

  /// The auto-scroll in port's bag; null when none runs.
  static AutoScroll* Scroll(ViewPort& port) { return Data::Detail::Setter<AutoScroll>::Get(port, Key32()); }

  static bool Dragging() {
    return &Core::desktop->GetDragSource() != Vantor::Detail::NullInstance<Core::Object>::instance;
  }

  /// Presses the pointer on source at (x, y) of the window, which starts its drag.
  bool PressOn(const Core::Object& source, int x, int y) {
    const std::string id = std::to_string(GetXWindow(*mPlatform));
    // Two moves: the pointer may rest where the first one puts it.
    EXPECT_TRUE(XDoTool({"mousemove", "--window", id, std::to_string(x + 1), std::to_string(y + 1)}));
    EXPECT_TRUE(XDoTool({"mousemove", "--window", id, std::to_string(x), std::to_string(y)}));
    if (!RunUntil([&] { return &Core::desktop->GetMouseOver() == &source; })) return false;
    EXPECT_TRUE(XDoTool({"mousedown", "1"}));
    return RunUntil([&] { return &Core::desktop->GetDragSource() == &source; });
  }

  bool Release() {
    EXPECT_TRUE(XDoTool({"mouseup", "1"}));
    return RunUntil([] { return !Dragging(); });
  }

  // Made once the library runs, let go before it ends.
  Reference<ViewPort, false> mPort;
  DragSource* mInside = nullptr;
  DragSource* mOutside = nullptr;
};

TEST_F(ViewPortDragScrollOnXServerTest, ADragBesideThePortScrollsHalfARangeAStepOnlyOverItUntilTheDrop) {
  ASSERT_TRUE(PressOn(*mOutside, 150, 180));
  AutoScroll* scroll = Scroll(*mPort);
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(&scroll->viewPort, mPort.Get());
  EXPECT_EQ(scroll->step, 0.5f);
  EXPECT_FALSE(scroll->always);
  ASSERT_TRUE(Release());
  EXPECT_EQ(Scroll(*mPort), nullptr);
}

// A source inside the view port makes it scroll wherever the pointer goes.
TEST_F(ViewPortDragScrollOnXServerTest, ADragFromInsideThePortScrollsAlwaysUntilCancelled) {
  ASSERT_TRUE(PressOn(*mInside, 50, 20));
  AutoScroll* scroll = Scroll(*mPort);
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->step, 0.5f);
  EXPECT_TRUE(scroll->always);
  mInside->CancelDrag();
  EXPECT_FALSE(Dragging());
  EXPECT_EQ(Scroll(*mPort), nullptr);
  ASSERT_TRUE(Release());
}

TEST_F(ViewPortDragScrollOnXServerTest, DisabledTheDragStartsNone) {
  mPort->EnableDragDropAutoScroll(false);
  ASSERT_TRUE(PressOn(*mOutside, 150, 180));
  EXPECT_EQ(Scroll(*mPort), nullptr);
  ASSERT_TRUE(Release());
}

TEST_F(ViewPortDragScrollOnXServerTest, EnabledTwiceTheDragStartsOneThatTheDropStops) {
  mPort->EnableDragDropAutoScroll(true);
  ASSERT_TRUE(PressOn(*mOutside, 150, 180));
  EXPECT_NE(Scroll(*mPort), nullptr);
  ASSERT_TRUE(Release());
  EXPECT_EQ(Scroll(*mPort), nullptr);
}

TEST_F(ViewPortDragScrollOnXServerTest, APortWithoutAWindowStartsNone) {
  Reference<ViewPort> detached(new (Vantor::Heap{}) ViewPort(false, false, false));
  detached->EnableDragDropAutoScroll(true);
  ASSERT_TRUE(PressOn(*mOutside, 150, 180));
  EXPECT_NE(Scroll(*mPort), nullptr);
  EXPECT_EQ(Scroll(*detached), nullptr);
  ASSERT_TRUE(Release());
}

}  // namespace
}  // namespace Vantor::GLX
