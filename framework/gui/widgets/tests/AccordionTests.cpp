#include "framework/gui/widgets/Accordion.h"

#include "framework/gui/library/Animation.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ScrollTo.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/NaturalObject.h"
#include "framework/gui/library/tests/RecordingView.h"
#include "framework/gui/library/tests/StandInWindow.h"
#include "framework/gui/widgets/tests/SplitPanes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;
using ScrollY = ViewPort::Private::ScrollTo<Detail::YAxis>;

/// The owner's answer to every request.
enum Answer : unsigned char { kGrant, kRefuse, kDestroy };

enum class Gesture : unsigned char { kOpen, kOpenUnanimated, kClose, kCloseUnanimated, kToggleUnanimated, kPress, kRightPress, kBodyPress };

/// An accordion under an owner that writes down every request and answers it.
class AccordionTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    owner = new (Vantor::Heap{}) Testing::Holder();
    for (Key32 id : {MsgID::kAccordionOpen, MsgID::kAccordionClose})
      owner->SetHandler(id, [this, id](Object&, Msg& msg) {
        log += id == MsgID::kAccordionOpen ? "open " : "close ";
        if (answer == kRefuse) AllowEvent(msg, false);
        if (answer == kDestroy) accordion->Detach();
        return true;
      });
  }
  void TearDown() override {
    owner = nullptr;
    HeldLibraryTest::TearDown();
  }

  Accordion& Make(bool open) {
    accordion = new (Vantor::Heap{}) Accordion(open);  // held by the owner
    accordion->SetParent(*owner);
    return *accordion;
  }

  /// A press with the primary or secondary button from source; the object that took it.
  static Object& Press(Object& source, bool secondary) {
    Event press(MsgID::kMouseDown);
    Setter<bool>::Set(press, Property::kRmb, secondary);
    return source.Emit(press);
  }

  void Play(Gesture gesture) {
    switch (gesture) {
      case Gesture::kOpen: return accordion->Open(true, true);
      case Gesture::kOpenUnanimated: return accordion->Open(false, true);
      case Gesture::kClose: return accordion->Close(true);
      case Gesture::kCloseUnanimated: return accordion->Close(false);
      case Gesture::kToggleUnanimated: return accordion->Toggle(false);
      case Gesture::kPress: taker = &Press(accordion->GetHeader(), false); return;
      case Gesture::kRightPress: taker = &Press(accordion->GetHeader(), true); return;
      case Gesture::kBodyPress: taker = &Press(accordion->GetBody(), false); return;
    }
  }

  Reference<Object, false> owner;
  Accordion* accordion = nullptr;
  Answer answer = kGrant;
  std::string log;
  Object* taker = nullptr;
};

TEST_F(AccordionTest, ConstructionClosedDetachesTheBodyAndOpenShowsIt) {
  for (bool open : {false, true}) {
    Accordion& made = Make(open);
    EXPECT_EQ(made.IsOpen(), open);
    EXPECT_EQ(&made.GetBody().GetParent() == &made, open);
    EXPECT_EQ(made.GetHeader().CheckState(kOpenState.key), open);
    EXPECT_EQ(made.GetHeader().GetMouseCursor(), System::kMouseCursorPointer);
    EXPECT_EQ(made.GetEntryMode(), kEnterFade | kEnterSize);
    EXPECT_EQ(log, "") << "construction asks nothing";
  }
}

struct RequestCase {
  const char* name;
  bool open;
  Gesture gesture;
  Answer answer;
  const char* log;
  bool openAfter;
  /// -1: the body may still be attached, an exit animation holding it.
  int attachedAfter;
  bool taken;
};

void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.name; }

class AccordionRequestTest : public AccordionTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(AccordionRequestTest, OpeningAndClosingAreAskedFirst) {
  const RequestCase& c = GetParam();
  answer = c.answer;
  Make(c.open);
  Play(c.gesture);
  EXPECT_EQ(log, c.log);
  EXPECT_EQ(accordion->IsOpen(), c.openAfter);
  EXPECT_EQ(accordion->GetHeader().CheckState(kOpenState.key), c.openAfter);
  if (c.attachedAfter >= 0) {
    EXPECT_EQ(&accordion->GetBody().GetParent() == accordion, c.attachedAfter == 1);
  }
  if (taker) {
    EXPECT_EQ(taker == accordion, c.taken);
  }
}

