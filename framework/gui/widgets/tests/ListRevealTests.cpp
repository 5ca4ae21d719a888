#include "framework/gui/widgets/List.h"

#include "framework/gui/library/Animation.h"
#include "framework/gui/library/ScrollTo.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/RecordingView.h"
#include "framework/gui/library/tests/StandInWindow.h"

#include <gtest/gtest.h>

// Stepping the selection reveals the new item: the view port whose content
// the list is scrolls its flow axis smoothly towards the item, one item's
// length to spare. Ten items 20 tall under a view 100 tall over 200.

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;
using ScrollY = ViewPort::Private::ScrollTo<Detail::YAxis>;

constexpr unsigned int kItems = 10;
constexpr float kItemHeight = 20;

class ListRevealTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    view = new (Vantor::Heap{}) Testing::RecordingView();
    view->range = {100, 100};
    view->maxRange = {100, kItems * kItemHeight};
    port = new (Vantor::Heap{}) ViewPort(*view);
    window = new (Vantor::Heap{}) Testing::StandInWindow();
    window->SetContent(*port);
    list = new (Vantor::Heap{}) List();
    for (unsigned int i = 0; i < kItems; ++i) (new (Vantor::Heap{}) Object())->SetParent(*list);
    for (unsigned int i = 0; i < kItems; ++i) {
      list->GetItem(i)->SetPosition({0, i * kItemHeight});
      list->GetItem(i)->SetSize({100, kItemHeight});
    }
  }
  void TearDown() override {
    window->SetContent(Null());
    list = nullptr;
    window = nullptr;
    port = nullptr;
    view = nullptr;
    HeldLibraryTest::TearDown();
  }

  /// The target of the running smooth scroll along y, -1 when none runs.
  float ScrollTarget() const {
    Animation* playing = Setter<Animation>::Get(*port, Key32("y"));
    return playing ? static_cast<ScrollY*>(playing)->GetTarget() : -1;
  }

  Reference<Testing::RecordingView, false> view;
  Reference<ViewPort, false> port;
  Reference<Testing::StandInWindow, false> window;
  Reference<List, false> list;
};

TEST_F(ListRevealTest, SteppingScrollsTheViewPortToTheNewItemWithOneItemToSpare) {
  port->SetContent(*list);
  ASSERT_TRUE(list->Select(6));
  ASSERT_TRUE(list->SelectNext(false));
  EXPECT_EQ(ScrollTarget(), 8 * kItemHeight + kItemHeight - 100) << "item 7 ends 20 inside the far edge";
  view->offset = {0, 100};
  ASSERT_TRUE(list->SelectPrev(false));
  EXPECT_EQ(ScrollTarget(), 100) << "item 6 shows already: the scroll is to the offset it has";
}

TEST_F(ListRevealTest, AListThatIsNotTheViewPortsOwnContentScrollsNothing) {
  Reference<Object> holder(new (Vantor::Heap{}) Object());
  list->SetParent(*holder);
  port->SetContent(*holder);
  ASSERT_TRUE(list->Select(6));
  ASSERT_TRUE(list->SelectNext(false));
  EXPECT_EQ(ScrollTarget(), -1);
}

}  // namespace
}  // namespace Vantor::GLX
