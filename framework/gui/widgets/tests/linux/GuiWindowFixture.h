#pragma once

#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/WindowProcessor.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/tests/WindowFixture.h"

#include <cstdlib>
#include <string>

namespace Vantor::GLX::Testing {

/// The GUI library over a recording renderer and a toolkit window at
/// (50, 60), 300 x 200, on a virtual X server of the test's own, with the
/// keyboard; xdotool plays the user. Skips without xdotool.
class GuiWindowTest : public System::Linux::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    mFiles = &File::AquireLibrary(Vantor::AquireLibrary());
    mPool = File::ResourcePool::Create("Window tests", *File::FileSystem::Create(true));
    Core::Desktop::Aquire(*mPool, mRenderer);
    mLibrary = &AquireLibrary(*mPool, System::Renderer::Configuration());
    Core::Window::Processor::self = Core::Window::Processor();
    mPlatform = &MakeWindow(GetWindowStyle(), {50, 60, 300, 200}, false);
    mWindow = new (Vantor::Heap{}) Window(*mPlatform, Vantor::Detail::gNullObject);
    mPlatform->SetDisplayMode(System::kWindowNormal);
    ASSERT_TRUE(RunUntil([&] { return GetView(*mPlatform).IsMapped() && mWindow->GetRect().width == 300; }));
    XSetInputFocus(mPeer, GetXWindow(*mPlatform), RevertToPointerRoot, CurrentTime);
    SyncServer();
  }

  void TearDown() override {
    if (mLibrary.Get()) {
      Core::desktop->ResetFocus();
      mWindow = nullptr;
      mContent = nullptr;
      mWindows.clear();
      library->GetMouseEnterList().Clear();
      mLibrary = nullptr;
      mPool = nullptr;
      mFiles = nullptr;
    }
    WindowTest::TearDown();
  }

  /// The platform window's style bits.
  virtual unsigned int GetWindowStyle() const { return System::kWindowStyleTitled; }

  /// Shows content over the whole window. Its children keep the places the
  /// test gives them: objects without a layout are never placed. The content
  /// itself fills the container, and claims to measure the window's size.
  void Show(Object& content) {
    mContent = &content;
    content.GetLayoutData().measured_size = {300, 200};
    mWindow->SetContent(content);
    // The window fits a content whose own measure pass sizes it otherwise.
    mWindow->SetRect({50, 60, 300, 200});
    content.SetRect({0, 0, 300, 200});
  }

  /// Moves the pointer onto object at (x, y) of the window and clicks.
  bool ClickOn(const Core::Object& object, int x, int y) {
    const std::string id = std::to_string(GetXWindow(*mPlatform));
    EXPECT_TRUE(XDoTool({"mousemove", "--window", id, std::to_string(x), std::to_string(y)}));
    if (!RunUntil([&] { return &Core::desktop->GetMouseOver() == &object; })) return false;
    return XDoTool({"click", "1"});
  }

  /// Types keys (xdotool's names, "shift+Tab") and waits until done.
  bool Key(const char* keys, const std::function<bool()>& done) {
    EXPECT_TRUE(XDoTool({"key", keys}));
    return RunUntil(done);
  }

  Reference<Vantor::Object, false> mFiles;
  Reference<File::ResourcePool> mPool;
  /// Outlives the desktop.
  RecordingRenderer mRenderer;
  Reference<Library, false> mLibrary;
  System::Window* mPlatform = nullptr;
  Reference<Window, false> mWindow;
  Reference<Object, false> mContent;
};

}  // namespace Vantor::GLX::Testing
