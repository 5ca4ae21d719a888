#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/WindowProcessor.h"
#include "framework/gui/tree/tests/InputScene.h"
#include "framework/system/primitives/Clock.h"
#include "framework/testing/AudioThreadCounter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <thread>
#include <vector>

namespace Vantor::GLX::Core::Testing {
namespace {

using Lines = std::vector<std::string>;
using Processor = Window::Processor;

/// The log lines that end with one of the suffixes.
Lines Matching(std::initializer_list<std::string> suffixes) {
  Lines found;
  for (const std::string& line : Log())
    for (const std::string& suffix : suffixes)
      if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
        found.push_back(line);
  return found;
}

class FrameTest : public TreeTest {
 protected:
  /// A window over a recording platform window that the test holds: releasing
  /// the reference closes the window.
  Reference<TestWindow> MakeClosable(const std::string& name) {
    mPlatforms.emplace_back(new (Heap{}) RecordingPlatformWindow());
    return Reference<TestWindow>(new (Heap{}) TestWindow(*mPlatforms.back(), name));
  }

  /// The elapsed seconds the next frame reports.
  static float ElapsedOfNextFrame() {
    Signal<float> scratch;
    float elapsed = -1;
    SignalListener<float> listener(scratch, [&elapsed](float seconds) { elapsed = seconds; });
    desktop->ConnectOnClock(listener);
    Desktop::OnClock(nullptr);
    return elapsed;
  }

  void TearDown() override {
    // The platform windows go before the libraries they were made with.
    mPlatforms.clear();
    TreeTest::TearDown();
  }

  std::vector<Reference<RecordingPlatformWindow>> mPlatforms;
};

TEST_F(FrameTest, FrameSecondsUseTheSinglePrecisionConstantAndAreLimitedToAThirtiethOfASecond) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double now;
    double last;
    float seconds;
  };
  // 10 ms is 10 * double(0.001f) = 0.0100000004749, whose nearest float is
  // above 0.01f: a double constant would give 0.01f itself.
  const Case kCases[] = {
      {5e8, 0, 0.033333335f},               // the first frame: the last time is 0
      {1000, 990, 0.010000000707805157f},   // one ordinary frame
      {1000, 960, 0.033333335f},            // a stall
      {1000, 1000, 0.0f},                   // two frames at once
      {990, 1000, -0.010000000707805157f},  // no lower limit
      {kNaN, 0, 0.033333335f},              // not a number counts as a stall
      {1000, kNaN, 0.033333335f},
  };
  for (const Case& test : kCases)
    EXPECT_EQ(Desktop::GetFrameSeconds(test.now, test.last), test.seconds) << test.now << " - " << test.last;
  EXPECT_EQ(Desktop::kMaxFrameSeconds, static_cast<float>(1.0 / 30));
}

TEST_F(FrameTest, TheFirstFrameReportsAThirtiethOfASecondTimesTheAnimationSpeed) {
  EXPECT_EQ(ElapsedOfNextFrame(), 0.033333335f);
  // A stall: the frame comes well after the one before.
  st_animation_speed = 2;
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(ElapsedOfNextFrame(), 0.06666667f) << "the speed multiplies after the limit";
}

TEST_F(FrameTest, ResetClockMeasuresTheNextFrameFromNow) {
  const double before = System::GetHighResTime();
  desktop->ResetClock();
  const float elapsed = ElapsedOfNextFrame();
  const double after = System::GetHighResTime();
  EXPECT_GE(elapsed, 0.0f);
  EXPECT_LE(elapsed, Desktop::GetFrameSeconds(after, before)) << "not from the construction's zero time";
}

TEST_F(FrameTest, TheNewerOfTwoWindowsRefreshesFirst) {
  MakeWindow("W1");
  MakeWindow("W2");
  Log().clear();
  Desktop::OnClock(nullptr);
  EXPECT_EQ(Matching({" refresh"}), (Lines{"W2 refresh", "W1 refresh"}));
}

TEST_F(FrameTest, TheFrameRestoresTheCurrentWindowAndOpensGraphicsAccessOnce) {
  TestWindow& first = MakeWindow("W1");
  MakeWindow("W2");
  first.Refresh();
  RecordingRenderer& renderer = GetRenderer();
  const unsigned int begins = renderer.begins;
  Desktop::OnClock(nullptr);
  EXPECT_EQ(&Window::GetCurrent(), &first);
  EXPECT_EQ(renderer.begins, begins + 1);
  EXPECT_EQ(Context::st_count, 0u);
}

