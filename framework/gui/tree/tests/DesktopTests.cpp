/*
 * Calls the desktop, its windows and its graphics scopes directly, without running a frame, and
 * checks the state and the calls that result. Nodes log their hooks as the node's name and then
 * the hook, while listeners log the signal and then the name, so one log shows how hooks and
 * signals interleave. Tests that need only part of a sequence clear the log after their setup.
 */
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/WindowProcessor.h"
#include "framework/gui/tree/tests/TreeTest.h"

#include <algorithm>
#include <list>
#include <string>
#include <vector>

namespace Vantor::GLX::Core::Testing {
namespace {

class DesktopTest : public TreeTest {
 protected:
  /// Connects a listener that writes "<signal> <name of the node>" to the log.
  SignalListener<Core::Object&>& Listen(const std::string& signal) {
    // A listener is built on some signal, so it starts on mScratch until a ConnectOn call moves
    // it. The signal's name is captured by value because the callback outlives the argument.
    return mListeners.emplace_back(mScratch,
                                   [signal](Core::Object& node) { Log().push_back(signal + " " + NameOf(node)); });
  }

  Signal<Core::Object&> mScratch;
  // A std::list leaves its elements in place as it grows, so references handed out by Listen stay
  // valid. Declared after mScratch, the listeners are destroyed before it.
  std::list<SignalListener<Core::Object&>> mListeners;
};

TEST_F(DesktopTest, SetFocusMovesTheFocusAndTellsTheSignal) {
  desktop->ConnectOnFocus(Listen("focus"));
  TestNode& first = Hold("A");
  TestNode& second = Hold("B");
  first.Focus();
  second.Focus();
  // The order is part of the contract: the old node hears of its loss before the new one gains the
  // focus, and a node's own hook runs before the signal.
  EXPECT_EQ(Log(), (std::vector<std::string>{"A focus", "focus A", "A lose focus", "B focus", "focus B"}));
  EXPECT_FALSE(first.GetEnableBits() & Object::kEnableFocus);
  EXPECT_TRUE(second.GetEnableBits() & Object::kEnableFocus);
  EXPECT_EQ(&desktop->GetFocus(), &second);
}

TEST_F(DesktopTest, SetFocusWithTheCurrentFocusDoesNothing) {
  desktop->ConnectOnFocus(Listen("focus"));
  TestNode& node = Hold("A");
  node.Focus();
  Log().clear();
  node.Focus();
  EXPECT_TRUE(Log().empty());
}

TEST_F(DesktopTest, AFocusMovedAgainInOnLoseFocusGoesWhereTheHandlerSent) {
  desktop->ConnectOnFocus(Listen("focus"));
  TestNode& old = Hold("A");
  TestNode& asked = Hold("B");
  TestNode& chosen = Hold("C");
  old.Focus();
  // The nested Focus call runs to its end inside the outer one for B. The outer call then finishes
  // with the node that holds the focus by now, C, so C's hook runs a second time and B is left
  // without the focus bit.
  old.react = [&chosen](TestNode&, const std::string& hook) {
    if (hook == "lose focus") chosen.Focus();
  };
  Log().clear();
  asked.Focus();
  EXPECT_EQ(&desktop->GetFocus(), &chosen);
  EXPECT_FALSE(asked.GetEnableBits() & Object::kEnableFocus) << "B lost the focus inside the handler";
  EXPECT_EQ(Log().front(), "A lose focus");
  EXPECT_EQ(Log().back(), "focus C");
  EXPECT_EQ(std::count(Log().begin(), Log().end(), "C focus"), 2) << "once inside the handler, once after it";
}

TEST_F(DesktopTest, GetWindowCountsFromTheOldestWindow) {
  TestWindow& first = MakeWindow("W1");
  TestWindow& second = MakeWindow("W2");
  EXPECT_EQ(Desktop::GetNumWindow(), 2u);
  EXPECT_EQ(&Desktop::GetWindow(0), &first);
  EXPECT_EQ(&Desktop::GetWindow(1), &second);
  // Index and list order are opposite: index 0 is W1, while the first list entry is W2.
  EXPECT_EQ(&Desktop::st_windows.GetFirst()->GetWindow(), &second) << "the list runs newest first";
}

TEST_F(DesktopTest, ConnectingAListenerOfAnotherSignalMovesIt) {
  SignalListener<Core::Object&>& listener = Listen("heard");
  desktop->ConnectOnMouseOver(listener);
  desktop->ConnectOnFocus(listener);
  // Connecting takes the listener off its former signal, so it sits on one list at a time and the
  // focus below is heard once.
  EXPECT_EQ(mScratch.GetCount(), 0u);
  TestNode& node = Hold("A");
  node.Focus();
  EXPECT_EQ(Log(), (std::vector<std::string>{"A focus", "heard A"}));
  Signal<float> elsewhere;
  SignalListener<float> clock(elsewhere, [](float) {});
  desktop->ConnectOnClock(clock);
  EXPECT_EQ(clock.GetList()->GetCount(), 1u);
}

TEST_F(DesktopTest, ANodesDeathResetsTheDesktopsWeakReferences) {
  Reference<TestNode> node(TestNode::Make("A"));
  node->Focus();
  desktop->SetMouseOver(*node);
  // This drops the test's reference, and the node dies although it is both focus and mouse over.
  // The getters then return the null object, which is compared by address.
  node = nullptr;
  EXPECT_EQ(&desktop->GetFocus(), &Null());
  EXPECT_EQ(&desktop->GetMouseOver(), &Null());
  EXPECT_EQ(&desktop->GetDragSource(), &Null());
  EXPECT_EQ(&desktop->GetDragOver(), &Null());
}

TEST_F(DesktopTest, NestedGraphicsScopesOpenTheRendererOnce) {
  RecordingRenderer& renderer = GetRenderer();
  const unsigned int retains = renderer.GetRetainCount();
  {
    Context outer;
    EXPECT_EQ(renderer.GetRetainCount(), retains + 1) << "the renderer is held while access is open";
    {
      Context inner;
      Context innermost;
      // The count went from 1 to 3; closing the inner two brings it back to 1, and the renderer
      // ends only when it reaches 0.
      EXPECT_EQ(Context::st_count, 3u);
    }
    EXPECT_EQ(renderer.ends, 0u);
  }
  EXPECT_EQ(renderer.begins, 1u);
  EXPECT_EQ(renderer.ends, 1u);
  EXPECT_EQ(Context::st_count, 0u);
  EXPECT_EQ(renderer.GetRetainCount(), retains);
}

TEST_F(DesktopTest, EveryMarkCountsOneChange) {
  TestNode& node = Hold("A");
  // Only the difference is checked, since making the node may already have counted changes.
  // Repeated marks are not merged: one Update and two Redraws give 3.
  const unsigned int before = desktop->GetChangeCount();
  node.Update();
  node.Redraw();
  node.Redraw();
  EXPECT_EQ(desktop->GetChangeCount() - before, 3u);
}

TEST_F(DesktopTest, IncrementalCaptureIsOnOnlyWhileEnabledAndPossible) {
  EXPECT_TRUE(Window::IncrementalMouseEnabled());
  // The setting can be on where the platform lacks support, in which case the table entry already
  // falls back to plain drag capture.
  const auto expected =
      Window::CanIncrementalMouse() ? Window::Processor::kCaptureIncremental : Window::Processor::kCaptureDrag;
  EXPECT_EQ(Window::Processor::self.captureTable[kMouseCaptureIncremental], expected);
  Window::EnableIncrementalMouse(false);
  EXPECT_FALSE(Window::IncrementalMouseEnabled());
  EXPECT_EQ(Window::Processor::self.captureTable[kMouseCaptureIncremental], Window::Processor::kCaptureDrag);
}

}  // namespace
}  // namespace Vantor::GLX::Core::Testing
