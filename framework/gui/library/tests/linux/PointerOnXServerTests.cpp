#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/StandInWindow.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/WindowProcessor.h"
#include "framework/system/tests/WindowFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

// Styled objects in a window of the X11 layer on a virtual X server of the
// test's own: xdotool moves and presses the pointer, the main timer runs the
// frames, and the default input handling turns what the window hears into
// states and messages.

namespace Vantor::GLX {
namespace {

using Lines = std::vector<std::string>;

/// Keeps the rectangle it is given, logs the mouse-down, drag and up
/// messages offered to it and takes those it is told to.
class ProbeObject final : public Object {
 public:
  ProbeObject(std::string objectName, Lines& sink) : name(std::move(objectName)), log(sink) {}

  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}

  bool OnMessage(Object&, Msg& msg) override {
    const Key32 id = msg.GetID();
    if (id == MsgID::kMouseDown) log.push_back(name + " down");
    if (id == MsgID::kMouseUp) log.push_back(name + " up");
    if (const Point* delta = IsDrag(msg))
      log.push_back(name + " drag " + std::to_string(static_cast<int>(delta->x)) + " " +
                    std::to_string(static_cast<int>(delta->y)));
    return takesPress && (id == MsgID::kMouseDown || id == MsgID::kMouseDrag || id == MsgID::kMouseUp);
  }

  std::string name;
  Lines& log;
  bool takesPress = false;
};

/// Notes the frame count each time it hears the pointer move.
class PlainWindow final : public Core::Window {
 public:
  PlainWindow(System::Window& platform, const unsigned int& frames)
      : Core::Window(platform, Vantor::Detail::gNullObject), mFrames(frames) {}
  void OnRefresh() override {}
  void OnClose() override {}
  void OnMouseMove(int x, int y) override {
    framesAtMove = mFrames;
    Core::Window::OnMouseMove(x, y);
  }

  unsigned int framesAtMove = 0;

 private:
  const unsigned int& mFrames;
};

/// Window W at (50, 60), 300 x 200 on the screen, content R; a (0, 0, 150,
/// 150) in R, b (10, 10, 100, 100) in a, the leaf (10, 10, 40, 40) in b: the
/// leaf covers (20, 20) to (60, 60) of the window, three levels below R.
class StyledPointerTest : public System::Linux::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    mFiles = &File::AquireLibrary(Vantor::AquireLibrary());
    mPool = File::ResourcePool::Create("Pointer tests", *File::FileSystem::Create(true));
    Core::Desktop::Aquire(*mPool, mRenderer);
    mLibrary = &AquireLibrary(*mPool, System::Renderer::Configuration());
    Core::Window::Processor::self = Core::Window::Processor();
    mPlatform = &MakeWindow(System::kWindowStyleTitled, {50, 60, 300, 200}, false);
    mWindow = new (Vantor::Heap{}) PlainWindow(*mPlatform, mFrameCount);
    mPlatform->SetDisplayMode(System::kWindowNormal);
    ASSERT_TRUE(RunUntil([&] { return GetView(*mPlatform).IsMapped() && mWindow->GetRect().width == 300; }));
    mRoot = new (Vantor::Heap{}) ProbeObject("R", mLog);
    mWindow->SetContent(*mRoot);
    ProbeObject* parent = mRoot.Get();
    const Rect rects[] = {{0, 0, 150, 150}, {10, 10, 100, 100}, {10, 10, 40, 40}};
    for (unsigned int level = 0; level < 3; ++level) {
      auto* child = new (Vantor::Heap{}) ProbeObject(level == 0 ? "a" : level == 1 ? "b" : "leaf", mLog);
      child->SetRect(rects[level]);
      child->SetParent(*parent);
      mChain.insert(mChain.begin(), child);
      parent = child;
    }
    mChain.push_back(mRoot.Get());
    Core::desktop->ConnectOnClock(mFrames);
    Core::desktop->ConnectOnMouseOver(mMouseOver);
  }

  void TearDown() override {
    if (mLibrary.Get()) {
      mWindow = nullptr;
      mRoot = nullptr;
      mWindows.clear();
      library->GetMouseEnterList().Clear();
      mLibrary = nullptr;
      mPool = nullptr;
      mFiles = nullptr;
    }
    WindowTest::TearDown();
  }

  ProbeObject& Leaf() const { return *mChain.front(); }

  /// The names of leaf, b, a and R that carry "hover".
  std::string Hovered() const {
    std::string names;
    for (const ProbeObject* object : mChain)
      if (object->CheckState(kHover)) names += (names.empty() ? "" : " ") + object->name;
    return names;
  }

  /// Moves the pointer to (x, y) of the window and waits until the window
  /// has heard it; the frame count when it did.
  unsigned int PointAt(int x, int y) {
    const std::string id = std::to_string(GetXWindow(*mPlatform));
    EXPECT_TRUE(XDoTool({"mousemove", "--window", id, std::to_string(x), std::to_string(y)}));
    const Point expected{static_cast<float>(x), static_cast<float>(y)};
    EXPECT_TRUE(RunUntil([&] { return mWindow->GetMousePosition() == expected; }));
    return mWindow->framesAtMove;
  }

  /// The mouse-over change that names object, waited for; the frame it came in.
  unsigned int FrameOfMouseOver(const Core::Object& object) {
    EXPECT_TRUE(RunUntil([&] { return mOverObject == &object; }));
    return mOverFrame;
  }

  Reference<Vantor::Object, false> mFiles;
  Reference<File::ResourcePool> mPool;
  /// Outlives the desktop.
  Testing::RecordingRenderer mRenderer;
  Reference<Library, false> mLibrary;
  System::Window* mPlatform = nullptr;
  Reference<PlainWindow> mWindow;
  Reference<ProbeObject> mRoot;
  /// The leaf first, R last.
  std::vector<ProbeObject*> mChain;
  Lines mLog;
  unsigned int mFrameCount = 0;
  const Core::Object* mOverObject = nullptr;
  unsigned int mOverFrame = 0;
  Signal<float> mScratchClock;
  SignalListener<float> mFrames{mScratchClock, [this](float) { ++mFrameCount; }};
  Signal<Core::Object&> mScratchOver;
  SignalListener<Core::Object&> mMouseOver{mScratchOver, [this](Core::Object& object) {
                                             mOverObject = &object;
                                             mOverFrame = mFrameCount;
                                           }};
};

