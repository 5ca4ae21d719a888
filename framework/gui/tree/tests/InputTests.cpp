#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/WindowProcessor.h"
#include "framework/gui/tree/tests/InputScene.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// The input processing and the in-window drag and drop as the platform
// drives them: one table of scripts played on the scene of InputScene.h,
// each with the hooks, signals and platform calls it must cause.

namespace Vantor::GLX::Core::Testing {
namespace {

using Lines = std::vector<std::string>;
using Processor = Window::Processor;

struct Case {
  const char* name;
  /// Answers and reactions of the scene's nodes.
  std::function<void(InputScene&)> setup;
  Lines steps;
  Lines events;
  /// What must hold afterwards; nothing when null.
  std::function<void(InputScene&)> check = nullptr;
  /// The hit tests the steps make in W, counted by the scene's probe; not
  /// counted when negative.
  int hitTests = -1;
};

/// A drags itself when pressed: the drag cursor 9, the no-drop cursor 11.
void ADragsItself(InputScene& scene) {
  TestNode& a = scene.Node("A");
  a.click = kMouseCaptureDrag;
  a.react = [](TestNode& self, const std::string& hook) {
    if (hook == "click") self.StartDrag(System::kMouseCursorDrag, System::kMouseCursorDeny);
  };
  scene.Node("B").acceptsDrag = true;
}

void Answers(InputScene& scene, Return request) { scene.Node("A").click = request; }

/// What a press on A that starts its drag reports.
const Lines kPressStartsDrag = {"A enter",     "mouse over A",    "A focus",   "A click 0", "A release",
                                "A leave",     "mouse over null", "A asked A", "R asked A", "platform cursor 11",
                                "drag start A"};

/// A drag from A over B, after its first frame there.
const Lines kDragOverB = [] {
  Lines lines = kPressStartsDrag;
  for (const char* line : {"B asked A", "B drag enter A", "drag over B", "platform cursor 9"}) lines.push_back(line);
  return lines;
}();

/// The same drag ended without a drop, the pointer still over B.
const Lines kDragOverBCancelled = [] {
  Lines lines = kDragOverB;
  for (const char* line : {"B drag leave A", "drag over null", "platform cursor 11", "drag end A", "B enter",
                           "mouse over B", "platform cursor 1"})
    lines.push_back(line);
  return lines;
}();

/// The same drag dropped on B.
const Lines kDragDroppedOnB = [] {
  Lines lines = kDragOverB;
  for (const char* line : {"B dropped A", "drag end A", "B drag leave A", "drag over null", "platform cursor 11",
                           "B enter", "mouse over B", "platform cursor 1"})
    lines.push_back(line);
  return lines;
}();

const Lines kPressOnA = {"A enter", "mouse over A", "A focus", "A click 0"};

Lines Then(Lines first, const Lines& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

const Case kCases[] = {
    // Presses and captures.
    {"APressWhileAnotherHoldsTheMouseIsIgnored",
     [](InputScene& s) { Answers(s, kMouseCaptureDrag); },
     {"move 50 50", "down", "move 120 40", "down-secondary", "up"},
     Then(kPressOnA, {"A release"}),
     [](InputScene& s) { EXPECT_EQ(&desktop->GetFocus(), &s.Node("A")) << "the ignored press moved no focus"; }},
    {"TheFirstFrameAfterACapturingPressDragsByNothingThenByTheTotalMovement",
     [](InputScene& s) { Answers(s, kMouseCaptureDrag); },
     {"move 50 50", "down", "frame", "frame", "move 60 55", "move 70 50", "frame", "frame", "up", "frame"},
     Then(kPressOnA, {"A drag 0 0", "A drag 20 0", "A release"}),
     nullptr,
     // The press and the frame after the release: none while captured.
     2},
    {"WhileCapturedThePointerOverOtherNodesChangesNothing",
     [](InputScene& s) {
       Answers(s, kMouseCaptureDrag);
       s.Node("B").SetMouseCursor(System::kMouseCursorPointer);
     },
     {"move 50 50", "down", "frame", "move 120 40", "frame", "up"},
     Then(kPressOnA, {"A drag 0 0", "A drag 70 -10", "A release"}),
     nullptr,
     1},
    {"AClickAnsweredOneLeavesTheMouseFreeWithTheObjectsCursor",
     [](InputScene& s) {
       Answers(s, kMouseCaptureClick);
       s.Node("A").SetMouseCursor(System::kMouseCursorText);
     },
     {"move 50 50", "down", "frame", "move 60 50", "frame", "up", "frame"},
     {"A enter", "mouse over A", "platform cursor 10", "A focus", "A click 0"},
     [](InputScene& s) {
       EXPECT_EQ(Processor::self.mouseMode, Processor::kMouseFree);
       EXPECT_EQ(s.GetWindow().GetShownCursor(), System::kMouseCursorText);
     },
     // The press, then a hover test in every frame after a change.
     4},
    {"AReleaseHandlerThatEndsTheCaptureIsReleasedOnce",
     [](InputScene& s) {
       Answers(s, kMouseCaptureDrag);
       s.Node("A").react = [](TestNode&, const std::string& hook) {
         if (hook == "release") Window::EndMouseCapture();
       };
     },
     {"move 50 50", "down", "frame", "up"},
     Then(kPressOnA, {"A drag 0 0", "A release"})},
    {"AReleaseHandlerThatStartsADragKeepsTheDrag",
     [](InputScene& s) {
       Answers(s, kMouseCaptureDrag);
       s.Node("A").react = [](TestNode& self, const std::string& hook) {
         if (hook == "release") self.StartDrag(System::kMouseCursorDrag, System::kMouseCursorDeny);
       };
     },
     {"move 50 50", "down", "frame", "move 20 20"},
     Then(kPressOnA, {"A drag 0 0"}),
     [](InputScene& s) {
       Window::EndMouseCapture();
       EXPECT_EQ(Processor::self.mouseMode, Processor::kMouseDragging) << "the capture's end left the drag";
       EXPECT_EQ(&desktop->GetDragSource(), &s.Node("A"));
       const Lines events = InputScene::Events();
       EXPECT_EQ(std::count(events.begin(), events.end(), "A release"), 1);
     }},
    {"AnIncrementalCaptureWhoseObjectDiesInItsReleaseStillPutsThePointerBack",
     [](InputScene& s) {
       TestNode& d = s.Node("D");
       d.click = kMouseCaptureIncremental;
       d.react = [](TestNode& self, const std::string& hook) {
         if (hook == "release") self.Detach();
       };
     },
     {"move 160 60", "down", "move 190 60", "up", "frame"},
     {"D enter", "mouse over D", "D focus", "D click 0", "platform cursor 0", "platform pointer 160 60", "D release",
      "D destroyed", "platform pointer 160 60", "platform cursor 1"},
     [](InputScene& s) { EXPECT_EQ(s.GetWindow().GetMousePosition(), (Point{160, 60})); }},
    {"AClickCaptureBehavesLikeNoCapture",
     [](InputScene& s) { Answers(s, kMouseCaptureClick); },
     {"move 50 50", "down", "frame", "move 60 50", "frame", "up", "frame"},
     kPressOnA,
     [](InputScene&) {
       EXPECT_EQ(Processor::self.mouseMode, Processor::kMouseFree);
       EXPECT_EQ(Processor::self.captureKind, Processor::kCaptureClick) << "kept until the next press";
     }},
    {"AnIncrementalCaptureHidesThePointerKeepsItOnThePressPointAndMovesWithoutLimits",
     [](InputScene& s) { Answers(s, kMouseCaptureIncremental); },
     // The platform reports each movement from the warp's target, the press point.
     {"move 50 50", "down", "move 150 50", "move 150 50", "frame", "up", "frame"},
     Then(kPressOnA, {"platform cursor 0", "platform pointer 50 50", "platform pointer 50 50", "A drag 200 0",
                      "A release", "platform pointer 50 50", "platform cursor 1"}),
     [](InputScene& s) {
       EXPECT_EQ(s.GetWindow().GetMousePosition(), (Point{50, 50}));
       EXPECT_EQ(Processor::self.captureKind, Processor::kCaptureNone);
     }},
    {"AnIncrementalRequestWithIncrementalMouseDisabledIsADragCapture",
     [](InputScene& s) {
       Answers(s, kMouseCaptureIncremental);
       Window::EnableIncrementalMouse(false);
     },
     {"move 50 50", "down", "move 250 50", "frame", "up", "frame"},
     Then(kPressOnA, {"A drag 200 0", "A release", "A leave", "mouse over null"}),
     [](InputScene& s) {
       EXPECT_EQ(s.GetWindow().GetMousePosition(), (Point{250, 50}));
     }},
    {"AWheelTurnDuringACaptureIsIgnored",
     [](InputScene& s) { Answers(s, kMouseCaptureDrag); },
     {"move 50 50", "down", "wheel", "up", "wheel"},
     Then(kPressOnA, {"A release", "A wheel 0 1"})},
    {"SecondaryAndRepeatedPressesSetTheirButtonBits",
     nullptr,
     {"move 50 50", "down-secondary", "up", "down-repeated", "up"},
     {"A enter", "mouse over A", "A focus", "A click 1", "A click 2"}},
    {"APressOnEmptySpaceTakesTheFocusFromEverything",
     nullptr,
     {"move 50 50", "down", "up", "move 120 80", "down", "up"},
     Then(kPressOnA, {"A leave", "mouse over null", "A lose focus"}),
     [](InputScene&) { EXPECT_EQ(&desktop->GetFocus(), &TreeWorld::Null()); }},
    {"LeavingTheWindowForgetsThePositionAndTheNodeUnderThePointer",
     nullptr,
     {"move 50 50", "frame", "leave", "frame"},
     {"A enter", "mouse over A", "A leave", "mouse over null"},
     [](InputScene& s) {
       EXPECT_EQ(s.GetWindow().GetMousePosition(), (Point{-1, -1}));
       EXPECT_EQ(&desktop->GetMouseOver(), &TreeWorld::Null());
     }},
    {"EnteringAgainSendsTheWindowsCursorAgain",
     [](InputScene& s) { s.Node("A").SetMouseCursor(System::kMouseCursorText); },
     {"move 50 50", "frame", "leave", "enter"},
     {"A enter", "mouse over A", "platform cursor 10", "A leave", "mouse over null", "platform cursor 10"}},

    // Keys and characters.
    {"EscapeWithoutADragIsDeliveredLikeAnyKey",
     [](InputScene& s) { s.Node("A").takesKeys = true; },
     {"focus A", "key 15", "key-up 15"},
     {"A focus", "A key 15", "handled 1", "A key up 15"}},
    {"AKeyReleasedAfterTheFocusMovedToAnotherWindowGoesToThePressedNode",
     nullptr,
     {"focus A", "key 44", "focus C", "V: repeat 44", "V: key-up 44", "V: key-up 44"},
     {"A focus", "A key 44", "handled 0", "A lose focus", "C focus", "A key 44 repeat", "handled 0", "A key up 44"}},
    {"AKeyPressedInAWindowWithoutTheFocusGoesToItsRoot",
     nullptr,
     {"focus C", "key 44", "key-up 44"},
     {"C focus", "R key 44", "handled 0", "R key up 44"}},
    {"AKeyReleaseWithoutAPressGoesNowhere", nullptr, {"focus A", "key-up 44"}, {"A focus"}},
    {"ACharacterReachesTheFocusInAnotherWindow",
     [](InputScene& s) { s.Node("C").takesKeys = true; },
     {"focus C", "char 97"},
     {"C focus", "C character 97", "handled 1"}},

    // In-window drag and drop.
    {"EscapeDuringADragCancelsItAndCountsAsHandled",
     ADragsItself,
     {"move 50 50", "down", "move 120 40", "frame", "key 15", "up"},
     Then(kDragOverBCancelled, {"handled 1"}),
     [](InputScene&) {
       EXPECT_EQ(Processor::self.mouseMode, Processor::kMouseFree);
       EXPECT_EQ(&desktop->GetDragSource(), &TreeWorld::Null());
     }},
    {"AWheelTurnDuringADragReachesTheNodeUnderThePointer",
     ADragsItself,
     {"move 50 50", "down", "move 120 40", "wheel"},
     Then(kPressStartsDrag, {"B enter", "mouse over B", "platform cursor 1", "B wheel 0 1"})},
    {"ARefusingTargetHandsTheQuestionToItsParentEveryFrameSomethingMoved",
     ADragsItself,
     {"move 50 50", "down", "move 120 10", "frame", "frame", "move 125 12", "frame", "up"},
     Then(kPressStartsDrag, {"B1 asked A", "B asked A", "B drag enter A", "drag over B", "platform cursor 9",
                             "B1 asked A", "B asked A", "B dropped A", "drag end A", "B drag leave A", "drag over null",
                             "platform cursor 11", "B1 enter", "mouse over B1", "platform cursor 1"})},
    {"ManyMovesDuringADragSearchOnceAFrame",
     ADragsItself,
     {"move 50 50", "down", "move 110 40", "move 120 40", "move 125 45", "frame", "frame"},
     kDragOverB,
     nullptr,
     // The press, the search when the drag starts, the frame after the moves.
     3},
    {"ADragReleasedOverEmptySpaceAsksNobodyAndShowsTheDefaultCursorAgain",
     ADragsItself,
     {"move 50 50", "down", "move 175 20", "frame", "up"},
     Then(kPressStartsDrag, {"drag end A", "platform cursor 1"}),
     [](InputScene&) { EXPECT_EQ(&desktop->GetMouseOver(), &TreeWorld::Null()); },
     4},
    {"AReleaseOverNoAcceptingNodeDropsOnNothingAndRestoresTheHover",
     ADragsItself,
     {"move 50 50", "down", "move 20 20", "frame", "up"},
     Then(kPressStartsDrag,
          {"A1 asked A", "A asked A", "R asked A", "drag end A", "A1 enter", "mouse over A1", "platform cursor 1"})},
    {"ADropCancelledByItsTargetStillEndsTheDragOnce",
     [](InputScene& s) {
       ADragsItself(s);
       s.Node("B").react = [](TestNode& self, const std::string& hook) {
         if (hook == "dropped") self.CancelDrag();
       };
     },
     {"move 50 50", "down", "move 120 40", "frame", "up", "key 15"},
     Then(kDragDroppedOnB, {"A key 15", "handled 0"})},
    {"LosingThePlatformFocusCancelsTheDrag",
     ADragsItself,
     {"move 50 50", "down", "move 120 40", "frame", "lose-focus"},
     Then(kDragOverBCancelled, {"A lose focus"})},
    {"AFileDragCancelsTheInWindowDragFirst",
     ADragsItself,
     {"move 50 50", "down", "move 120 40", "frame", "drag-files"},
     Then(kDragOverBCancelled, {"platform drag 1 files"})},
    {"DropDragOnANodeThatIsNotTheSourceDoesNothing",
     ADragsItself,
     {"move 50 50", "down", "move 120 40", "frame", "drop-drag B", "drop-drag A"},
     kDragDroppedOnB},
    {"TheDragHoldKeepsADetachedSourceUntilTheDragEnds",
     [](InputScene& s) {
       TestNode& d = s.Node("D");
       d.click = kMouseCaptureDrag;
       d.react = [](TestNode& self, const std::string& hook) {
         if (hook == "click") self.StartDrag(System::kMouseCursorDrag, System::kMouseCursorDeny);
       };
     },
     {"move 160 60", "down", "detach D", "up"},
     {"D enter", "mouse over D", "D focus", "D click 0", "D release", "D leave", "mouse over null", "D asked D",
      "R asked D", "platform cursor 11", "drag start D", "drag end D", "platform cursor 1", "D destroyed"},
     [](InputScene&) { EXPECT_EQ(&desktop->GetFocus(), &TreeWorld::Null()) << "the focus died with D"; }},

    // Drops from outside.
    {"DroppedFilesGoToTheFirstAncestorThatTakesThem",
     [](InputScene& s) { s.Node("A").takesDrop = true; },
     {"move 20 20", "drop-files"},
     {"A1 enter", "mouse over A1", "A1 files /a /b", "A files /a /b"}},
    {"DroppedTextIsOfferedUpToTheRootAsNarrowText",
     nullptr,
     {"move 20 20", "drop-text"},
     {"A1 enter", "mouse over A1", "A1 text hello", "A text hello", "R text hello"}},
    {"AnExternalDropEndsACaptureWithoutACall",
     [](InputScene& s) { Answers(s, kMouseCaptureDrag); },
     {"move 50 50", "down", "drop-text", "up"},
     Then(kPressOnA, {"A text hello", "R text hello"}),
     [](InputScene&) { EXPECT_EQ(Processor::self.mouseMode, Processor::kMouseFree); }},

    // The frame's hover tracking.
    {"APointerAtRestSeesTheNodeUnderItMoveAway",
     nullptr,
     {"move 50 50", "frame", "place A 0 60", "frame"},
     {"A enter", "mouse over A", "A leave", "mouse over null"},
     nullptr,
     2},
    {"MovingWithinOneNodeCallsNothing",
     nullptr,
     {"move 50 50", "frame", "move 60 60", "frame"},
     {"A enter", "mouse over A"},
     nullptr,
     2},
    {"MovingFromOneNodeToAnotherInOneFrameLeavesBeforeEntering",
     nullptr,
     {"move 50 50", "frame", "move 70 70", "move 120 40", "frame"},
     {"A enter", "mouse over A", "A leave", "B enter", "mouse over B"},
     nullptr,
     2},
    {"AMovementAfterAnotherWindowRefreshedIsLookedAtWhereItHappened",
     nullptr,
     {"move 50 50", "frame", "V: refresh", "move 120 40", "frame"},
     {"A enter", "mouse over A", "A leave", "B enter", "mouse over B"},
     nullptr,
     2},
    {"AFrameAfterManyMovesTestsOnce",
     nullptr,
     {"move 10 10", "move 50 50", "move 120 40", "move 160 60", "frame", "frame"},
     {"D enter", "mouse over D"},
     nullptr,
     1},
    {"APointerOverTheContentButNoChildShowsTheDefaultCursor",
     [](InputScene& s) { s.Node("A").SetMouseCursor(System::kMouseCursorText); },
     {"move 50 50", "frame", "move 175 20", "frame"},
     {"A enter", "mouse over A", "platform cursor 10", "A leave", "mouse over null", "platform cursor 1"},
     [](InputScene&) { EXPECT_EQ(&desktop->GetMouseOver(), &TreeWorld::Null()); },
     2},
    {"ANodeTheLeavingNodeDestroysIsNotEntered",
     [](InputScene& s) {
       TestNode& d = s.Node("D");
       s.Node("A").react = [&d](TestNode&, const std::string& hook) {
         if (hook == "leave") d.Detach();
       };
     },
     {"move 50 50", "frame", "move 160 60", "frame"},
     {"A enter", "mouse over A", "A leave", "D destroyed", "mouse over null"}},
    {"ACursorChangeOfTheNodeUnderThePointerReachesThePlatformAtTheNextFrame",
     nullptr,
     {"move 50 50", "frame", "cursor A 8", "frame"},
     {"A enter", "mouse over A", "platform cursor 8"},
     nullptr,
     2},
};

class InputTest : public TreeTest, public ::testing::WithParamInterface<Case> {};

TEST_P(InputTest, ReportsReachTheNodesTheCaseSays) {
  const Case& test = GetParam();
  InputScene scene(*mWorld);
  const TestNode* probe = test.hitTests >= 0 ? &scene.AddProbe() : nullptr;
  if (test.setup) test.setup(scene);
  scene.Play(test.steps);
  EXPECT_EQ(InputScene::Events(), test.events);
  if (probe) {
    EXPECT_EQ(probe->hits, static_cast<unsigned int>(test.hitTests)) << "hit tests";
  }
  if (test.check) test.check(scene);
}

INSTANTIATE_TEST_SUITE_P(Input, InputTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(InputTest, EachCaptureRequestLeavesItsMouseModeAndCaptureKind) {
  struct Expected {
    Return request;
    bool incremental;
    Processor::MouseMode mode;
    Processor::CaptureKind kind;
  };
  constexpr Expected kExpected[] = {
      {kMouseCaptureNone, true, Processor::kMouseFree, Processor::kCaptureNone},
      {kMouseCaptureClick, true, Processor::kMouseFree, Processor::kCaptureClick},
      {kMouseCaptureDrag, true, Processor::kMouseCaptured, Processor::kCaptureDrag},
      {kMouseCaptureIncremental, true, Processor::kMouseCaptured, Processor::kCaptureIncremental},
      {kMouseCaptureIncremental, false, Processor::kMouseCaptured, Processor::kCaptureDrag},
  };
  InputScene scene(*mWorld);
  for (const Expected& expected : kExpected) {
    Window::EnableIncrementalMouse(expected.incremental);
    EXPECT_EQ(Window::IncrementalMouseEnabled(), expected.incremental);
    scene.Node("A").click = expected.request;
    scene.Play(Lines{"move 50 50", "down"});
    EXPECT_EQ(Processor::self.mouseMode, expected.mode) << static_cast<int>(expected.request);
    EXPECT_EQ(Processor::self.captureKind, expected.kind) << static_cast<int>(expected.request);
    EXPECT_EQ(Processor::self.anchor, (Point{50, 50}));
    scene.Play("up");
  }
}

TEST_F(InputTest, EveryReportButAMovementCountsOneChangeInsideGraphicsAccess) {
  InputScene scene(*mWorld);
  struct Report {
    const char* step;
    unsigned int changes;
  };
  constexpr Report kReports[] = {{"move 10 10", 0}, {"down", 1},    {"up", 1},    {"wheel", 1}, {"key 44", 1},
                                 {"key-up 44", 1},  {"char 97", 1}, {"leave", 1}, {"enter", 1}, {"drop-text", 1}};
  RecordingRenderer& renderer = GetRenderer();
  for (const Report& report : kReports) {
    const unsigned int before = desktop->GetChangeCount();
    const unsigned int begins = renderer.begins;
    scene.Play(report.step);
    EXPECT_EQ(desktop->GetChangeCount() - before, report.changes) << report.step;
    EXPECT_EQ(renderer.begins - begins, report.changes) << report.step;
    EXPECT_EQ(Context::st_count, 0u);
  }
}

}  // namespace
}  // namespace Vantor::GLX::Core::Testing