TEST_F(FrameTest, AFrameWithNothingMovedOrChangedMakesNoHitTest) {
  InputScene scene(*mWorld);
  TestNode& a = scene.Node("A");
  scene.Play(Lines{"move 50 50", "frame"});
  const unsigned int hits = a.hits;
  EXPECT_GT(hits, 0u) << "the movement was looked at";
  scene.Play(Lines{"frame", "frame"});
  EXPECT_EQ(a.hits, hits);
  EXPECT_TRUE(InputScene::Events() == (Lines{"A enter", "mouse over A"}));
  // A change anywhere in the tree makes the next frame look again.
  scene.Node("B").Redraw();
  scene.Play("frame");
  EXPECT_EQ(a.hits, hits + 1);
}

// Clock list walks. The nodes are ranked by address, the list's order.

struct ClockCase {
  const char* name;
  /// Ranks (0 lowest address) on the clock list before the frame.
  std::vector<int> ticking;
  /// The rank whose first tick switches rank target's clock on or off.
  int actor;
  int target;
  bool enable;
  /// The ranks ticked in the frame, in order.
  std::vector<int> ticked;
};

const ClockCase kClockCases[] = {
    {"ANodeJoiningLaterIsTickedInTheSameFrame", {0, 1}, 0, 2, true, {0, 1, 2}},
    {"ANodeJoiningEarlierMakesTheCurrentOneComeRoundAgain", {1, 2}, 1, 0, true, {1, 1, 2}},
    {"ANodeLeavingBeforeTheCurrentOneSkipsTheNodeMovingIntoItsPlace", {0, 1, 2}, 1, 0, false, {0, 1}},
    {"TheCurrentNodeLeavingSkipsTheNodeMovingIntoItsPlace", {0, 1, 2}, 1, 1, false, {0, 1}},
    {"ANodeLeavingLaterIsNotTicked", {0, 1, 2}, 0, 2, false, {0, 1}},
};

class ClockListTest : public TreeTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockListTest, TheClockListIsTickedByPosition) {
  const ClockCase& test = GetParam();
  TestWindow& window = MakeWindow("W");
  TestNode& root = Hold("R");
  window.SetContent(root);
  std::vector<TestNode*> nodes;
  for (const char* name : {"N", "N", "N"}) {
    nodes.push_back(&Hold(name));
    nodes.back()->SetParent(root);
  }
  std::sort(nodes.begin(), nodes.end());
  for (unsigned int rank = 0; rank < nodes.size(); ++rank) nodes[rank]->name = std::to_string(rank);
  for (int rank : test.ticking) nodes[rank]->EnableOnClock(true);
  bool acted = false;
  nodes[test.actor]->react = [&](TestNode&, const std::string& hook) {
    if (hook != "clock" || acted) return;
    acted = true;
    nodes[test.target]->EnableOnClock(test.enable);
  };
  Log().clear();
  Desktop::OnClock(nullptr);
  std::vector<int> ticked;
  for (const std::string& line : Matching({" clock"})) ticked.push_back(line[0] - '0');
  EXPECT_EQ(ticked, test.ticked);
}

