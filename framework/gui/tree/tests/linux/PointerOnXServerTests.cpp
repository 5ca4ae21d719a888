#include "framework/gui/tree/WindowProcessor.h"
#include "framework/gui/tree/tests/TreeFixture.h"
#include "framework/system/tests/XdndFixture.h"

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

// The input processing on a virtual X server of the test's own, with the
// platform window of the X11 layer: xdotool plays the user and the fixture
// an XDND drag source. The frames come from the main timer, as they do in
// the application.

namespace Vantor::GLX::Core::Testing {
namespace {

using Processor = Window::Processor;
using Lines = std::vector<std::string>;

/// Window W at (50, 60), 300 x 200 on the screen, root R; A covers it, A1
/// (10, 10, 40, 40) inside A.
class PointerTest : public System::Linux::XdndTest {
 protected:
  void SetUp() override {
    XdndTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    mWorld = std::make_unique<TreeWorld>();
    mPlatform = &MakeWindow(System::kWindowStyleTitled, {50, 60, 300, 200}, false);
    mWindow = new (Heap{}) TestWindow(*mPlatform, "W");
    mPlatform->SetDisplayMode(System::kWindowNormal);
    ASSERT_TRUE(RunUntil([&] { return GetView(*mPlatform).IsMapped() && mWindow->GetRect().width == 300; }));
    TestNode& root = mWorld->Hold("R");
    mWindow->SetContent(root);
    mA = &mWorld->Hold("A");
    mA->SetRect({0, 0, 300, 200});
    mA->SetParent(root);
    TestNode& inner = mWorld->Hold("A1");
    inner.SetRect({10, 10, 40, 40});
    inner.SetParent(*mA);
    desktop->ConnectOnClock(mFrames);
  }

  void TearDown() override {
    if (mWorld) {
      mWindow = nullptr;
      // The platform windows let go of their clients, the core windows.
      mWindows.clear();
      mWorld.reset();
    }
    XdndTest::TearDown();
  }

  std::string Id() const { return std::to_string(GetXWindow(*mPlatform)); }

  /// The pointer at (x, y) of the window, as the window has heard.
  void PointAt(int x, int y) {
    ASSERT_TRUE(XDoTool({"mousemove", "--window", Id(), std::to_string(x), std::to_string(y)}));
    const Point expected{static_cast<float>(x), static_cast<float>(y)};
    ASSERT_TRUE(RunUntil([&] { return mWindow->GetMousePosition() == expected; }));
  }

  /// Runs the main loop until two more frames have run.
  void RunTwoFrames() {
    const unsigned int target = mFrameCount + 2;
    ASSERT_TRUE(RunUntil([&] { return mFrameCount >= target; }));
  }

  static bool Logged(const std::string& line) { return std::find(Log().begin(), Log().end(), line) != Log().end(); }

  /// The lines A wrote that start with what.
  static Lines OfA(const std::string& what) {
    Lines found;
    for (const std::string& line : Log())
      if (line.compare(0, what.size() + 2, "A " + what) == 0) found.push_back(line);
    return found;
  }

  /// Where xdotool sees the pointer on the screen.
  static System::Point<int> ScreenPointer() {
    System::Point<int> where{-1, -1};
    if (FILE* pipe = popen("xdotool getmouselocation 2>/dev/null", "r")) {
      char buffer[256] = {};
      if (std::fgets(buffer, sizeof buffer, pipe)) std::sscanf(buffer, "x:%d y:%d", &where.x, &where.y);
      pclose(pipe);
    }
    return where;
  }

