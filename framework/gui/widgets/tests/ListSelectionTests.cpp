#include "framework/gui/widgets/List.h"

#include "framework/core/ObjectOf.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/widgets/Window.h"
#include "framework/gui/widgets/tests/SplitPanes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// The selection model without held modifier keys (the X server tests add
// them): presses, releases, drags and keys reach the items and the list as
// the window delivers them; the owner writes down every request and event.

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;

enum Gesture : unsigned char { kClick, kRightClick, kDoubleClick, kKey };

struct Step {
  Gesture gesture;
  unsigned int at;  ///< the item, or the key code
};

struct SelectionCase {
  const char* name;
  AbstractList::Mode mode;
  std::vector<unsigned int> before;
  std::vector<Step> steps;
  std::vector<unsigned int> after;
  const char* log;  ///< +i / -i granted requests, L i loads, R i removals
};

void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.name; }

class ListSelectionTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    window = new (Vantor::Heap{}) Window();
    owner = new (Vantor::Heap{}) Testing::Holder();
    window->SetContent(*owner);
    owner->SetHandler(MsgID::kListSelect, [this](Object&, Msg& msg) {
      const bool state = Setter<bool>::Get(msg, Property::kState, false);
      Write((state ? "+" : "-") + std::to_string(Setter<unsigned int>::Get(msg, Property::kIndex, 99)));
      if (refuse) AllowEvent(msg, false);
      if (destroyInHandler) list->Detach();
      return true;
    });
    Tell(MsgID::kListLoad, "L");
    Tell(MsgID::kListRequestRemove, "R");
    Tell(MsgID::kListDrag, "D");
    list = new (Vantor::Heap{}) List();  // held by the owner
    list->SetParent(*owner);
    for (unsigned int i = 0; i < 4; ++i) {
      auto* item = new (Vantor::Heap{}) Object();  // held by the list
      item->SetParent(*list);
      items.push_back(item);
    }
  }
  void TearDown() override {
    owner = nullptr;
    window = nullptr;
    HeldLibraryTest::TearDown();
  }

  void Tell(Key32 id, const char* letter) {
    owner->SetHandler(id, [this, letter](Object&, Msg& msg) {
      Write(letter + std::to_string(GetEventIndex(msg, msg.GetID())));
      return true;
    });
  }
  void Write(const std::string& entry) { log += (log.empty() ? "" : " ") + entry; }

  void Preselect(const std::vector<unsigned int>& indices) {
    for (unsigned int i : indices) items[i]->SetState(kSelectedState);
  }
  std::vector<unsigned int> Selected() {
    AbstractList::Selection selection;
    list->OnGetSelection(selection);
    std::vector<unsigned int> indices;
    for (unsigned int i = 0; i < selection.GetSize(); ++i) indices.push_back(selection[i].key);
    return indices;
  }
  bool Press(System::KeyCode key) {
    Event msg(MsgID::kKeyDown);
    Setter<System::KeyCode>::Set(msg, Property::kKeycode, key);
    return &list->Emit(msg) != &Null();
  }
  void Play(const Step& step) {
    if (step.gesture == kKey) {
      Press(static_cast<System::KeyCode>(step.at));
      return;
    }
    Object& item = *items[step.at];
    item.OnMouseClick(step.gesture == kRightClick ? 1 : step.gesture == kDoubleClick ? 2 : 0);
    item.OnMouseRelease();
  }

  Reference<Window, false> window;
  Reference<Object, false> owner;
  List* list = nullptr;
  std::vector<Object*> items;
  std::string log;
  bool refuse = false;
  bool destroyInHandler = false;
};

class ListSelectionTable : public ListSelectionTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(ListSelectionTable, GesturesChangeTheSelectionThroughTheOwner) {
  const SelectionCase& c = GetParam();
  list->SetSelectionMode(c.mode);
  Preselect(c.before);
  for (const Step& step : c.steps) Play(step);
  EXPECT_EQ(Selected(), c.after);
  EXPECT_EQ(log, c.log);
}

using enum AbstractList::Mode;
constexpr unsigned int kUp = System::kKeyUp;
constexpr unsigned int kDown = System::kKeyDown;

