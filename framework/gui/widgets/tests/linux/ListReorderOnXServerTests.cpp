/*
 * Drags the first of four list items with xdotool and checks what the list asks its owner on the
 * way. The owner's handler logs each reorder message as "stage:from>to" and, depending on the
 * case, refuses the perform stage. Each case gives the height of the drop and the whole log
 * expected by the time the button is up and the list has stopped reordering.
 */
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/List.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <string>
#include <vector>

// Drag-to-reorder in a window of the X11 layer: xdotool presses an item of a
// list of four, drags it and lets it go; the list's owner writes down what
// it is asked and told.

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;

struct DropCase {
  // The name becomes the test's suffix, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  bool grantPerform;
  int y;
  const char* log;
};

class ListReorderOnXServerTest : public Testing::GuiWindowTest, public ::testing::WithParamInterface<DropCase> {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto* owner = new (Vantor::Heap{}) Testing::Holder();
    owner->SetHandler(MsgID::kListReorder, [this](Object&, Msg& msg) {
      const auto stage = Setter<Transaction>::Get(msg, Property::kStage, kNoTransaction);
      // 99 is the fallback for a missing index; no item has it, so a message without one shows up
      // in the log.
      log += (log.empty() ? "" : " ") + std::to_string(stage) + ":" +
             std::to_string(Setter<unsigned int>::Get(msg, Property::kFrom, 99)) + ">" +
             std::to_string(Setter<unsigned int>::Get(msg, Property::kTo, 99));
      if (stage == kTransactionPerform && !GetParam().grantPerform) AllowEvent(msg, false);
      return true;
    });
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
    list->Select(0);
    // The list places its items in a later frame. The fourth, 20 tall like the others, belongs at
    // 3 * 20 = 60.
    ASSERT_TRUE(RunUntil([&] { return items[3]->GetPosition().y == 60; })) << "laid out";
  }

  bool MoveTo(int x, int y) {
    return XDoTool(
        {"mousemove", "--window", std::to_string(GetXWindow(*mPlatform)), std::to_string(x), std::to_string(y)});
  }
  bool Logged(const std::string& text) {
    // Matches the end of the log, so earlier entries do not matter.
    return RunUntil(
        [&] { return log.size() >= text.size() && log.compare(log.size() - text.size(), text.size(), text) == 0; });
  }

  List* list = nullptr;
  std::vector<Object*> items;
  std::string log;
};

TEST_P(ListReorderOnXServerTest, DraggingTheSelectedItemAsksTheOwnerAndReportsOnRelease) {
  const System::MouseCursor cursor = list->GetMouseCursor();
  ASSERT_TRUE(MoveTo(10, 10));
  ASSERT_TRUE(RunUntil([&] { return &Core::desktop->GetMouseOver() == items[0]; }));
  ASSERT_TRUE(XDoTool({"mousedown", "1"}));
  // Six pixels down, still on the first item, are enough to begin the drag, logged as from 0 to 0.
  ASSERT_TRUE(MoveTo(10, 16));
  ASSERT_TRUE(Logged("0:0>0")) << log;
  EXPECT_TRUE(items[0]->CheckState(List::kReorderState.key));
  ASSERT_TRUE(MoveTo(10, GetParam().y));
  // "0:0>0" is five characters long, so a longer log means that the owner has been asked about a
  // new place.
  ASSERT_TRUE(RunUntil([&] { return log.size() > 5; })) << log;
  ASSERT_TRUE(XDoTool({"mouseup", "1"}));
  ASSERT_TRUE(RunUntil([&] { return !list->IsReordering(); }));
  EXPECT_EQ(log, GetParam().log);
  // The list asks and reports but does not move its children; that is left to the owner.
  for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(list->GetItem(i), items[i]) << "the old child order";
  EXPECT_FALSE(items[0]->CheckState(List::kReorderState.key));
  EXPECT_EQ(list->GetMouseCursor(), cursor);
}

// Height 45 falls in the third slot, index 2, while 40, exactly where the third item starts, still
// counts as index 1. When refused, the list asks for 2, then for 1, and ends with stage 3 back at
// 0 instead of stage 2.
INSTANTIATE_TEST_SUITE_P(List, ListReorderOnXServerTest,
                         ::testing::Values(DropCase{"IntoTheThirdSlot", true, 45, "0:0>0 1:0>2 2:0>2"},
                                           DropCase{"OnTheThirdStartIsTheSecondSlot", true, 40, "0:0>0 1:0>1 2:0>1"},
                                           DropCase{"RefusedStepsBackToTheSource", false, 45,
                                                    "0:0>0 1:0>2 1:0>1 3:0>0"}),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vantor::GLX
