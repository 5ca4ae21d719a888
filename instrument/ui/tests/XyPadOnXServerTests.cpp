// Before the X11 headers of the window fixture: Xlib's Status macro would
// meet the network fixture's Status calls.
#include "instrument/ui/tests/XyPadTesting.h"

#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "instrument/ui/XyPadImpl.h"

#include <cmath>
#include <string>

// A pad of 300 × 150 at the window's top left, played by xdotool. The
// window's content is the pad's owner, which writes down what it hears.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;

class XyPadOnXServerTest : public GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    nodal = &Nodal::AquireLibrary(*mPool);
    network = &Nodal::Testing::Make<Nodal::Network>(*mPool);
    component = &AddXyModule(*network, modules);
    owner = new (Vantor::Heap{}) PadOwner();
    Show(*owner);
    pad = XyPad::Create().Get();
    pad->SetParent(*owner);
    pad->SetRect({0, 0, 300, 150});
  }
  void TearDown() override {
    GLX::Core::Window::EnableIncrementalMouse(true);
    GLX::CloseContextMenu();
    // The window keeps its content past this: the pad goes first, with the
    // component it holds, while the network library lives.
    if (owner.Get()) owner->Clear();
    pad = nullptr;
    owner = nullptr;
    modules.Clear();
    network = nullptr;
    nodal = nullptr;
    GuiWindowTest::TearDown();
  }

  bool MoveTo(int x, int y) {
    if (!XDoTool(
            {"mousemove", "--window", std::to_string(GetXWindow(*mPlatform)), std::to_string(x), std::to_string(y)}))
      return false;
    return RunUntil([&] { return &GLX::Core::desktop->GetMouseOver() == pad.Get(); });
  }
  /// Clicks button at (x, y) of the pad, with Shift held when fine.
  bool ClickAt(int x, int y, bool fine = false, const char* button = "1") {
    if (!MoveTo(x, y)) return false;
    if (fine && !XDoTool({"keydown", "shift"})) return false;
    const bool clicked = XDoTool({"click", button});
    if (fine) XDoTool({"keyup", "shift"});
    return clicked;
  }
  bool Near(float a, float b) const { return std::fabs(a - b) < 1e-5f; }
  bool SettlesAt(GLX::Point p) {
    return RunUntil([&] { return Near(pad->GetPosition().x, p.x) && Near(pad->GetPosition().y, p.y); });
  }
  /// Presses at (x, y), moves by (dx, dy) with Shift held when fine, waits
  /// for done and releases: the step that failed, or nothing.
  std::string Drag(int x, int y, int dx, int dy, bool fine, const std::function<bool()>& done) {
    GLX::Core::Window::EnableIncrementalMouse(false);
    if (!MoveTo(x, y)) return "hover";
    if (fine && !XDoTool({"keydown", "shift"})) return "shift";
    if (!XDoTool({"mousedown", "1"})) return "press";
    const bool moved = XDoTool({"mousemove_relative", "--", std::to_string(dx), std::to_string(dy)}) && RunUntil(done);
    if (fine) XDoTool({"keyup", "shift"});
    if (!XDoTool({"mouseup", "1"})) return "release";
    return moved ? "" : "move";
  }
  std::string Heard() const {
    std::string all;
    for (const std::string& stage : owner->heard) all += stage + " ";
    return all;
  }
  float Value(unsigned int index) const { return component->GetAllocation().GetValue(index).GetFloat(); }

  Reference<Nodal::Library, false> nodal;
  Reference<Nodal::Network, false> network;
  Vantor::Array<Reference<Nodal::Module>> modules;
  Nodal::Param::Component* component = nullptr;
  Reference<PadOwner, false> owner;
  Reference<XyPad, false> pad;
};

