#include "framework/gui/library/tests/MessageBoxCounter.h"
#include "framework/gui/widgets/WindowHelpers.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <vector>

// Hot keys on a virtual X server of the test's own, with the platform window
// of the X11 layer; xdotool plays the user at the keyboard.

namespace Vantor::GLX {
namespace {

constexpr Key32 kSave{"save"};

/// The focused view: it writes down whether each press was taken.
class FocusedView final : public GLX::Object {
 public:
  bool OnKeyPress(System::KeyCode code, bool repeat) override {
    const bool taken = GLX::Object::OnKeyPress(code, repeat);
    answers.push_back(taken);
    return taken;
  }

  std::vector<bool> answers;
};

class HotKeyTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mView = new (Heap{}) FocusedView();
    Show(*mView);
    mView->Focus();
  }

  void TearDown() override {
    mView = nullptr;
    GuiWindowTest::TearDown();
  }

  Testing::MessageBoxCounter mBoxes;
  Reference<FocusedView, false> mView;
};

TEST_F(HotKeyTest, FiresWithAndWithoutShiftAndLeavesThePressUntaken) {
  unsigned int fired = 0;
  SetHotKey(*mWindow, kSave, System::kKeyS, [&fired] { ++fired; }, false, false);
  ASSERT_TRUE(XDoTool({"key", "s"}));
  ASSERT_TRUE(RunUntil([&] { return fired == 1; }));
  ASSERT_TRUE(XDoTool({"key", "shift+s"}));
  ASSERT_TRUE(RunUntil([&] { return fired == 2; })) << "held modifiers do not matter";
  ASSERT_TRUE(XDoTool({"key", "a"}));
  ASSERT_TRUE(RunUntil([&] { return mView->answers.size() >= 3 && !mView->answers.back(); }));
  EXPECT_EQ(fired, 2u) << "another key";
  for (bool taken : mView->answers) EXPECT_FALSE(taken) << "a hot key does not take the press";
}

}  // namespace
}  // namespace Vantor::GLX