const SelectionCase kSelectionCases[] = {
    {"SingleClickReplaces", kSingle, {1}, {{kClick, 3}}, {3}, "-1 +3"},
    {"MultiPlainClickReplaces", kMulti, {0, 1}, {{kClick, 3}}, {3}, "-1 -0 +3"},
    {"ReleaseOnOneOfSeveralCollapsesToIt", kMulti, {0, 2}, {{kClick, 2}}, {2}, "-2 -0 +2"},
    {"ReleaseOnTheOnlySelectedLoadsIt", kSingle, {2}, {{kClick, 2}}, {2}, "L2"},
    {"DoubleClickOnTheSelectedLoadsIt", kMulti, {1, 2}, {{kDoubleClick, 2}}, {1, 2}, "L2"},
    {"ToggleClickOnTheSelectedDeselects", kToggle, {1, 2}, {{kClick, 2}}, {1}, "-2"},
    {"ToggleClickOnAnotherAdds", kToggle, {1}, {{kClick, 3}}, {1, 3}, "+3"},
    {"RightPressOnAnUnselectedSelectsIt", kSingle, {0}, {{kRightClick, 2}}, {2}, "-0 +2"},
    {"RightPressOnTheSelectedKeepsIt", kMulti, {0, 2}, {{kRightClick, 2}}, {0, 2}, ""},
    {"DownStepsToTheNext", kSingle, {1}, {{kKey, kDown}}, {2}, "-1 +2"},
    {"DownOnTheLastWrapsToTheFirst", kSingle, {3}, {{kKey, kDown}}, {0}, "-3 +0"},
    {"UpOnTheFirstWrapsToTheLast", kMulti, {0}, {{kKey, kUp}}, {3}, "-0 +3"},
    {"DownWithNothingSelectedTakesTheFirst", kSingle, {}, {{kKey, kDown}}, {0}, "+0"},
    {"UpWithNothingSelectedTakesTheLast", kToggle, {}, {{kKey, kUp}}, {3}, "+3"},
    {"LeftIsNoStepAlongY", kSingle, {1}, {{kKey, System::kKeyLeft}}, {1}, ""},
    {"ReturnLoadsTheFirstSelected", kMulti, {1, 3}, {{kKey, System::kKeyReturn}}, {1, 3}, "L1"},
    {"BackspaceAsksToRemove", kMulti, {2, 3}, {{kKey, System::kKeyBackspace}}, {2, 3}, "R2"},
    {"DeleteAsksToRemove", kSingle, {1}, {{kKey, System::kKeyDelete}}, {1}, "R1"},
    {"ToggleStepStillReplaces", kToggle, {1, 2}, {{kKey, kDown}}, {3}, "-2 -1 +3"},
};