TEST_F(XyPadOnXServerTest, WithoutMorphAClickSnapsToTheCellsCentreAndAOneCellAxisToTheMiddle) {
  pad->SetGrid({3, 1});
  pad->EnableMorph(false);
  pad->SetPosition({0, 0});
  ASSERT_TRUE(ClickAt(150, 40));
  // One row used to divide by rows − 1 = 0 and set y to NaN.
  EXPECT_TRUE(SettlesAt({0.5f, 0.5f})) << pad->GetPosition().x << "," << pad->GetPosition().y;
  ASSERT_TRUE(RunUntil([&] { return owner->heard.size() == 4; })) << Heard();
  // The press used to refuse the capture, and so never heard its release:
  // the value transaction stayed open.
  EXPECT_EQ(owner->heard, (std::vector<std::string>{"begin", "perform", "perform", "end"}))
      << "unbound, the owner hears the gesture";
  ASSERT_TRUE(ClickAt(290, 140));
  EXPECT_TRUE(SettlesAt({1, 0.5f}));
}

TEST_F(XyPadOnXServerTest, WithShiftAClickInTheFirstCellsCentreGivesZero) {
  pad->SetGrid({3, 3});
  pad->EnableMorph(false);
  ASSERT_TRUE(ClickAt(50, 25, true));
  EXPECT_TRUE(RunUntil([&] { return owner->heard.size() == 4; })) << Heard();
  EXPECT_TRUE(SettlesAt({0, 0})) << pad->GetPosition().x << "," << pad->GetPosition().y;
}

TEST_F(XyPadOnXServerTest, AShiftDragMovesThirtyTimesSlower) {
  pad->SetPosition({0.25f, 0.5f});
  const float slow = 0.25f + 150.0f / 300.0f / XyPadImpl::kFineFactor;
  ASSERT_EQ(Drag(100, 75, 150, 0, true, [&] { return Near(pad->GetPosition().x, slow); }), "") << pad->GetPosition().x;
  EXPECT_TRUE(RunUntil([&] { return !owner->heard.empty() && owner->heard.back() == "end"; })) << Heard();
  RunUntil([] { return false; }, 200);
  EXPECT_TRUE(Near(pad->GetPosition().x, slow)) << "half the width would have moved 0.5";
}

TEST_F(XyPadOnXServerTest, ABoundDragIsOneUndoStepSetXy) {
  pad->Connect(*component, kX, 2);
  ASSERT_TRUE(SettlesAt({0, 0})) << "the poll shows the parameters";
  ASSERT_EQ(Drag(10, 10, 150, 75, false, [&] { return Near(Value(kX), 0.5f) && Near(Value(kY), 0.5f); }), "")
      << Value(kX) << "," << Value(kY);
  ASSERT_TRUE(RunUntil([&] { return network->GetNumItem() == 1; }));
  const Vantor::WString step = Nodal::Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent()));
  EXPECT_EQ(std::wstring(step.GetData(), step.GetSize()), L"Set XY");
  EXPECT_TRUE(SettlesAt({0.5f, 0.5f}));
  EXPECT_TRUE(owner->heard.empty());
  network->Undo();
  EXPECT_TRUE(SettlesAt({0, 0})) << "one undo takes both back";
}

TEST_F(XyPadOnXServerTest, ARightClickSendsTheCellOnly) {
  pad->SetGrid({3, 2});
  pad->SetPosition({0.25f, 0.25f});
  ASSERT_TRUE(ClickAt(250, 100, false, "3"));
  ASSERT_TRUE(RunUntil([&] { return !owner->heard.empty(); }));
  EXPECT_EQ(owner->heard, (std::vector<std::string>{"menu 2,1"}));
  EXPECT_NE(owner->menu, nullptr);
  EXPECT_EQ(owner->menu, GLX::ContextMenu::st_self) << "the shared context menu";
  RunUntil([] { return false; }, 200);
  EXPECT_EQ(pad->GetPosition(), (GLX::Point{0.25f, 0.25f}));
}

}  // namespace
}  // namespace Plexa::Testing
