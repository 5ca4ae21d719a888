#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/tests/MessageBoxCounter.h"
#include "framework/gui/widgets/WindowHelpers.h"
#include "framework/system/tests/WindowFixture.h"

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

class HotKeyTest : public System::Linux::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    mFiles = &File::AquireLibrary(Vantor::AquireLibrary());
    mPool = File::ResourcePool::Create("Hot key tests", *File::FileSystem::Create(true)).Get();
    mLibrary = &AquireLibrary(*mPool, System::Renderer::Configuration());
    mPlatform = &MakeWindow(System::kWindowStyleTitled, {50, 60, 300, 200}, false);
    mWindow = new (Heap{}) Window(*mPlatform, Vantor::Detail::gNullObject);
    mPlatform->SetDisplayMode(System::kWindowNormal);
    ASSERT_TRUE(RunUntil([&] { return GetView(*mPlatform).IsMapped(); }));
    mView = new (Heap{}) FocusedView();
    mWindow->SetContent(*mView);
    mView->Focus();
    XSetInputFocus(mPeer, GetXWindow(*mPlatform), RevertToPointerRoot, CurrentTime);
    XSync(mPeer, False);
  }
  void TearDown() override {
    mView = nullptr;
    mWindow = nullptr;
    mWindows.clear();
    mLibrary = nullptr;
    mPool = nullptr;
    mFiles = nullptr;
    WindowTest::TearDown();
  }

  Reference<Vantor::Object, false> mFiles;
  Reference<File::ResourcePool, false> mPool;
  Testing::MessageBoxCounter mBoxes;
  Reference<Library, false> mLibrary;
  System::Window* mPlatform = nullptr;
  Reference<Window, false> mWindow;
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
