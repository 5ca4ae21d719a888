#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/FocusCycle.h"
#include "framework/gui/library/FocusHighlight.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/AnimationProbe.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/WindowProcessor.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/tests/WindowFixture.h"

#include <cstdlib>
#include <string>

// Keyboard focus cycling in a window of the X11 layer on a virtual X server
// of the test's own: xdotool types Tab and Shift+Tab and clicks, the main
// timer runs the frames.

namespace Vantor::GLX {
namespace {

/// A focus stop that takes the focus when it is clicked.
class Stop final : public Object {
 public:
  explicit Stop(const char* stopName) : name(stopName) {}
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
  bool OnMessage(Object& source, Msg& msg) override {
    if (msg.GetID() != MsgID::kMouseDown) return Object::OnMessage(source, msg);
    Core::desktop->SetFocus(*this);
    return true;
  }
  std::string name;
};

/// Window at (50, 60), 300 x 200; its content cycles the focus among a
/// (0, 0, 90, 90), b (100, 0, 90, 90) and the group (200, 0, 90, 90) around
/// a text field; a factory on the content records each highlight.
class FocusOnXServerTest : public System::Linux::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    mFiles = &File::AquireLibrary(Vantor::AquireLibrary());
    mPool = File::ResourcePool::Create("Focus tests", *File::FileSystem::Create(true));
    Core::Desktop::Aquire(*mPool, mRenderer);
    mLibrary = &AquireLibrary(*mPool, System::Renderer::Configuration());
    Core::Window::Processor::self = Core::Window::Processor();
    mPlatform = &MakeWindow(System::kWindowStyleTitled, {50, 60, 300, 200}, false);
    mWindow = new (Vantor::Heap{}) Window(*mPlatform, Vantor::Detail::gNullObject);
    mPlatform->SetDisplayMode(System::kWindowNormal);
    ASSERT_TRUE(RunUntil([&] { return GetView(*mPlatform).IsMapped() && mWindow->GetRect().width == 300; }));
    mContent = new (Vantor::Heap{}) Stop("content");
    a = AddStop("a", {0, 0, 90, 90});
    b = AddStop("b", {100, 0, 90, 90});
    group = AddStop("group", {200, 0, 90, 90});
    field = new (Vantor::Heap{}) TextEdit(false);
    field->SetParent(*group);
    Detail::EnableFocusCycle(*mContent);
    EnableFocusHighlight(*mContent);
    SetFocusHighlight(*mContent, [this](Object& object) -> Animation& {
      played += static_cast<Stop&>(object).name + " ";
      return *new (Vantor::Heap{}) Testing::ProbeAnimation(mEvents, 1);
    });
    mWindow->SetContent(*mContent);
    // The stops keep the places given here: no layout runs on them.
    mContent->SetRect({0, 0, 300, 200});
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

  Stop* AddStop(const char* name, const Rect& rect) {
    auto* stop = new (Vantor::Heap{}) Stop(name);
    stop->SetRect(rect);
    stop->SetParent(*mContent);
    SetFlag(*stop, kWantsFocus, true);
    return stop;
  }

  /// Types keys and waits until the focus is in expected.
  bool Type(const char* keys, Core::Object& expected) {
    EXPECT_TRUE(XDoTool({"key", keys}));
    return RunUntil([&] { return IsIn(expected); });
  }
  static bool IsIn(const Core::Object& expected) {
    const Core::Object* null = Vantor::Detail::NullInstance<Core::Object>::instance;
    for (const Core::Object* at = &Core::desktop->GetFocus(); at != null; at = &at->GetParent())
      if (at == &expected) return true;
    return false;
  }

  Reference<Vantor::Object, false> mFiles;
  Reference<File::ResourcePool> mPool;
  /// Outlives the desktop.
  Testing::RecordingRenderer mRenderer;
  Reference<Library, false> mLibrary;
  System::Window* mPlatform = nullptr;
  Reference<Window, false> mWindow;
  Reference<Stop, false> mContent;
  Stop* a = nullptr;
  Stop* b = nullptr;
  Stop* group = nullptr;
  TextEdit* field = nullptr;
  Testing::Events mEvents;
  std::string played;
};

TEST_F(FocusOnXServerTest, TabThreeTimesWrapsToTheFirstWithOneHighlightEach) {
  Core::desktop->SetFocus(*a);
  ASSERT_TRUE(Type("Tab", *b));
  ASSERT_TRUE(Type("Tab", *group));
  ASSERT_TRUE(Type("Tab", *a));
  EXPECT_EQ(played, "b group a ");
}

TEST_F(FocusOnXServerTest, ShiftTabFromTheFirstGoesToTheLast) {
  Core::desktop->SetFocus(*a);
  ASSERT_TRUE(Type("shift+Tab", *group));
  EXPECT_EQ(played, "group ");
}

TEST_F(FocusOnXServerTest, TabFromTheTextFieldInsideTheGroupGoesToTheFirst) {
  Core::desktop->SetFocus(field->GetContent());
  ASSERT_TRUE(Type("Tab", *a));
}

TEST_F(FocusOnXServerTest, AClickFocusesWithoutAHighlight) {
  const std::string id = std::to_string(GetXWindow(*mPlatform));
  ASSERT_TRUE(XDoTool({"mousemove", "--window", id, "145", "45"}));
  ASSERT_TRUE(RunUntil([&] { return &Core::desktop->GetMouseOver() == b; }));
  ASSERT_TRUE(XDoTool({"click", "1"}));
  ASSERT_TRUE(RunUntil([&] { return IsIn(*b); }));
  EXPECT_EQ(played, "");
  ASSERT_TRUE(Type("Tab", *group));
  EXPECT_EQ(played, "group ");
}

}  // namespace
}  // namespace Vantor::GLX
