/*
 * Drives a List's drag-to-reorder from press to release and checks both the messages sent to the
 * owner and the positions of the sliding items. The fixture's owner writes each ListReorder into a
 * log string, so a whole exchange is compared as text. A press and a drag past the threshold begin
 * a reorder, further drags pick a target from the pointer, OnClock moves the items a frame at a
 * time, and the release ends it. While it runs, the list holds a reorder container under its
 * default key and the standard layout stays out.
 */
#include "framework/gui/widgets/AxisReorderContainer.h"
#include "framework/gui/widgets/List.h"

#include "framework/gui/library/AutoScroll.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Window.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Drag-to-reorder driven as the window drives it (press, drags, release on
// an item), in a window without a platform whose pointer the test places.

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;

constexpr Key32 kItemSize{"item"};
// Plain numbers in the tests rest on this height: the items start at 0, 20, 40 and 60, so a
// pointer at 45 is inside item 2.
constexpr float kItemHeight = 20;

/// "stage:from>to" of a ListReorder.
std::string Entry(Msg& msg) {
  // The fallback of 99 lies outside any list made here, so an absent index shows up in the log.
  // "1:0>2" reads as stage 1, kTransactionPerform, from index 0 to 2. Stage 0 opens a reorder, 2
  // ends one with a move and 3 ends one in place.
  const auto stage = Setter<Transaction>::Get(msg, Property::kStage, kNoTransaction);
  const unsigned int from = Setter<unsigned int>::Get(msg, Property::kFrom, 99);
  const unsigned int to = Setter<unsigned int>::Get(msg, Property::kTo, 99);
  return std::to_string(stage) + ":" + std::to_string(from) + ">" + std::to_string(to);
}

/// A list of four 20-unit items in an owner that writes down every
/// ListReorder it hears and grants or refuses the performs.
class ListReorderTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    window = new (Vantor::Heap{}) Window();
    owner = new (Vantor::Heap{}) Testing::Holder();
    window->SetContent(*owner);
    owner->SetHandler(MsgID::kListReorder, [this](Object&, Msg& msg) {
      log += (log.empty() ? "" : " ") + Entry(msg);
      // The flag is read when the message arrives, so a test may change it after SetUp. A refusal
      // goes into the message through AllowEvent; the handler still returns true, because being
      // handled and being granted are separate answers.
      if (!grantPerform && Setter<Transaction>::Get(msg, Property::kStage, kNoTransaction) == kTransactionPerform)
        AllowEvent(msg, false);
      return true;
    });
    MakeList(4);
  }
  void TearDown() override {
    list = nullptr;
    owner = nullptr;
    window = nullptr;
    HeldLibraryTest::TearDown();
  }

  void MakeList(unsigned int count) {
    // The owner holds the old list as a child, so replacing the fixture's reference alone would
    // leave that list in the tree.
    if (list.Get()) list->Detach();
    list = new (Vantor::Heap{}) List();
    list->SetParent(*owner);
    items.clear();
    for (unsigned int i = 0; i < count; ++i) {
      auto* item = new (Vantor::Heap{}) Object();  // held by the list
      SetBounds(*item, kItemSize, {100, kItemHeight}, kLarge);
      item->SetParent(*list);
      items.push_back(item);
    }
    // Only the list is refreshed here, not its parents, so its rect is set by hand before its
    // items are laid out.
    list->Core::Object::SetRect({0, 0, 300, 200});
    Refresh();
  }
  void Refresh() { Core::Object::Internal::Refresh(*list); }
  float Y(unsigned int i) const { return items[i]->GetPosition().y; }

  /// The pointer at y in the list's coordinates.
  void PointAt(float y) {
    // Turns a list coordinate into a window coordinate by scaling it and adding the list's
    // absolute position. With the list at the origin and scale 1, y = 45 becomes (10, 45).
    const AbsolutePosition abs = GetAbs(*list);
    window->SetMousePosition({abs.position.x + 10, abs.position.y + y * abs.scale.y});
  }
  /// Presses item i and drags it past the threshold, which starts the reorder.
  void Grab(unsigned int i) {
    // The pointer stays 5 units inside item i and the drag of 6 passes the threshold of 4. This
    // sends the begin only; a target is asked for by the next drag.
    PointAt(Y(i) + 5);
    items[i]->OnMouseClick(0);
    items[i]->OnMouseDrag({0, 6});
  }
  // Here y is a place in the list, not a distance. The pointer is moved first because the target
  // is found from where it stands.
  void DragTo(unsigned int grabbed, float y) {
    PointAt(y);
    items[grabbed]->OnMouseDrag({0, y});
  }
  // Null while no reorder runs, which is how the tests tell that one has ended.
  List::ReorderContainer* Container() { return Setter<List::ReorderContainer>::Get(*list, Key32()); }
  List::AxisReorderContainer<Detail::YAxis>& Running() {
    // Call this only between a Grab that started a reorder and its release: the pointer is not
    // checked, and the cast relies on the list running along y.
    return static_cast<List::AxisReorderContainer<Detail::YAxis>&>(*Container());
  }

  Reference<Window, false> window;
  Reference<Object, false> owner;
  Reference<List, false> list;
  // Plain pointers that the list keeps alive. They are valid only until the list dies or MakeList
  // replaces it.
  std::vector<Object*> items;
  std::string log;
  bool grantPerform = true;
};