  std::unique_ptr<TreeWorld> mWorld;
  System::Window* mPlatform = nullptr;
  Reference<TestWindow> mWindow;
  TestNode* mA = nullptr;
  unsigned int mFrameCount = 0;
  Signal<float> mScratch;
  SignalListener<float> mFrames{mScratch, [this](float) { ++mFrameCount; }};
};

TEST_F(PointerTest, ADragCaptureSendsTheTotalMovementEachFrameAndOneRelease) {
  mA->click = kMouseCaptureDrag;
  PointAt(100, 100);
  ASSERT_TRUE(XDoTool({"mousedown", "1"}));
  ASSERT_TRUE(RunUntil([&] { return !OfA("drag").empty(); }));
  EXPECT_EQ(OfA("drag").front(), "A drag 0 0") << "the first frame after the press";
  ASSERT_TRUE(XDoTool({"mousemove_relative", "--", "30", "0"}));
  ASSERT_TRUE(RunUntil([&] { return OfA("drag").back() == "A drag 30 0"; }));
  ASSERT_TRUE(XDoTool({"mouseup", "1"}));
  ASSERT_TRUE(RunUntil([&] { return Logged("A release"); }));
  RunTwoFrames();
  EXPECT_EQ(OfA("drag").back(), "A drag 30 0");
  EXPECT_EQ(OfA("release").size(), 1u);
  EXPECT_EQ(OfA("click"), (Lines{"A click 0"}));
}

TEST_F(PointerTest, AClickCaptureGetsNeitherDragsNorARelease) {
  mA->click = kMouseCaptureClick;
  PointAt(100, 100);
  ASSERT_TRUE(XDoTool({"mousedown", "1"}));
  ASSERT_TRUE(RunUntil([&] { return Logged("A click 0"); }));
  ASSERT_TRUE(XDoTool({"mousemove_relative", "--", "30", "0", "mouseup", "1"}));
  ASSERT_TRUE(RunUntil([&] { return System::Linux::App::GetInstance().GetButtonMask() == 0; }));
  RunTwoFrames();
  EXPECT_EQ(mWindow->GetMousePosition(), (Point{130, 100}));
  EXPECT_TRUE(OfA("drag").empty());
  EXPECT_TRUE(OfA("release").empty());
}

struct IncrementalCase {
  const char* name;
  bool enabled;
  /// Whether the pointer hides, and where it and the window's mouse
  /// position end after the release.
  bool hidden;
  System::Point<int> screenAfter;
  Point positionAfter;
};

// The window lies at (50, 60); the press is at (250, 100) of the window and
// the pointer moves 100 to the right, past the window's right edge.
const IncrementalCase kIncrementalCases[] = {
    {"AnIncrementalCaptureHidesThePointerAndPutsItBackOnThePressPoint", true, true, {300, 160}, {250, 100}},
    // The pointer stays outside, so the window hears it leave with the release.
    {"WithIncrementalMouseDisabledAnIncrementalRequestIsADragCapture", false, false, {400, 160}, {-1, -1}},
};

class IncrementalTest : public PointerTest, public ::testing::WithParamInterface<IncrementalCase> {};

TEST_P(IncrementalTest, TheRequestCapturesAsTheSettingSays) {
  const IncrementalCase& test = GetParam();
  Window::EnableIncrementalMouse(test.enabled);
  mA->click = kMouseCaptureIncremental;
  PointAt(250, 100);
  ASSERT_TRUE(XDoTool({"mousedown", "1"}));
  ASSERT_TRUE(RunUntil([&] { return Logged("A click 0"); }));
  EXPECT_EQ(mPlatform->GetMouseCursor() == System::kMouseCursorNone, test.hidden);
  ASSERT_TRUE(XDoTool({"mousemove_relative", "--", "100", "0"}));
  ASSERT_TRUE(RunUntil([&] { return mWindow->GetMousePosition().x == 350; }))
      << "the position passes the right edge, at 300";
  ASSERT_TRUE(RunUntil([&] { return OfA("drag").back() == "A drag 100 0"; }));
  EXPECT_EQ(mPlatform->GetMouseCursor() == System::kMouseCursorNone, test.hidden) << "during the capture";
  ASSERT_TRUE(XDoTool({"mouseup", "1"}));
  ASSERT_TRUE(RunUntil([&] { return Logged("A release"); }));
  RunTwoFrames();
  EXPECT_EQ(ScreenPointer(), test.screenAfter);
  EXPECT_TRUE(RunUntil([&] { return mWindow->GetMousePosition() == test.positionAfter; }))
      << mWindow->GetMousePosition().x << ", " << mWindow->GetMousePosition().y;
  EXPECT_NE(mPlatform->GetMouseCursor(), System::kMouseCursorNone) << "the pointer shows after the release";
}

INSTANTIATE_TEST_SUITE_P(Pointer, IncrementalTest, ::testing::ValuesIn(kIncrementalCases),
                         [](const ::testing::TestParamInfo<IncrementalCase>& info) {
                           return std::string(info.param.name);
                         });

struct DropCase {
  const char* type;
  const char* data;
  Lines offers;
};

TEST_F(PointerTest, AnXdndDropReachesTheFirstAncestorThatTakesIt) {
  mA->takesDrop = true;
  const DropCase kDrops[] = {
      {"text/uri-list",
       "file:///tmp/one.wav\r\nfile:///tmp/two%20words.wav\r\n",
       {"A1 files /tmp/one.wav /tmp/two words.wav", "A files /tmp/one.wav /tmp/two words.wav"}},
      {"UTF8_STRING", "kerf", {"A1 text kerf", "A text kerf"}},
  };
  for (const DropCase& drop : kDrops) {
    mStatus = {};
    mFinished = {};
    Log().clear();
    Drop(*mPlatform, drop.type, drop.data, 20, 20);
    Lines offers;
    for (const std::string& line : Log())
      if (line.find(" files ") != std::string::npos || line.find(" text ") != std::string::npos) offers.push_back(line);
    EXPECT_EQ(offers, drop.offers) << drop.type;
    EXPECT_EQ(NameOf(desktop->GetMouseOver()), "A1") << "the drop's position came first";
  }
}

// The screens decide whether incremental capture can work.

std::vector<System::Screen> gScreens;

void ProvideScreens(void*, Array<System::Screen>& screens) {
  for (const System::Screen& screen : gScreens) screens.Append(screen);
}

TEST(IncrementalScreensTest, TwoScreensMakeAnIncrementalRequestADragCapture) {
  TreeWorld world;
  System::Linux::App& app = System::Linux::App::GetInstance();
  struct Case {
    std::vector<System::Screen> screens;
    bool enabled;
    Processor::CaptureKind kind;
  };
  const Case kCases[] = {
      {{{0, 0, 1440, 900, 1}}, true, Processor::kCaptureIncremental},
      {{{0, 0, 1440, 900, 1}, {1440, 0, 1920, 1080, 1}}, true, Processor::kCaptureDrag},
      {{{0, 0, 1440, 900, 1}}, false, Processor::kCaptureDrag},
      {{}, true, Processor::kCaptureIncremental},
  };
  for (const Case& test : kCases) {
    Window::EnableIncrementalMouse(test.enabled);
    gScreens = test.screens;
    app.SetScreenSource(ProvideScreens, nullptr);
    EXPECT_EQ(Window::CanIncrementalMouse(), test.screens.size() < 2);
    // The desktop hears of the change as the platform reports it.
    app.GetSignal(System::kNotifyDisplaysChanged).Notify();
    EXPECT_EQ(Processor::self.captureTable[kMouseCaptureIncremental], test.kind) << test.screens.size() << " screens";
    EXPECT_EQ(Window::IncrementalMouseEnabled(), test.enabled) << "the stored wish stays";
  }
  app.SetScreenSource(nullptr, nullptr);
}

}  // namespace
}  // namespace Vantor::GLX::Core::Testing
