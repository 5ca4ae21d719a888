#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/List.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <ostream>
#include <string>
#include <vector>

// Selection with held modifier keys in a window of the X11 layer (Control
// plays Command): xdotool clicks items and types keys on a list of four
// focused items; the owner writes down every request and the keys and
// presses the list passes on. Escape, which no list takes, ends each case.

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;

/// The owner's answer to every ListSelect.
enum Answer : unsigned char { kGrant, kRefuse, kDestroy };

struct ModifierCase {
  const char* name;
  AbstractList::Mode mode;
  std::vector<unsigned int> before;
  /// xdotool's modifier names ("shift", "ctrl+shift"), or empty.
  const char* modifiers;
  /// A key name, or "click N" / "rclick N" on item N.
  const char* gesture;
  Answer answer;
  std::vector<unsigned int> after;
  /// +i / -i requests, K a key and M a press the list passed on.
  const char* log;
};

void PrintTo(const ModifierCase& c, std::ostream* out) { *out << c.name; }

class ListSelectionOnXServerTest : public Testing::GuiWindowTest, public ::testing::WithParamInterface<ModifierCase> {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto* owner = new (Vantor::Heap{}) Testing::Holder();
    owner->SetHandler(MsgID::kListSelect, [this](Object&, Msg& msg) {
      Write((Setter<bool>::Get(msg, Property::kState, false) ? "+" : "-") +
            std::to_string(Setter<unsigned int>::Get(msg, Property::kIndex, 99)));
      if (GetParam().answer == kRefuse) AllowEvent(msg, false);
      if (GetParam().answer == kDestroy) list->Detach();
      return true;
    });
    // A modifier's own key comes as key code 0.
    owner->SetHandler(MsgID::kKeyDown, [this](Object&, Msg& msg) {
      if (IsKey(msg, MsgID::kKeyDown) != System::kKeyNone) Write("K");
      return true;
    });
    owner->SetHandler(MsgID::kMouseDown, [this](Object&, Msg&) { return Write("M"), true; });
    Show(*owner);
    list = new (Vantor::Heap{}) List();  // held by the owner
    list->SetParent(*owner);
    list->Core::Object::SetRect({0, 0, 300, 200});
    for (int i = 0; i < 4; ++i) {
      auto* item = new (Vantor::Heap{}) Object();  // held by the list
      SetBounds(*item, Key32("item"), {100, 20}, kLarge);
      item->SetParent(*list);
      items.push_back(item);
    }
    ASSERT_TRUE(RunUntil([&] { return items[3]->GetPosition().y == 60; })) << "laid out";
    Core::desktop->SetFocus(*list);
  }

  void Write(const std::string& entry) { log += (log.empty() ? "" : " ") + entry; }
  std::vector<unsigned int> Selected() {
    AbstractList::Selection selection;
    list->OnGetSelection(selection);
    std::vector<unsigned int> indices;
    for (unsigned int i = 0; i < selection.GetSize(); ++i) indices.push_back(selection[i].key);
    return indices;
  }
  /// Plays the case's gesture: a key, or a click with the modifiers held
  /// once the pointer is over the item.
  bool Play(const ModifierCase& c) {
    const std::string gesture = c.gesture;
    const std::string held = c.modifiers;
    const bool right = gesture.rfind("rclick ", 0) == 0;
    if (!right && gesture.rfind("click ", 0) != 0)
      return XDoTool({"key", held.empty() ? gesture : held + "+" + gesture});
    const int item = std::stoi(gesture.substr(gesture.find(' ') + 1));
    if (!XDoTool(
            {"mousemove", "--window", std::to_string(GetXWindow(*mPlatform)), "10", std::to_string(item * 20 + 10)}) ||
        !RunUntil([&] { return &Core::desktop->GetMouseOver() == items[item]; }))
      return false;
    std::vector<std::string> arguments;
    if (!held.empty()) arguments.insert(arguments.end(), {"keydown", held});
    arguments.insert(arguments.end(), {"click", right ? "3" : "1"});
    if (!held.empty()) arguments.insert(arguments.end(), {"keyup", held});
    return XDoTool(arguments);
  }

  List* list = nullptr;
  std::vector<Object*> items;
  std::string log;
};