INSTANTIATE_TEST_SUITE_P(Frame, ClockListTest, ::testing::ValuesIn(kClockCases),
                         [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

// Windows closed during a frame. The frame used to walk the window list
// without holding the windows: a window closed from a refresh or a tick was
// freed under the walk.

struct ClosingCase {
  const char* name;
  /// The window whose refresh closes a window, and the window it closes.
  const char* closer;
  const char* closed;
  /// W1 is made current before the frame.
  bool firstIsCurrent;
  Lines lines;
};

const ClosingCase kClosingCases[] = {
    {"AWindowClosedFromItsOwnRefreshGoesWhenTheRefreshEnds",
     "W2",
     "W2",
     false,
     {"W2 refresh", "W2 destroyed", "W1 refresh"}},
    {"AWindowNotYetReachedIsSkipped", "W2", "W1", false, {"W2 refresh", "W1 destroyed"}},
    {"TheCurrentWindowClosedMeanwhileGoesWhenTheFrameEnds",
     "W2",
     "W1",
     true,
     {"W2 refresh", "W1 refresh", "W1 destroyed"}},
    {"AnOlderWindowClosingANewerOneAlreadyRefreshedEndsIt",
     "W1",
     "W2",
     false,
     {"W2 refresh", "W1 refresh", "W2 destroyed"}},
};

class ClosingTest : public FrameTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingTest, WindowsClosedDuringAFrameAreNeverRefreshedAfterTheyGo) {
  const ClosingCase& test = GetParam();
  std::map<std::string, Reference<TestWindow>> windows;
  windows["W1"] = MakeClosable("W1");
  windows["W2"] = MakeClosable("W2");
  if (test.firstIsCurrent) windows["W1"]->Refresh();
  const std::string closed = test.closed;
  windows[test.closer]->onRefresh = [&windows, closed] { windows[closed] = nullptr; };
  Log().clear();
  Desktop::OnClock(nullptr);
  EXPECT_EQ(Matching({" refresh", " destroyed"}), test.lines);
  EXPECT_EQ(Desktop::GetNumWindow(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Frame, ClosingTest, ::testing::ValuesIn(kClosingCases),
                         [](const ::testing::TestParamInfo<ClosingCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(FrameTest, AWindowClosedByATickIsNotRefreshed) {
  Reference<TestWindow> doomed = MakeClosable("W");
  TestWindow& window = MakeWindow("V");
  TestNode& root = Hold("R");
  window.SetContent(root);
  root.EnableOnClock(true);
  root.react = [&doomed](TestNode&, const std::string& hook) {
    if (hook == "clock") doomed = nullptr;
  };
  Log().clear();
  Desktop::OnClock(nullptr);
  EXPECT_EQ(Matching({" refresh", " destroyed"}), (Lines{"W destroyed", "V refresh"}));
}

TEST_F(FrameTest, ClosingTheLastWindowCancelsARunningDrag) {
  // The drag used to run on, its source held by the desktop: released with
  // the desktop after the library's null object, it marked the dead object.
  Reference<TestWindow> window = MakeClosable("W");
  window->OnSetRect(System::kWindowNormal, {0, 0, 200, 100}, 1);
  TestNode& root = TestNode::Make("R");
  window->SetContent(root);
  TestNode& source = TestNode::Make("D");
  source.SetRect({0, 0, 50, 50});
  source.SetParent(root);
  source.react = [](TestNode& self, const std::string& hook) {
    if (hook == "click") self.StartDrag(System::kMouseCursorDrag, System::kMouseCursorDeny);
  };
  Signal<Core::Object&> scratch;
  SignalListener<Core::Object&> ended(scratch, [](Core::Object& node) { Log().push_back("drag end " + NameOf(node)); });
  desktop->ConnectOnDragEnd(ended);
  window->OnMouseMove(10, 10);
  window->OnMouseDown(false, false);
  ASSERT_EQ(&desktop->GetDragSource(), &source);
  Log().clear();
  window = nullptr;
  EXPECT_EQ(Matching({"drag end D", "D destroyed"}), (Lines{"drag end D", "D destroyed"}));
  EXPECT_EQ(Processor::self.mouseMode, Processor::kMouseFree);
  EXPECT_EQ(&desktop->GetDragSource(), &TreeWorld::Null());
}

// Each entry of the mouse update against the routine written with run-time
// flags, from the same scene in the state its flags name.

/// The mouse update as one routine that tests its flags as it runs.
void GeneralMouseUpdate(unsigned int index) {
  const bool changed = index & 1, captured = index & 2, dragging = index & 4;
  if (!changed) return;
  Processor& processor = Processor::self;
  Window& window = Window::GetCurrent();
  if (!captured && !dragging) {
    Processor::ChangeMouseOver(Processor::HitTest(window, kMouseOverMove, 0));
    Processor::UpdateCursor(window);
  }
  if (captured && !dragging) {
    const Point offset{window.GetMousePosition().x - processor.anchor.x,
                       window.GetMousePosition().y - processor.anchor.y};
    if (std::memcmp(&offset, &processor.lastDragOffset, sizeof offset) != 0) {
      processor.lastDragOffset = offset;
      desktop->GetMouseOver().OnMouseDrag(offset);
    }
  }
  if (!captured && dragging) Processor::ChangeDropTarget(Processor::FindDropTarget(window));
  desktop->ClearMouseStateDirty();
}

/// What an update left: its calls and the state it touches.
struct UpdateResult {
  Lines events;
  std::string mouseOver;
  std::string dragOver;
  bool dirty;
  std::uint64_t offsetBits;
  System::MouseCursor cursor;

  bool operator==(const UpdateResult&) const = default;
};

void PrintTo(const UpdateResult& result, std::ostream* out) {
  *out << "over " << result.mouseOver << ", drag over " << result.dragOver << ", dirty " << result.dirty
       << ", offset bits " << result.offsetBits << ", cursor " << int{result.cursor} << ", events";
  for (const std::string& line : result.events) *out << " [" << line << "]";
}

class UpdateMouseTest : public TreeTest, public ::testing::WithParamInterface<unsigned int> {
 protected:
  /// A fresh scene in the state of index's flags, the pointer moved since
  /// the last look, then the update run by update.
  UpdateResult Run(unsigned int index, const std::function<void()>& update) {
    mWorld.reset();
    mWorld = std::make_unique<TreeWorld>();
    InputScene scene(*mWorld);
    const bool captured = index & 2, dragging = index & 4;
    if (dragging) {
      TestNode& a = scene.Node("A");
      a.react = [](TestNode& self, const std::string& hook) {
        if (hook == "click") self.StartDrag(System::kMouseCursorDrag, System::kMouseCursorDeny);
      };
      scene.Node("B").acceptsDrag = true;
    } else if (captured) {
      scene.Node("A").click = kMouseCaptureDrag;
    }
    scene.Play(Lines{"move 50 50", "down", "frame", "move 120 40"});
    // Both flags: a state the modes never reach, which only its own entry handles.
    if (captured && dragging) Processor::self.mouseMode = static_cast<Processor::MouseMode>(3);
    Log().clear();
    update();
    // The drag ends with the world.
    if (captured && dragging) Processor::self.mouseMode = Processor::kMouseDragging;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &Processor::self.lastDragOffset, sizeof bits);
    return {InputScene::Events(),
            NameOf(desktop->GetMouseOver()),
            NameOf(desktop->GetDragOver()),
            desktop->IsMouseStateDirty(),
            bits,
            scene.GetWindow().GetShownCursor()};
  }
};

TEST_P(UpdateMouseTest, EachEntryDoesWhatTheGeneralRoutineDoes) {
  const unsigned int index = GetParam();
  const UpdateResult entry = Run(index, [index] { Processor::kUpdateMouseFns[index](Processor::self); });
  const UpdateResult general = Run(index, [index] { GeneralMouseUpdate(index); });
  EXPECT_EQ(entry, general);
  EXPECT_EQ(entry.dirty, (index & 1) == 0) << "only the entries of the changed flag clear the flag";
}

INSTANTIATE_TEST_SUITE_P(Frame, UpdateMouseTest, ::testing::Range(0u, 8u));

TEST_F(FrameTest, IdleAndHoverFramesOverFiveThousandNodesMakeNoHeapCall) {
  TestWindow& window = MakeWindow("W");
  window.OnSetRect(System::kWindowNormal, {0, 0, 1000, 500}, 1);
  TestNode& root = Hold("R");
  window.SetContent(root);
  // 100 x 50 cells of 10 x 10.
  for (unsigned int i = 0; i < 5000; ++i) {
    TestNode& cell = Hold("cell");
    cell.SetRect({static_cast<float>(i % 100) * 10, static_cast<float>(i / 100) * 10, 10, 10});
    cell.SetParent(root);
  }
  window.Refresh();
  const LogPause pause;
  window.OnMouseMove(5, 5);
  Desktop::OnClock(nullptr);
  Vantor::Testing::AudioThreadCounter counter;
  Desktop::OnClock(nullptr);
  window.OnMouseMove(995, 495);
  Desktop::OnClock(nullptr);
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  EXPECT_EQ(NameOf(desktop->GetMouseOver()), "cell") << "the hover frame moved to another cell";
  EXPECT_EQ(desktop->GetMouseOver().GetPosition(), (Point{990, 490}));
}

}  // namespace
}  // namespace Vantor::GLX::Core::Testing
