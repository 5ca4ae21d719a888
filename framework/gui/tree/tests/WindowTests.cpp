/*
 * Checks how a core window answers platform reports, content and focus changes, close requests and
 * frames, with recording objects that write their calls as text lines to a shared Log(). A typical
 * test sets up a window, clears the log, calls one entry point such as OnSetRect, Refresh or
 * Desktop::OnClock, and compares the log and the window's state. The clear comes after the setup
 * because showing a window writes lines too. Where the whole log is compared, an extra, absent or
 * moved call fails the test. The last test uses a real X server instead and reads the outcome back
 * through xwininfo.
 */
#include "framework/gui/tree/Window.h"

#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Log.h"
#include "framework/gui/tree/tests/TreeTest.h"
#include "framework/system/Library.h"

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace Vantor::GLX::Core::Testing {
namespace {

using Lines = std::vector<std::string>;

class WindowTest : public TreeTest {
 protected:
  /// A window whose platform has reported rect at density 1, its log cleared.
  TestWindow& ShownWindow(const System::Rect<int>& rect) {
    TestWindow& window = MakeWindow("W");
    window.OnSetRect(System::kWindowNormal, rect, 1);
    // The first report is itself a resize with a refresh, so without this clear its lines would
    // pass for those of the test.
    Log().clear();
    return window;
  }
  // Compares whole lines, so a prefix such as "canvas size" finds nothing; the full text with its
  // numbers is needed.
  static bool Has(const std::string& line) { return std::find(Log().begin(), Log().end(), line) != Log().end(); }
};

TEST_F(WindowTest, NewWindowAndNullWindowStartAsTheyShould) {
  // Taken before the window is made, so the address comparison below can show that construction
  // left the current window alone.
  Window& current = Window::GetCurrent();
  TestWindow& window = MakeWindow("W");
  EXPECT_EQ(window.GetMousePosition(), (Point{-1, -1}));
  EXPECT_EQ(NullWindowOf().GetMousePosition(), (Point{-1024, -1024}));
  EXPECT_EQ(&Window::GetCurrent(), &current) << "construction does not change the current window";
  EXPECT_EQ(&current, &NullWindowOf());
  EXPECT_EQ(&window.GetContent(), &Null());
  EXPECT_EQ(window.GetBackgroundColour().alpha, 1.0f);
  EXPECT_EQ(window.GetBackgroundColour().red, 0.0f);
  EXPECT_EQ(Desktop::GetNumWindow(), 1u) << "the null window is in no window list";
  EXPECT_EQ(&window.GetPlatformWindow().GetClient(), &window);
  EXPECT_EQ(window.GetProfiler().GetName().GetSize(), 7u);
  EXPECT_EQ(&window.GetProfiler().GetNamespace(), &GLX::log);
}

TEST_F(WindowTest, SetRectSendsTheRectangleRoundedHalfToEven) {
  TestWindow& window = MakeWindow("W");
  Log().clear();
  // The halves tell the rounding modes apart: 100.5 and 200.5 go to the even 100 and 200, where
  // rounding halves up would send 101 and 201.
  window.SetRect({10.4f, 10.6f, 100.5f, 200.5f});
  EXPECT_EQ(Log(), (Lines{"platform rect 10 11 100 200"}));
  // Only the platform gets whole numbers; the window keeps the fractions it was given until a
  // report replaces them.
  EXPECT_EQ(window.GetRect(), (Rect{10.4f, 10.6f, 100.5f, 200.5f}));
  // Both neighbours of the even 2 end there, 1.5 going up and 2.5 going down, while -0.5 becomes
  // 0.
  window.SetRect({-0.5f, 1.5f, 2.5f, 3.49f});
  EXPECT_EQ(Log().back(), "platform rect 0 2 2 3");
}

TEST_F(WindowTest, AReportWhileMinimisedChangesOnlyTheMode) {
  TestWindow& window = ShownWindow({0, 0, 200, 100});
  // Position, size and density all differ from the stored ones, so taking over any of them would
  // show here or in the restore below.
  window.OnSetRect(System::kWindowMinimised, {5, 5, 999, 999}, 2);
  EXPECT_EQ(window.GetDisplayMode(), System::kWindowMinimised);
  EXPECT_EQ(window.GetRect(), (Rect{0, 0, 200, 100}));
  EXPECT_TRUE(Log().empty());
  // Also proves that density 2 was not kept: against a stored 2, this report at density 1 would
  // count as a change and write lines.
  window.OnSetRect(System::kWindowNormal, {0, 0, 200, 100}, 1);
  EXPECT_TRUE(Log().empty()) << "restoring to the old size neither resizes nor refreshes";
  EXPECT_EQ(window.GetDisplayMode(), System::kWindowNormal);
}

TEST_F(WindowTest, AReportThatOnlyMovesTheWindowStoresThePosition) {
  TestWindow& window = ShownWindow({0, 0, 200, 100});
  window.OnSetRect(System::kWindowNormal, {30, 40, 200, 100}, 1);
  EXPECT_EQ(window.GetRect(), (Rect{30, 40, 200, 100}));
  EXPECT_TRUE(Log().empty());
}

TEST_F(WindowTest, ADensityChangeAloneResizesTheCanvasAndRefreshes) {
  TestWindow& window = ShownWindow({0, 0, 200, 100});
  window.OnSetRect(System::kWindowNormal, {0, 0, 200, 100}, 2);
  // Stops the test here when lines are absent, since the next two checks index the log directly.
  ASSERT_GE(Log().size(), 2u);
  // Graphics access has to be open before the canvas is resized, hence the check by position and
  // not just by presence.
  EXPECT_EQ(Log()[0], "renderer begin");
  EXPECT_EQ(Log()[1], "canvas size 200 100 2");
  EXPECT_TRUE(Has("W refresh"));
  EXPECT_TRUE(Has("canvas flush"));
}

TEST_F(WindowTest, AResizeSizesTheRootAndRefreshesAtOnce) {
  TestWindow& window = MakeWindow("W");
  TestNode& root = Hold("R");
  window.SetContent(root);
  // The content was set before any report, so the root gets its 320 x 240 from this call alone.
  window.OnSetRect(System::kWindowNormal, {0, 0, 320, 240}, 1);
  EXPECT_EQ(root.GetSize(), (Size{320, 240}));
  EXPECT_EQ(&Window::GetCurrent(), &window);
  EXPECT_EQ(root.GetDirtyBits(), 0) << "the refresh ran";
}

TEST_F(WindowTest, ContentOfTheWindowsSizeIsNotMarkedForRealignment) {
  TestWindow& window = ShownWindow({0, 0, 200, 100});
  TestNode& fitting = Hold("F");
  fitting.SetSize({200, 100});
  // Clears what SetSize and the setup may have marked, so that a realign bit seen afterwards can
  // only come from SetContent.
  DirtyOf(fitting) = 0;
  window.SetContent(fitting);
  EXPECT_FALSE(fitting.GetDirtyBits() & Object::kDirtyRealign);
  TestNode& other = Hold("O");
  DirtyOf(other) = 0;
  // This node was never given the window's size, so SetContent has to size it and mark it, unlike
  // the fitting one.
  window.SetContent(other);
  EXPECT_EQ(other.GetSize(), (Size{200, 100}));
  EXPECT_TRUE(other.GetDirtyBits() & Object::kDirtyRealign);
  EXPECT_FALSE(fitting.HasWindow()) << "the old root was detached";
  EXPECT_TRUE(other.HasWindow());
}

TEST_F(WindowTest, LettingTheRootGoLeavesTheNullObjectUnattachedAndUnsized) {
  // Setting the null object as root used to attach it to the window like any
  // content: a window ending that way left the shared null object attached
  // to a dead window.
  TestWindow& window = ShownWindow({0, 0, 200, 100});
  TestNode& root = Hold("R");
  window.SetContent(root);
  window.SetContent(Null());
  EXPECT_FALSE(root.HasWindow());
  EXPECT_EQ(&Null().GetWindow(), &NullWindowOf());
  EXPECT_FALSE(Null().GetEnableBits() & Object::kEnableAttached);
  EXPECT_EQ(Null().GetSize(), (Size{0, 0}));
  // The width goes from 200 to 300, so the resize path runs with the null object as root and must
  // not size it either.
  window.OnSetRect(System::kWindowNormal, {0, 0, 300, 100}, 1);
  EXPECT_EQ(Null().GetSize(), (Size{0, 0}));
}

TEST_F(WindowTest, DestroyingTheCurrentWindowMakesTheNullWindowCurrentAndAnotherLeavesIt) {
  // Deleting a window makes it current while it goes; the current window used
  // to stay the null window afterwards, whichever window was deleted.
  TestWindow& kept = MakeWindow("K");
  // Held by local references, so that assigning null destroys a window at a chosen line while the
  // kept one lives on.
  Reference<RecordingPlatformWindow> platform(new (Heap{}) RecordingPlatformWindow());
  Reference<TestWindow> doomed(new (Heap{}) TestWindow(*platform, "D"));
  // Refresh makes its window the current one; that is how the test picks which window is current
  // before each destruction.
  kept.Refresh();
  Reference<TestWindow> other(new (Heap{}) TestWindow(*platform, "O"));
  other = nullptr;
  EXPECT_EQ(&Window::GetCurrent(), &kept) << "destroying another window leaves the current one";
  doomed->Refresh();
  doomed = nullptr;
  EXPECT_EQ(&Window::GetCurrent(), &NullWindowOf());
  EXPECT_EQ(Desktop::GetNumWindow(), 1u);
}

TEST_F(WindowTest, FocusGainedByAWindowThatHoldsTheFocusChangesNothing) {
  TestWindow& window = MakeWindow("W");
  TestNode& root = Hold("R");
  window.SetContent(root);
  TestNode& inner = Hold("I");
  inner.SetParent(root);
  // The focus sits below the root, so a window that moved it to the root on OnSetFocus would be
  // caught by the last check.
  inner.Focus();
  Log().clear();
  window.OnSetFocus();
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(&desktop->GetFocus(), &inner);
}

TEST_F(WindowTest, FocusGainedAndLostMovesItToTheRootAndAway) {
  TestWindow& window = MakeWindow("W");
  TestNode& root = Hold("R");
  window.SetContent(root);
  window.OnSetFocus();
  EXPECT_EQ(&desktop->GetFocus(), &root);
  window.OnLoseFocus();
  EXPECT_EQ(&desktop->GetFocus(), &Null());
  EXPECT_EQ(&Window::GetCurrent(), &window);
}

TEST_F(WindowTest, CloseRequestCallsOnCloseInsideGraphicsAccess) {
  TestWindow& window = MakeWindow("W");
  Log().clear();
  window.OnRequestClose();
  EXPECT_EQ(Log(), (Lines{"renderer begin", "W close", "renderer end"}));
}

TEST_F(WindowTest, RefreshUpdatesDrawsAndCounts) {
  TestWindow& window = ShownWindow({0, 0, 64, 48});
  TestNode& root = Hold("R");
  Reference<RecordingNodeRenderer> renderer(new (Heap{}) RecordingNodeRenderer());
  root.SetRenderer(*renderer, 0);
  TestNode& child = Hold("C");
  child.SetParent(root);
  window.SetContent(root);
  window.SetBackgroundColour({0.25f, 0.5f, 0.75f, 1});
  // Marks the root alone for an update. The refresh below therefore counts one update, yet two
  // accommodated and two realigned nodes.
  root.Update();
  // Earlier refreshes, such as the one in ShownWindow, have left records already, so the test
  // checks for an increase of one.
  const unsigned int records = window.GetProfiler().GetCount();
  Log().clear();
  window.Refresh();
  // The passes must finish before the canvas becomes current, because drawing uses the sizes they
  // settle. The clear precedes the draw, the flush ends the picture, and graphics access encloses
  // it all.
  EXPECT_EQ(Log(),
            (Lines{"renderer begin", "W refresh", "R update", "R accommodate", "R align", "canvas current",
                   "renderer clear 0.25 0.5 0.75 1", "R draw changed clip 0 0 64 48", "canvas flush", "renderer end"}));
  EXPECT_EQ(window.GetUpdateCount(), 1u);
  EXPECT_EQ(window.GetAccommodateCount(), 2u) << "the root and its child";
  EXPECT_EQ(window.GetRealignCount(), 2u);
  EXPECT_EQ(window.GetProfiler().GetCount(), records + 1);
  EXPECT_FALSE(root.GetDisplayFlags() & Object::kDisplayChanged) << "the draw clears the changed flag";

  Log().clear();
  // Nothing has changed since, yet an explicit Refresh still clears, draws and flushes; only the
  // passes drop out and the root is drawn as unchanged.
  window.Refresh();
  EXPECT_EQ(Log(), (Lines{"renderer begin", "W refresh", "canvas current", "renderer clear 0.25 0.5 0.75 1",
                          "R draw unchanged clip 0 0 64 48", "canvas flush", "renderer end"}));
  // The counters cover the latest refresh only: 1 before, 0 now, not a running total.
  EXPECT_EQ(window.GetUpdateCount(), 0u);
  EXPECT_EQ(window.GetAccommodateCount(), 0u);
}

TEST_F(WindowTest, AFrameDrawsAndPresentsOnlyAfterAChange) {
  // Every frame used to clear, draw and present the whole window, changed or not.
  TestWindow& window = ShownWindow({0, 0, 64, 48});
  TestNode& root = Hold("R");
  Reference<RecordingNodeRenderer> renderer(new (Heap{}) RecordingNodeRenderer());
  root.SetRenderer(*renderer, 0);
  window.SetContent(root);
  auto& canvas = static_cast<RecordingCanvas&>(window.GetCanvas());
  struct Case {
    const char* what;
    std::function<void()> change;
    bool draws;
  };
  // The order matters, since each case starts from the picture the one before it left. The first
  // has an empty change because SetContent above already made it, and the second shows that the
  // same empty change then draws nothing.
  const Case cases[] = {
      {"a new root", [] {}, true},
      {"nothing", [] {}, false},
      {"a redraw mark", [&] { root.Redraw(); }, true},
      {"a realign", [&] { root.Realign(); }, true},
      {"an update that marks nothing", [&] { root.Update(); }, false},
      {"a requested frame", [&] { window.RequestFrame(); }, true},
      {"a new background colour",
       [&] {
         window.SetBackgroundColour({0.5f, 0, 0, 1});
       },
       true},
      {"a lost picture", [&] { canvas.lost = true; }, true},
  };
  for (const Case& test : cases) {
    test.change();
    // Comes after the change, so that only lines written by the frame itself are judged.
    Log().clear();
    Desktop::OnClock(nullptr);
    EXPECT_TRUE(Has("W refresh")) << test.what << ": the hook and the passes run every frame";
    EXPECT_EQ(Has("canvas current"), test.draws) << test.what;
    EXPECT_EQ(Has("canvas flush"), test.draws) << test.what;
    Log().clear();
    // A second frame without a change shows that the first one used up its reason to draw; a mark
    // left standing would present again here.
    Desktop::OnClock(nullptr);
    EXPECT_FALSE(Has("canvas flush")) << test.what << ": the next frame keeps the picture";
  }
  Log().clear();
  window.Refresh();
  EXPECT_TRUE(Has("canvas flush")) << "Refresh draws whatever changed";
}

TEST_F(WindowTest, SetMousePositionWarpsThePointerAndAsksForAMouseUpdate) {
  TestWindow& window = MakeWindow("W");
  Log().clear();
  // The platform gets the coordinates cut towards zero, 12 and -3, unlike SetRect, whose rounding
  // would give 13 and -4.
  window.SetMousePosition({12.9f, -3.7f});
  EXPECT_EQ(Log(), (Lines{"platform pointer 12 -3"}));
  EXPECT_TRUE(desktop->IsMouseStateDirty());
  EXPECT_EQ(window.GetMousePosition(), (Point{12.9f, -3.7f}));
}

// The window on a real X server: the platform gets the rounded rectangle.
// scripts/test provides a display; without one the test is skipped.

/// xwininfo's report of the window named title, empty when it is not there.
std::string WindowInfo(const std::string& title) {
  // The title is placed between single quotes for the shell, so it must not contain one. Error
  // output is dropped, which leaves an empty result for a window that is not found.
  const std::string command = "xwininfo -name '" + title + "' 2>/dev/null";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    // A line longer than the buffer arrives in pieces, which the appending joins again.
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  return output;
}

TEST_F(WindowTest, SetRectReachesTheXServerRounded) {
  if (!std::getenv("DISPLAY") || std::system("command -v xwininfo >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no X display or no xwininfo";
  Reference<Vantor::Object, false> platformLibrary(&System::AquireLibrary());
  // The process id keeps test runs on the same display from finding each other's windows by name.
  const std::string title = "Tree window test " + std::to_string(getpid());
  Reference<System::Window> platform = System::Window::Create(System::kWindowStyleTitled, false);
  // Widens byte by byte, which is right for a plain ASCII title like this one.
  const std::wstring wideTitle(title.begin(), title.end());
  platform->SetTitle(WStringView(wideTitle.c_str(), static_cast<unsigned int>(wideTitle.size())));
  Reference<TestWindow> window(new (Heap{}) TestWindow(*platform, "X"));
  window->SetRect({10.4f, 10.6f, 100.5f, 200.5f});
  window->SetDisplayMode(System::kWindowNormal);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string info;
  // Needs both ends to agree: xwininfo must show the rounded rectangle, and the window's own width
  // must have gone from 100.5 to the reported 100. The newline in each pattern keeps 100 from
  // matching 1000.
  auto reached = [&] {
    return info.find("Width: 100\n") != std::string::npos && info.find("Height: 200\n") != std::string::npos &&
           info.find("Absolute upper-left X:  10\n") != std::string::npos &&
           info.find("Absolute upper-left Y:  11\n") != std::string::npos && window->GetRect().width == 100;
  };
  // The info starts out empty, so the body runs at least once. Each turn has to poll the main
  // loop, or the X server's report would never reach the window.
  while (!reached() && std::chrono::steady_clock::now() < deadline) {
    System::PollMainLoop();
    info = WindowInfo(title);
  }
  EXPECT_TRUE(reached()) << info;
  EXPECT_EQ(window->GetRect(), (Rect{10, 11, 100, 200})) << "the platform's report came back";
  // The platform window outlives the core window by one statement, so its client is replaced by
  // the null client first; otherwise it would still refer to a destroyed one.
  platform->SetClient(*Vantor::Detail::NullInstance<System::Window::Client>::instance);
  window = nullptr;
  platform = nullptr;
}

}  // namespace
}  // namespace Vantor::GLX::Core::Testing