INSTANTIATE_TEST_SUITE_P(List, ListSelectionTable, ::testing::ValuesIn(kSelectionCases),
                         [](const ::testing::TestParamInfo<SelectionCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ListSelectionTest, KeysWithoutASelectionOrOfNoUseAreNotHandled) {
  EXPECT_FALSE(Press(System::kKeyReturn));
  EXPECT_FALSE(Press(System::kKeyDelete));
  EXPECT_FALSE(Press(System::kKeyA)) << "A without Command";
  EXPECT_FALSE(Press(System::kKeyD));
  EXPECT_FALSE(Press(System::kKeyTab));
  EXPECT_TRUE(Press(System::kKeyDown));
}

TEST_F(ListSelectionTest, AlongXTheStepsAreLeftAndRight) {
  list->SetFlow(kFlowX);
  Preselect({1});
  EXPECT_TRUE(Press(System::kKeyRight));
  EXPECT_EQ(Selected(), std::vector<unsigned int>{2});
  EXPECT_TRUE(Press(System::kKeyLeft));
  EXPECT_EQ(Selected(), std::vector<unsigned int>{1});
  EXPECT_FALSE(Press(System::kKeyDown));
}

TEST_F(ListSelectionTest, SelectAllAddsEveryItemAfterDeselectingHighestFirst) {
  list->SetSelectionMode(kMulti);
  Preselect({1, 3});
  list->SelectAll();
  EXPECT_EQ(Selected(), (std::vector<unsigned int>{0, 1, 2, 3}));
  EXPECT_EQ(log, "-3 -1 +0 +1 +2 +3");
  log.clear();
  list->Select(2);
  EXPECT_EQ(Selected(), std::vector<unsigned int>{2}) << "adding ends with the select-all";
}

TEST_F(ListSelectionTest, SelectAllDoesNothingInSingleMode) {
  Preselect({1});
  list->SelectAll();
  EXPECT_EQ(Selected(), std::vector<unsigned int>{1});
  EXPECT_EQ(log, "");
}

TEST_F(ListSelectionTest, ARangeStepInSingleModeLeavesTheHighestSelected) {
  Preselect({1});
  EXPECT_TRUE(list->SelectNext(true));
  EXPECT_EQ(Selected(), std::vector<unsigned int>{2});
  log.clear();
  EXPECT_TRUE(list->SelectPrev(true));
  EXPECT_EQ(Selected(), std::vector<unsigned int>{2}) << "the previous, then the current again";
  EXPECT_EQ(log, "-2 +1 -1 +2");
}

TEST_F(ListSelectionTest, ARangeStepInToggleModeAddsTheSpan) {
  list->SetSelectionMode(kToggle);
  Preselect({1});
  EXPECT_TRUE(list->SelectNext(true));
  EXPECT_EQ(Selected(), (std::vector<unsigned int>{1, 2}));
  list->SelectNext(false);
  list->SelectNext(true);
  EXPECT_EQ(Selected(), (std::vector<unsigned int>{0, 1, 2, 3})) << "a wrap spans from 0 to the last";
}

TEST_F(ListSelectionTest, TheStyleKeySetsTheMode) {
  struct Case {
    const char* value;
    AbstractList::Mode mode;
  };
  for (const Case& c :
       {Case{"toggle", kToggle}, Case{"nonsense", kToggle}, Case{"multi", kMulti}, Case{"single", kSingle}}) {
    ObjectOf<Key32> value{Key32(c.value)};
    (*list)(Key32("SetMode"), value);
    EXPECT_EQ(list->GetSelectionMode(), c.mode) << c.value;
  }
}

TEST_F(ListSelectionTest, AModeBeyondToggleKeepsTheWaySelectionsAdd) {
  list->SetSelectionMode(kToggle);
  list->SetSelectionMode(static_cast<AbstractList::Mode>(7));
  Preselect({1});
  list->Select(2);
  EXPECT_EQ(Selected(), (std::vector<unsigned int>{1, 2}));
}

TEST_F(ListSelectionTest, AnOwnerRefusingEverySelectionKeepsItAndArmsNothing) {
  refuse = true;
  list->SetSelectionMode(kMulti);
  Preselect({1});
  Play({kClick, 2});
  Play({kKey, kDown});
  list->SelectAll();
  items[2]->OnMouseClick(0);
  items[2]->OnMouseDrag({0, 10});
  items[2]->OnMouseRelease();
  EXPECT_EQ(Selected(), std::vector<unsigned int>{1});
  EXPECT_EQ(log, "-1 +2 -1 -1 +2 -1 +0 +1 +2 +3 -1 +2") << "no drag from a refused press";
}

TEST_F(ListSelectionTest, AReleaseAfterADragKeepsTheMultipleSelection) {
  list->SetSelectionMode(kMulti);
  Preselect({0, 1});
  items[1]->OnMouseClick(0);
  items[1]->OnMouseDrag({2, -2.001f});
  items[1]->OnMouseRelease();
  EXPECT_EQ(Selected(), (std::vector<unsigned int>{0, 1}));
  EXPECT_EQ(log, "") << "the list keeps a drag of several items to itself";
}

TEST_F(ListSelectionTest, APressOnTheListItselfIsNotHandled) {
  Preselect({1});
  EXPECT_EQ(list->OnMouseClick(0), Core::kMouseCaptureClick) << "nobody took it";
  EXPECT_EQ(Selected(), std::vector<unsigned int>{1});
  EXPECT_EQ(log, "");
}

TEST_F(ListSelectionTest, ARightPressPassesOnAfterSelecting) {
  bool heard = false;
  owner->SetHandler(MsgID::kMouseDown, [&](Object&, Msg&) { return heard = true; });
  items[2]->OnMouseClick(1);
  EXPECT_TRUE(heard);
  EXPECT_EQ(Selected(), std::vector<unsigned int>{2});
}

// Stepping and deselecting went on calling into a list its owner had destroyed.
TEST_F(ListSelectionTest, AListDestroyedInsideTheHandlerIsNotCalledAgain) {
  list->SetSelectionMode(kMulti);
  Preselect({0, 1, 2});
  destroyInHandler = true;
  list->SelectNone();
  EXPECT_EQ(log, "-2");
  EXPECT_EQ(owner->GetFirst(), nullptr);
}

TEST_F(ListSelectionTest, AListDestroyedWhileSelectingAllStops) {
  list->SetSelectionMode(kMulti);
  destroyInHandler = true;
  list->SelectAll();
  EXPECT_EQ(log, "+0");
}

TEST_F(ListSelectionTest, AListDestroyedWhileSteppingStops) {
  list->SetSelectionMode(kMulti);
  Preselect({1});
  destroyInHandler = true;
  EXPECT_FALSE(list->SelectNext(false));
  EXPECT_EQ(log, "-1");
}

/// A list whose selection outlives its items, as a virtual list's index set
/// does when its count drops to 0.
class EmptiedList final : public AbstractList {
 public:
  unsigned int OnGetSize() override { return 0; }
  unsigned int OnGetIndex(Object&) override { return 0xFFFFFFFFu; }
  bool OnIsSelected(unsigned int index) override { return index == 2; }
  void OnGetSelection(Selection& out) override {
    out.Clear();
    out.Push(2u);
  }
  void OnSelect(unsigned int) override { ++changes; }
  void OnDeselect(unsigned int) override { ++changes; }
  void OnReveal(unsigned int) override { ++changes; }
  unsigned int changes = 0;
};

// Stepping took the next index modulo the item count, dividing by zero.
TEST_F(ListSelectionTest, SteppingAListWithoutItemsButWithASelectionChangesNothing) {
  Reference<EmptiedList, false> emptied(new (Vantor::Heap{}) EmptiedList());
  emptied->SetParent(*owner);
  EXPECT_FALSE(emptied->SelectNext(false));
  EXPECT_FALSE(emptied->SelectPrev(true));
  EXPECT_EQ(emptied->changes, 0u);
  EXPECT_EQ(log, "");
}

}  // namespace
}  // namespace Vantor::GLX