TEST_P(ListSelectionOnXServerTest, ModifiersShapeWhatAGestureSelects) {
  const ModifierCase& c = GetParam();
  list->SetSelectionMode(c.mode);
  for (unsigned int i : c.before) items[i]->SetState(kSelectedState);
  ASSERT_TRUE(Play(c));
  if (c.answer == kDestroy) {
    // The focus went with the list, so no key marks the end.
    EXPECT_TRUE(RunUntil([&] { return mContent->GetFirst() == nullptr; }));
    RunFor(100);
    EXPECT_EQ(log, c.log);
    return;
  }
  ASSERT_TRUE(XDoTool({"key", "Escape"}));
  const std::string expected = std::string(c.log) + (*c.log ? " K" : "K");
  EXPECT_TRUE(RunUntil([&] { return log.size() >= expected.size() && log.back() == 'K'; })) << log;
  EXPECT_EQ(log, expected);
  EXPECT_EQ(Selected(), c.after);
}

using enum AbstractList::Mode;

const ModifierCase kModifierCases[] = {
    {"MultiShiftClickSelectsTheSpan", kMulti, {1}, "shift", "click 3", kGrant, {1, 2, 3}, "+1 +2 +3"},
    {"MultiShiftClickUnitesWithTheEnds", kMulti, {0, 3}, "shift", "click 1", kGrant, {0, 1, 2, 3}, "+0 +1 +2 +3"},
    {"MultiCommandClickDeselects", kMulti, {1, 2}, "ctrl", "click 2", kGrant, {1}, "-2"},
    {"MultiCommandClickAdds", kMulti, {1}, "ctrl", "click 3", kGrant, {1, 3}, "+3"},
    {"ToggleCommandClickDeselects", kToggle, {1}, "ctrl", "click 1", kGrant, {}, "-1"},
    {"SingleIgnoresShiftOnAClick", kSingle, {1}, "shift", "click 3", kGrant, {3}, "-1 +3"},
    {"ShiftRightClickChangesNothingAndPassesOn", kMulti, {1}, "shift", "rclick 3", kGrant, {1}, "M"},
    {"RightClickSelectsAndPassesOn", kMulti, {1}, "", "rclick 3", kGrant, {3}, "-1 +3 M"},
    {"SingleCommandAIsTakenButSelectsNothing", kSingle, {1}, "ctrl", "a", kGrant, {1}, ""},
    {"MultiCommandASelectsAll", kMulti, {1}, "ctrl", "a", kGrant, {0, 1, 2, 3}, "-1 +0 +1 +2 +3"},
    {"PlainAPassesOn", kMulti, {1}, "", "a", kGrant, {1}, "K"},
    {"CommandDSelectsNone", kMulti, {1, 2}, "ctrl", "d", kGrant, {}, "-2 -1"},
    {"SingleShiftDownMovesOn", kSingle, {1}, "shift", "Down", kGrant, {2}, "-1 +1 -1 +2"},
    {"SingleShiftUpStaysWhereItWas", kSingle, {2}, "shift", "Up", kGrant, {2}, "-2 +1 -1 +2"},
    {"MultiShiftDownExtends", kMulti, {1}, "shift", "Down", kGrant, {1, 2}, "+1 +2"},
    {"MultiShiftUpOnTheFirstWrapsToEverything", kMulti, {0}, "shift", "Up", kGrant, {0, 1, 2, 3}, "+0 +1 +2 +3"},
    {"RefusedShiftClickKeepsTheSelection", kMulti, {1}, "shift", "click 3", kRefuse, {1}, "+1 +2 +3"},
    {"RefusedCommandAKeepsTheSelection", kMulti, {1}, "ctrl", "a", kRefuse, {1}, "-1 +0 +1 +2 +3"},
    {"DestroyedOnTheFirstRequestOfACommandA", kMulti, {1}, "ctrl", "a", kDestroy, {}, "-1"},
    {"DestroyedOnTheFirstRequestOfAShiftClick", kMulti, {1}, "shift", "click 3", kDestroy, {}, "+1"},
};

INSTANTIATE_TEST_SUITE_P(List, ListSelectionOnXServerTest, ::testing::ValuesIn(kModifierCases),
                         [](const ::testing::TestParamInfo<ModifierCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace Vantor::GLX
