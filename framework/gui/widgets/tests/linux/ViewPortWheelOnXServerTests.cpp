#include "framework/core/Dynamic.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <string>

// The wheel on a view port in a window of the X11 layer on a virtual X
// server of the test's own: xdotool turns the wheel over it, with and without
// Control, and the frames run until the view moved.

namespace Vantor::GLX {
namespace {

class ViewPortWheelOnXServerTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mLarge = new (Vantor::Heap{}) Style(1.0f, Key32("Large"));
    mWhole = new (Vantor::Heap{}) Style(1.0f, Key32("Whole"));
    Data::Detail::Setter<Size>::Set(*mLarge, Key32("size"), Size{2000, 2000});
    // The view port measures its own size: at least the window's.
    Data::Detail::Setter<Size>::Set(*mWhole, Key32("size"), Size{300, 200});
    mPort = new (Vantor::Heap{}) ViewPort(false, false, false);
    mPort->SetStyle(*mWhole);
    Reference<Object> content(new (Vantor::Heap{}) Object());
    content->SetStyle(*mLarge);
    content->SetFlow(kFlowY);
    mPort->SetContent(*content);
    Show(*mPort);
    ASSERT_TRUE(RunUntil([&] { return mPort->GetView().GetMaxRange() == Size{2000, 2000}; }));
    mPort->GetView().SetOffset({100, 100});
    const std::string id = std::to_string(GetXWindow(*mPlatform));
    // Two moves: the pointer may rest where the first one puts it.
    ASSERT_TRUE(XDoTool({"mousemove", "--window", id, "140", "90"}));
    ASSERT_TRUE(XDoTool({"mousemove", "--window", id, "150", "100"}));
    ASSERT_TRUE(RunUntil([&] { return &Core::desktop->GetMouseOver() != Vantor::Detail::NullInstance<Core::Object>::instance; }));
  }
  void TearDown() override {
    if (mPort.Get()) mPort->Detach();
    mPort = nullptr;
    mLarge = nullptr;
    mWhole = nullptr;
    GuiWindowTest::TearDown();
  }

  const Point& Offset() const { return mPort->GetView().GetOffset(); }

  // Made once the library runs, let go before it ends.
  Reference<Style, false> mLarge;
  Reference<Style, false> mWhole;
  Reference<ViewPort, false> mPort;
};

// Button 4 turns the wheel one unit up, a delta of (0, 1).
TEST_F(ViewPortWheelOnXServerTest, TheWheelMovesYByTwentyPixelsAUnit) {
  ASSERT_TRUE(XDoTool({"click", "4"}));
  EXPECT_TRUE(RunUntil([&] { return Offset() != Point{100, 100}; }));
  EXPECT_EQ(Offset(), (Point{100, 80}));
}

TEST_F(ViewPortWheelOnXServerTest, WithControlTheWheelMovesXByFortyPixelsAUnit) {
  ASSERT_TRUE(XDoTool({"keydown", "ctrl", "click", "4", "keyup", "ctrl"}));
  EXPECT_TRUE(RunUntil([&] { return Offset() != Point{100, 100}; }));
  EXPECT_EQ(Offset(), (Point{60, 100}));
}

}  // namespace
}  // namespace Vantor::GLX