TEST_F(ListReorderTest, TheItemsStartOneBelowTheOther) {
  for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(Y(i), i * kItemHeight) << i;
}

TEST_F(ListReorderTest, ADragOfTheSelectedItemAsksAndOnReleaseReportsTheMoveWithTheOldOrderBack) {
  list->Select(0);
  const System::MouseCursor cursor = list->GetMouseCursor();
  Grab(0);
  EXPECT_EQ(log, "0:0>0");
  ASSERT_TRUE(list->IsReordering());
  EXPECT_TRUE(items[0]->CheckState(List::kReorderState.key));
  EXPECT_EQ(list->GetFirst(), items[0]) << "drawn on top";
  EXPECT_EQ(list->GetMouseCursor(), System::kMouseCursorPointer);
  // Item 2 starts at 40, above the pointer, and item 3 at 60, below it, so the target is 2. It
  // differs from the source, which is why the release reports stage 2.
  DragTo(0, 45);
  EXPECT_EQ(log, "0:0>0 1:0>2");
  items[0]->OnMouseRelease();
  EXPECT_EQ(log, "0:0>0 1:0>2 2:0>2");
  EXPECT_FALSE(list->IsReordering());
  EXPECT_EQ(Container(), nullptr);
  for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(list->GetItem(i), items[i]) << "the list does not move its children";
  EXPECT_FALSE(items[0]->CheckState(List::kReorderState.key));
  EXPECT_EQ(list->GetMouseCursor(), cursor);
}

TEST_F(ListReorderTest, AnOwnerRefusingEveryPerformKeepsTheItemInPlace) {
  grantPerform = false;
  list->Select(0);
  Grab(0);
  // The owner is asked for 2, then for 1. The next step back would be the source itself, which
  // needs no permission, so the target stays 0 and the release reports stage 3.
  DragTo(0, 45);
  EXPECT_EQ(Running().GetTargetIndex(), 0u);
  items[0]->OnMouseRelease();
  EXPECT_EQ(log, "0:0>0 1:0>2 1:0>1 3:0>0") << "each refusal steps back towards the source";
}

TEST_F(ListReorderTest, DraggingAwayAndBackEndsInPlace) {
  list->Select(1);
  Grab(1);
  DragTo(1, 65);
  // The way back is asked for like any other target, giving "1:1>1". With source and target equal
  // again, the release ends in place.
  DragTo(1, 25);
  items[1]->OnMouseRelease();
  EXPECT_EQ(log, "0:1>1 1:1>3 1:1>1 3:1>1");
}

struct CandidateCase {
  const char* name;
  float y;
  unsigned int candidate;
};

class ListCandidate : public ListReorderTest, public ::testing::WithParamInterface<CandidateCase> {};