struct LeaveCase {
  const char* name;
  /// Where the pointer goes off the leaf: into the window over no child, or
  /// out of the window.
  bool outside;
};

class HoverTest : public StyledPointerTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(HoverTest, TheLeafAndEveryAncestorHoverFromTheNextFrameUntilThePointerGoes) {
  const unsigned int moved = PointAt(30, 30);
  // The frame clock tells before the frame's mouse update, so the update of
  // the first frame after the movement sees the count one higher.
  EXPECT_EQ(FrameOfMouseOver(Leaf()), moved + 1) << "the frame after the movement";
  EXPECT_EQ(Hovered(), "leaf b a R");
  EXPECT_EQ(library->GetMouseEnterList().GetSize(), 4u);
  if (GetParam().outside) {
    ASSERT_TRUE(XDoTool({"mousemove", "5", "5"}));
    ASSERT_TRUE(RunUntil([&] { return mWindow->GetMousePosition() == (Point{-1, -1}); }));
  } else {
    PointAt(250, 180);
    FrameOfMouseOver(*Vantor::Detail::NullInstance<Core::Object>::instance);
  }
  EXPECT_EQ(&Core::desktop->GetMouseOver(), Vantor::Detail::NullInstance<Core::Object>::instance);
  EXPECT_EQ(Hovered(), "");
  EXPECT_EQ(library->GetMouseEnterList().GetSize(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Pointer, HoverTest,
                         ::testing::Values(LeaveCase{"OffTheLeafOverNoChild", false},
                                           LeaveCase{"OutOfTheWindow", true}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

TEST_F(StyledPointerTest, APressTakenByAnAncestorSendsItTheDragsAndTheReleaseAlone) {
  ProbeObject& a = *mChain[2];
  a.takesPress = true;
  PointAt(30, 30);
  FrameOfMouseOver(Leaf());
  ASSERT_TRUE(XDoTool({"mousedown", "1"}));
  ASSERT_TRUE(RunUntil([&] { return mLog.size() >= 4 && mLog.back() == "a drag 0 0"; }))
      << "the first frame after the press drags by nothing";
  // Off the leaf and b while the press holds the mouse.
  ASSERT_TRUE(XDoTool({"mousemove_relative", "--", "100", "0"}));
  ASSERT_TRUE(RunUntil([&] { return mLog.back() == "a drag 100 0"; }));
  EXPECT_EQ(&Core::desktop->GetMouseOver(), &Leaf()) << "the pressed object stays under the mouse";
  EXPECT_EQ(Hovered(), "leaf b a R");
  ASSERT_TRUE(XDoTool({"mouseup", "1"}));
  ASSERT_TRUE(RunUntil([&] { return mLog.back() == "a up"; }));
  EXPECT_EQ(mLog, (Lines{"leaf down", "b down", "a down", "a drag 0 0", "a drag 100 0", "a up"}));
  EXPECT_EQ(&Core::desktop->GetFocus(), &Leaf()) << "the press focused the object under the pointer";
  EXPECT_TRUE(Leaf().CheckState(kFocused));
}

}  // namespace
}  // namespace Vantor::GLX