const RequestCase kRequestCases[] = {
    {"OpenGranted", false, Gesture::kOpen, kGrant, "open ", true, 1, false},
    {"OpenUnanimatedGranted", false, Gesture::kOpenUnanimated, kGrant, "open ", true, 1, false},
    {"OpenRefusedLeavesItClosed", false, Gesture::kOpen, kRefuse, "open ", false, 0, false},
    {"OpenWhenOpenAsksNothing", true, Gesture::kOpen, kGrant, "", true, 1, false},
    {"CloseIsNotOpenFromItsStart", true, Gesture::kClose, kGrant, "close ", false, -1, false},
    {"CloseUnanimatedDetachesAtOnce", true, Gesture::kCloseUnanimated, kGrant, "close ", false, 0, false},
    {"CloseRefusedLeavesItOpen", true, Gesture::kClose, kRefuse, "close ", true, 1, false},
    {"CloseWhenClosedAsksNothing", false, Gesture::kClose, kGrant, "", false, 0, false},
    {"ToggleUnanimatedOpensAClosedOne", false, Gesture::kToggleUnanimated, kGrant, "open ", true, 1, false},
    {"ToggleUnanimatedClosesAnOpenOne", true, Gesture::kToggleUnanimated, kGrant, "close ", false, 0, false},
    {"APressOnTheHeaderOpens", false, Gesture::kPress, kGrant, "open ", true, 1, true},
    {"APressOnTheHeaderCloses", true, Gesture::kPress, kGrant, "close ", false, -1, true},
    {"ASecondaryPressIsNotTheAccordions", false, Gesture::kRightPress, kGrant, "", false, 0, false},
    {"APressOnTheBodyIsNotTheAccordions", true, Gesture::kBodyPress, kGrant, "", true, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Accordion, AccordionRequestTest, ::testing::ValuesIn(kRequestCases),
                         [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST_F(AccordionTest, AnAccordionDestroyedWhileItAsksIsLeftAlone) {
  // Run under the address sanitizer: a step after the request would touch freed memory.
  answer = kDestroy;
  for (bool open : {false, true}) {
    Vantor::Detail::WeakReference<Core::Object> watch(Make(open));
    if (open)
      accordion->Close(true);
    else
      accordion->Open(true, true);
    EXPECT_EQ(watch.Get(), &Null()) << "the owner's detach let it go";
  }
  EXPECT_EQ(log, "open close ");
}

/// An accordion 20 tall closed and 100 open, at y 150 in the content of a
/// view port showing 100 of 400 along y.
class AccordionRevealTest : public AccordionTest {
 protected:
  void SetUp() override {
    AccordionTest::SetUp();
    view = new (Vantor::Heap{}) Testing::RecordingView();
    view->range = {100, 100};
    view->maxRange = {100, 400};
    port = new (Vantor::Heap{}) ViewPort(*view);
    port->SetFlow(kFlowY);
    window = new (Vantor::Heap{}) Testing::StandInWindow();
    window->SetContent(*port);
    port->SetContent(*owner);
    MakeShown();
  }
  void MakeShown() {
    Make(false);
    accordion->SetPosition({0, 150});
    SetBounds(accordion->GetHeader(), Key32("test"), {100, 20}, {kLarge.width, 20});
    (new (Vantor::Heap{}) Testing::NaturalObject({100, 80}))->SetParent(accordion->GetBody());
  }
  void TearDown() override {
    port->SetContent(*Vantor::Detail::NullInstance<Object>::instance);
    window->SetContent(Null());
    window = nullptr;
    port = nullptr;
    view = nullptr;
    AccordionTest::TearDown();
  }

  /// The target of the running smooth scroll along y, -1 when none runs.
  float ScrollTarget() const {
    Animation* playing = Setter<Animation>::Get(*port, Key32("y"));
    return playing ? static_cast<ScrollY*>(playing)->GetTarget() : -1;
  }

  Reference<Testing::RecordingView, false> view;
  Reference<ViewPort, false> port;
  Reference<Testing::StandInWindow, false> window;
};

TEST_F(AccordionRevealTest, OpeningScrollsUntilTheWholeOpenAccordionShows) {
  accordion->Open(true, true);
  // Measured 20 tall, as the entry starts, the target would be 70.
  EXPECT_EQ(ScrollTarget(), 150) << "its end, at 250, comes to the far edge";
}

TEST_F(AccordionRevealTest, TheEntryAnimationGoesOnFromWhereItWas) {
  accordion->Open(true, false);
  const Size unrevealed = GetBounds(accordion->GetBody(), kEntering).second;
  MakeShown();
  accordion->Open(true, true);
  EXPECT_EQ(GetBounds(accordion->GetBody(), kEntering).second, unrevealed) << "the reveal put the bounds back";
  EXPECT_LT(unrevealed.height, 80) << "the body grows from its collapsed size";
  EXPECT_TRUE(accordion->GetBody().CheckState(kEntering));
}

TEST_F(AccordionRevealTest, OpeningWithoutRevealOrAnimationScrollsNothing) {
  accordion->Open(true, false);
  EXPECT_EQ(ScrollTarget(), -1);
  MakeShown();
  accordion->Toggle(false);
  EXPECT_TRUE(accordion->IsOpen());
  EXPECT_EQ(ScrollTarget(), -1);
  EXPECT_FALSE(accordion->GetBody().CheckState(kEntering)) << "entered at once";
}

}  // namespace
}  // namespace Vantor::GLX