TEST_P(ListCandidate, IsTheLastItemStartingStrictlyAboveThePointer) {
  list->Select(1);
  Grab(1);
  DragTo(1, GetParam().y);
  EXPECT_EQ(log, "0:1>1 1:1>" + std::to_string(GetParam().candidate));
}

// The starts are 0, 20, 40 and 60. At exactly 40 the third item does not count as above the
// pointer, so the answer is 1. At 0 and -10 no item does, and the first is taken.
const CandidateCase kCandidates[] = {
    {"AboveTheFirstItem", -10, 0}, {"OnTheFirstStart", 0, 0}, {"JustBelowTheFirstStart", 0.5f, 0},
    {"OnTheThirdStart", 40, 1},    {"InsideTheThird", 45, 2}, {"BelowTheLastStart", 190, 3},
};

INSTANTIATE_TEST_SUITE_P(List, ListCandidate, ::testing::ValuesIn(kCandidates),
                         [](const ::testing::TestParamInfo<CandidateCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ListReorderTest, OnlyAListOfSeveralItemsWithExactlyOneSelectedReorders) {
  struct Case {
    unsigned int items;
    std::vector<unsigned int> selected;
  };
  // One item, two selected and none selected: each case breaks one of the conditions.
  for (const Case& c : {Case{1, {0}}, Case{4, {0, 1}}, Case{4, {}}}) {
    MakeList(c.items);
    for (unsigned int i : c.selected) items[i]->SetState(kSelectedState);
    Data::Dynamic index;
    Setter<unsigned int>::Set(index, Property::kIndex, 0);
    // The drag message is emitted directly, because a real press would select the pressed item and
    // so undo the selection under test.
    EXPECT_TRUE(Event::Emit(*list, MsgID::kListDrag, std::move(index))) << "the list swallows its drag";
    EXPECT_FALSE(list->IsReordering()) << c.items << " items, " << c.selected.size() << " selected";
  }
  EXPECT_EQ(log, "");
}

TEST_F(ListReorderTest, ARefusedBeginStartsNothing) {
  // Refuses whatever stage it hears, whereas grantPerform = false refuses only the performs.
  owner->SetHandler(MsgID::kListReorder, [this](Object&, Msg& msg) {
    log += Entry(msg);
    AllowEvent(msg, false);
    return true;
  });
  list->Select(0);
  Grab(0);
  EXPECT_EQ(log, "0:0>0");
  EXPECT_FALSE(list->IsReordering());
}

struct ThresholdCase {
  const char* name;
  Point drag;
  bool starts;
};

class ListDragThreshold : public ListReorderTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(ListDragThreshold, StartsOnceTheMoveExceedsFourUnits) {
  list->Select(0);
  PointAt(5);
  items[0]->OnMouseClick(0);
  items[0]->OnMouseDrag(GetParam().drag);
  EXPECT_EQ(list->IsReordering(), GetParam().starts);
  EXPECT_EQ(log, GetParam().starts ? "0:0>0" : "");
  // Starts the reorder if the first drag fell short. If that one had already started it, this must
  // not send a second begin: the last "0:" in the log has to be at its very front.
  items[0]->OnMouseDrag({0, 30});
  EXPECT_TRUE(list->IsReordering());
  EXPECT_EQ(log.rfind("0:"), 0u) << "one begin per press: " << log;
}

// The magnitudes of x and y are added: 3 + 1 = 4 does not exceed the limit, 2 + 2.001 does. By
// straight-line distance the second drag would be the shorter one, about 2.8 against 3.2.
const ThresholdCase kThresholds[] = {
    {"ExactlyFourIsAClick", {3, -1}, false},
    {"JustAboveFour", {-2, 2.001f}, true},
    {"DownwardsOnly", {0, 5}, true},
};

INSTANTIATE_TEST_SUITE_P(List, ListDragThreshold, ::testing::ValuesIn(kThresholds),
                         [](const ::testing::TestParamInfo<ThresholdCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ListReorderTest, APressOnAnUnselectedItemSelectsItAlone) {
  list->Select(2);
  PointAt(5);
  items[0]->OnMouseClick(0);
  AbstractList::Selection selection;
  list->OnGetSelection(selection);
  ASSERT_EQ(selection.GetSize(), 1u);
  EXPECT_EQ(selection[0].key, 0u);
  items[0]->OnMouseRelease();
}

TEST_F(ListReorderTest, TheFirstFrameMovesEachItemTheFlooredShareOfItsDistance) {
  list->Select(0);
  Grab(0);
  DragTo(0, 45);
  // Order 1, 2, 0, 3: slots 0, 20, 40, 60.
  for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(Running().GetSlot(i), i * kItemHeight);
  // Clears the pending marks, so the dirty bits checked further down come from the clock call
  // alone.
  Refresh();
  Running().OnClock(0.025f);
  // r = 0.01^(0.0251 / 0.35) = 0.7187: 40 * r = 28.75 and 20 * r = 14.37 of the distance remain.
  EXPECT_EQ(Y(0), 12);
  EXPECT_EQ(Y(1), 14);
  EXPECT_EQ(Y(2), 34);
  EXPECT_EQ(Y(3), 60);
  EXPECT_EQ(list->GetDirtyBits(), Core::Object::kDirtyRedraw) << "redraw marks only";
  items[0]->OnMouseRelease();
}

TEST_F(ListReorderTest, ItemsNeverPassTheirSlotsAndLandOnThem) {
  list->Select(3);
  Grab(3);
  DragTo(3, 5);  // order 3, 0, 1, 2
  // Indexed by item: item 3 takes the first place, and the others each move down by one.
  const float slots[4] = {20, 40, 60, 0};
  for (int frame = 0; frame < 40; ++frame) {
    float before[4];
    for (unsigned int i = 0; i < 4; ++i) before[i] = Y(i);
    Running().OnClock(0.025f);
    for (unsigned int i = 0; i < 4; ++i) {
      EXPECT_EQ(Y(i), std::floor(Y(i))) << "whole units";
      EXPECT_LE(std::fabs(Y(i) - slots[i]), std::fabs(before[i] - slots[i])) << i << " at frame " << frame;
      // Both factors have the same sign while an item stays on its side of the slot, and the
      // product is 0 once it has landed. Landing is certain because a last unit floors to 0.
      EXPECT_GE((Y(i) - slots[i]) * (before[i] - slots[i]), 0) << i << " passed its slot at frame " << frame;
    }
  }
  for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(Y(i), slots[i]) << i;
  items[3]->OnMouseRelease();
}

TEST_F(ListReorderTest, AFrameOfTheSlideMakesNoHeapCall) {
  list->Select(0);
  Grab(0);
  DragTo(0, 65);
  List::ReorderContainer& running = *Container();
  // One frame runs before the counter exists, so work done only once at the start is not counted.
  // The counter is stopped before the checks for the same reason.
  running.OnClock(0.025f);
  Vantor::Testing::AudioThreadCounter counter;
  for (int frame = 0; frame < 20; ++frame) running.OnClock(0.025f);
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  items[0]->OnMouseRelease();
}

TEST_F(ListReorderTest, TheLayoutStaysOutUntilTheReorderEnds) {
  list->Select(0);
  Grab(0);
  DragTo(0, 45);
  Running().OnClock(0.025f);
  // Asks for a full layout, which would put the items back at multiples of 20 if it were let
  // through.
  list->RebuildLayout(true);
  Refresh();
  EXPECT_EQ(Y(0), 12) << "a rebuild during the reorder leaves the items where the slide put them";
  items[0]->OnMouseRelease();
  Refresh();
  // The owner granted the move but did not carry it out, so the layout brings back the old order.
  for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(Y(i), i * kItemHeight) << "laid out again";
}

TEST_F(ListReorderTest, PaddingIsLeftOutOfEveryPosition) {
  Reference<Style> padded = Testing::MakeStyle();
  Testing::PutNumbers(*padded, "padding", {10});
  list->SetStyle(*padded);
  Refresh();
  ASSERT_EQ(Y(0), 10);
  list->Select(0);
  Grab(0);
  DragTo(0, 45);  // 35 past the content edge: item 1's start, 20, is the last above it
  // If the padding were counted in, 45 would lie past item 2's start of 40 and the target would be
  // 2.
  EXPECT_EQ(log, "0:0>0 1:0>1");
  for (int frame = 0; frame < 40; ++frame) Running().OnClock(0.025f);
  // Place 1 starts at 20 and the padding adds 10. Item 1 goes to place 0, at 10.
  EXPECT_EQ(Y(0), 30);
  EXPECT_EQ(Y(1), 10);
  items[0]->OnMouseRelease();
}

TEST_F(ListReorderTest, AReorderAutoScrollsTheEnclosingViewPortWhileItRuns) {
  Reference<ViewPort> port(new (Vantor::Heap{}) ViewPort(*Vantor::Detail::NullInstance<ViewPort::View>::instance));
  port->SetParent(*owner);
  list->SetParent(*port);
  Refresh();
  using AutoScroll = ViewPort::Private::AutoScroll;
  list->Select(0);
  Grab(0);
  // The scroll entry lives in the port, not the list, and only while the reorder runs; after the
  // release the same lookup gives null.
  const AutoScroll* scroll = Setter<AutoScroll>::Get(*port, Key32());
  ASSERT_NE(scroll, nullptr);
  EXPECT_FLOAT_EQ(scroll->step, 0.25f);
  EXPECT_FALSE(scroll->always);
  items[0]->OnMouseRelease();
  EXPECT_EQ((Setter<AutoScroll>::Get(*port, Key32())), nullptr);
  port->Detach();
}

// A reorder replaced by another used to end after the new one began: its end
// made the list forget the new one (the layout came back under it), took the
// new one's frame clock and lifted its item's state.
TEST_F(ListReorderTest, ASecondReorderEndsTheFirstAndKeepsTheLayoutOut) {
  list->Select(0);
  Grab(0);
  Data::Dynamic index;
  Setter<unsigned int>::Set(index, Property::kIndex, 0);
  Event::Emit(*list, MsgID::kListDrag, std::move(index));
  // The second begin is granted before the first reports its end. The checks that follow make sure
  // this late end does not undo the second one's item state, drawing order or layout.
  EXPECT_EQ(log, "0:0>0 0:0>0 3:0>0") << "the first reported its end";
  // The first container is gone, its end in the log; the second may be made at its freed address, so only
  // its presence tells it apart.
  EXPECT_NE(Container(), nullptr);
  EXPECT_TRUE(list->IsReordering());
  EXPECT_TRUE(items[0]->CheckState(List::kReorderState.key));
  EXPECT_EQ(list->GetFirst(), items[0]);
  DragTo(0, 45);
  Running().OnClock(0.025f);
  EXPECT_EQ(Y(0), 12) << "the second slides";
  list->RebuildLayout(true);
  Refresh();
  // During a reorder both slots hold the same do-nothing function, so equality means the layout is
  // out; the standard pair differs.
  EXPECT_EQ(list->GetAlignFunction(), list->GetAccommodateFunction()) << "both do nothing while the second runs";
  items[0]->OnMouseRelease();
  EXPECT_FALSE(list->IsReordering());
  Refresh();
  EXPECT_NE(list->GetAlignFunction(), list->GetAccommodateFunction()) << "the standard layout is back";
}

TEST_F(ListReorderTest, LettingTheListGoMidDragEndsTheReorder) {
  list->Select(0);
  Grab(0);
  // Keeps the item alive past its list, so its state can still be read at the end.
  const Reference<Object> dragged(items[0]);
  // Takes the list from the owner, and the next line drops the fixture's reference. Both are
  // needed for the list to die in the middle of the drag.
  list->Detach();
  list = nullptr;
  EXPECT_FALSE(dragged->CheckState(List::kReorderState.key));
}

}  // namespace
}  // namespace Vantor::GLX
