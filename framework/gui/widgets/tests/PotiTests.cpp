#include "framework/gui/widgets/Poti.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/TransactionState.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/widgets/Window.h"
#include "framework/gui/widgets/tests/TransactionLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX {
namespace {

constexpr Key32 kValueKey{"level"};

/// A knob in a window of its own, under an owner that logs the transactions
/// and the clicks the knob passes on ("down ", "dbl "), taking those when
/// told to.
class PotiTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    window = new (Heap{}) Window(platform, Vantor::Detail::gNullObject);
    owner = new (Heap{}) Object();
    window->SetContent(*owner);
    poti = new (Heap{}) Poti(kValueKey);
    poti->SetParent(*owner);
    poti->SetRect({0, 0, 40, 40});
    Testing::LogTransactions(*owner, log);
    owner->SetHandler(MsgID::kMouseDown, [this](Object&, Msg&) {
      log += "down ";
      return ownerTakesClicks;
    });
    owner->SetHandler(MsgID::kDoubleClick, [this](Object&, Msg&) {
      log += "dbl ";
      return ownerTakesClicks;
    });
  }
  void TearDown() override {
    poti = nullptr;
    owner = nullptr;
    window = nullptr;
    HeldLibraryTest::TearDown();
  }

  System::NullWindow platform;
  Reference<Window, false> window;
  Reference<Object, false> owner;
  Reference<Poti, false> poti;
  bool ownerTakesClicks = false;
  std::string log;
};

TEST_F(PotiTest, ANewKnobKeepsItsValueInItsBagAndDragsVertically) {
  EXPECT_STREQ(Poti::kObjectType.GetName(), "GLX::Poti");
  EXPECT_EQ(Data::Detail::Setter<Value>::Get(*poti, kValueKey), &poti->GetBoundValue());
  EXPECT_EQ(poti->GetLayoutData().layout_flags & 1u, 1u);
  EXPECT_EQ(poti->GetMouseCursor(), System::kMouseCursorPointer);
  EXPECT_EQ(poti->GetRange(), (std::pair<float, float>{0, 1}));
  EXPECT_EQ(poti->GetSensitivity(), 128);
  EXPECT_EQ(poti->GetStep(), 0);
  EXPECT_FALSE(poti->IsCircular());
  EXPECT_EQ(Poti::kSetCircular, Key32("SetCircular"));
  EXPECT_EQ(Poti::kSetSensitivity, Key32("SetSensitivity"));
  EXPECT_EQ(MsgID::kDoubleClick, Key32("DoubleClick"));
}

/// One step a case plays on the knob.
struct Step {
  enum Kind { kPerform, kEnd, kCancel, kPress, kDrag, kRelease, kDoubleClick, kRightClick, kSetValue } kind;
  Point at{};  ///< kDrag: the offset since the press; kSetValue: the value in x
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  const char* log;
  float value;
  float step = 0;
  unsigned char flow = 1;
  bool ownerTakesClicks = false;
};

Step Drag(float x, float y) { return {Step::kDrag, {x, y}}; }
Step Set(float value) { return {Step::kSetValue, {value, 0}}; }
constexpr Step kPress{Step::kPress}, kRelease{Step::kRelease}, kPerform{Step::kPerform}, kEnd{Step::kEnd},
    kCancel{Step::kCancel}, kDouble{Step::kDoubleClick}, kRight{Step::kRightClick};

// Range [0, 1], sensitivity 128, default 0.2 in every case.
const Case kCases[] = {
    {"three performs and an end", {kPerform, kPerform, kPerform, kEnd}, "0:0 1:0 1:0 1:0 2:0 ", 0},
    {"a cancel after one perform", {kPerform, kCancel}, "0:0 1:0 3:0 ", 0},
    {"an end on a fresh knob emits nothing", {kEnd, kCancel}, "", 0},
    {"64 units up cross half the range", {kPress, Drag(0, -64), kRelease}, "0:0 1:0 2:0 ", 0.5f},
    {"horizontally 64 units right do", {kPress, Drag(64, 0), kRelease}, "0:0 1:0 2:0 ", 0.5f, 0, 0},
    {"the other axis moves nothing", {kPress, Drag(64, 0), kRelease}, "", 0},
    {"down from the minimum emits nothing", {kPress, Drag(0, 64), kRelease}, "", 0},
    {"a press and release alone emit nothing", {kPress, kRelease}, "", 0},
    {"past the end and back turns at once", {kPress, Drag(0, -256), Drag(0, -192), kRelease}, "0:0 1:0 1:0 2:0 ", 0.5f},
    // From 0.1 with step 0.25: 0.225 unsnapped, then running 0.4125 lands on 2 x 0.25 + 0.1.
    {"snapping keeps the press's phase after the first message",
     {Set(0.1f), kPress, Drag(0, -16), Drag(0, -40), kRelease},
     "0:0 1:0 1:0 2:0 ",
     0.6f,
     0.25f},
    {"a snapped value is clamped into the range",
     {Set(0.1f), kPress, Drag(0, -1), Drag(0, -128), kRelease},
     "0:0 1:0 1:0 2:0 ",
     1,
     0.25f},
    {"SetValue reports nothing", {Set(0.3f)}, "", 0.3f},
    {"an unhandled double click resets in one transaction", {Set(0.7f), kDouble}, "dbl 0:0 1:0 2:0 ", 0.2f},
    {"a double click at the default emits nothing", {Set(0.2f), kDouble}, "dbl ", 0.2f},
    {"a handled double click leaves the value", {Set(0.7f), kDouble}, "dbl ", 0.7f, 0, 1, true},
    {"an unhandled right click resets", {Set(0.7f), kRight}, "down 0:0 1:0 2:0 ", 0.2f},
    {"a handled right click leaves the value", {Set(0.7f), kRight}, "down ", 0.7f, 0, 1, true},
};

TEST_F(PotiTest, TransactionsAndGesturesEmitTheirStages) {
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    poti = new (Heap{}) Poti(kValueKey);
    poti->SetParent(*owner);
    poti->SetFlow(test.flow);
    poti->SetRange(0, 1, test.step);
    poti->SetDefault(0.2f);
    ownerTakesClicks = test.ownerTakesClicks;
    log.clear();
    for (const Step& step : test.steps) {
      switch (step.kind) {
        case Step::kPerform:
          Detail::PerformTransaction(*poti, 0);
          break;
        case Step::kEnd:
          Detail::EndTransaction(*poti, false);
          break;
        case Step::kCancel:
          Detail::EndTransaction(*poti, true);
          break;
        case Step::kPress:
          EXPECT_EQ(poti->OnMouseClick(0), Core::kMouseCaptureIncremental);
          break;
        case Step::kDrag:
          poti->OnMouseDrag(step.at);
          break;
        case Step::kRelease:
          poti->OnMouseRelease();
          break;
        case Step::kDoubleClick:
          EXPECT_EQ(poti->OnMouseClick(2), Core::kMouseCaptureClick);
          break;
        case Step::kRightClick:
          EXPECT_EQ(poti->OnMouseClick(1), Core::kMouseCaptureClick);
          break;
        case Step::kSetValue:
          poti->SetValue(step.at.x);
          break;
      }
    }
    EXPECT_EQ(log, test.log);
    EXPECT_NEAR(poti->GetValue(), test.value, 1e-6f);
    const Value& value = poti->GetBoundValue();
    EXPECT_NEAR(value.normalisedValue, test.value, 1e-6f) << "the normalised value follows";
    EXPECT_EQ(Data::Detail::Setter<Detail::TransactionState>::Get(*poti, Key32()), nullptr) << "nothing left open";
    poti->Detach();
  }
}

TEST_F(PotiTest, ASensitivityOf0NeverMakesTheValueNotANumber) {
  // A drag step without movement at sensitivity 0 divided 0 by 0, and the knob took the NaN.
  poti->SetSensitivity(0);
  poti->SetValue(0.5f);
  poti->OnMouseClick(0);
  poti->OnMouseDrag({0, 0});
  EXPECT_EQ(poti->GetValue(), 0.5f);
  EXPECT_EQ(log, "");
  poti->OnMouseDrag({0, -1});
  EXPECT_EQ(poti->GetValue(), 1) << "any movement crosses the whole range";
  poti->OnMouseRelease();
  EXPECT_EQ(log, "0:0 1:0 2:0 ");
}

TEST_F(PotiTest, TheRightClickCopyCarriesTheFieldsOfThePress) {
  bool rmb = false;
  owner->SetHandler(MsgID::kMouseDown, [&rmb](Object& source, Msg& msg) {
    rmb = (IsClick(msg) & 2u) != 0 && source.IsA<Object>() && !source.IsA<Poti>();
    return true;
  });
  poti->OnMouseClick(1);
  EXPECT_TRUE(rmb) << "emitted from the parent, with rmb set";
}

TEST_F(PotiTest, OnlyItsOwnMessagesWithADeltaAreTaken) {
  Event down(MsgID::kMouseDown);
  EXPECT_FALSE(poti->OnMessage(*owner, down)) << "another source";
  Event drag(MsgID::kMouseDrag);
  EXPECT_FALSE(poti->OnMessage(*poti, drag)) << "no delta";
  Event wheel(MsgID::kMouseWheel);
  EXPECT_FALSE(poti->OnMessage(*poti, wheel));
  EXPECT_EQ(log, "");
}

TEST_F(PotiTest, SetRangeComparesBitForBitAndPlacesTheOrigin) {
  struct RangeCase {
    float minimum, maximum, step;
    bool changed;
    float origin, value;
  };
  // Each row starts from a fresh knob at value 0 in [0, 1].
  const RangeCase cases[] = {
      {0, 1, 0.5f, false, 0, 0},  // the step still changes
      {-0.0f, 1, 0, true, 0, 0},  // -0 is another range
      {-1, 1, 0, true, 0, 0},     // the origin stays at 0 inside the range
      {2, 5, 0, true, 2, 2},      // 0 lies below: origin and value clamp to 2
      {-5, -2, 0, true, -2, -2},  // and above
  };
  for (const RangeCase& test : cases) {
    Reference<Poti> knob(new (Heap{}) Poti(kValueKey));
    EXPECT_EQ(knob->SetRange(test.minimum, test.maximum, test.step), test.changed) << test.minimum;
    EXPECT_EQ(knob->GetStep(), test.step);
    EXPECT_EQ(knob->GetRange(), (std::pair<float, float>{test.minimum, test.maximum}));
    EXPECT_EQ(knob->GetBoundValue().origin, test.origin) << test.minimum;
    EXPECT_EQ(knob->GetValue(), test.value) << test.minimum;
  }
}

TEST_F(PotiTest, AClampedValueOfANewRangeIsNoTransaction) {
  poti->SetValue(0.8f);
  EXPECT_TRUE(poti->SetRange(0, 0.5f, 0));
  EXPECT_EQ(poti->GetValue(), 0.5f);
  EXPECT_FLOAT_EQ(poti->GetBoundValue().normalisedValue, 1);
  EXPECT_EQ(log, "");
}

TEST_F(PotiTest, ResetClampsTheDefaultIntoTheRange) {
  poti->SetValue(0.5f);
  poti->SetDefault(5);
  poti->Reset();
  EXPECT_EQ(poti->GetValue(), 1);
  EXPECT_EQ(log, "0:0 1:0 2:0 ");
}

TEST_F(PotiTest, ACircularKnobTakesThePointerOnlyInsideItsCircle) {
  struct HitCase {
    Point at;
    bool circular;
    Core::Return answer;
  };
  const HitCase cases[] = {
      {{2, 2}, true, Core::kReturnChildren}, {{20, 20}, true, Core::kReturnTake},
      {{20, 0}, true, Core::kReturnTake},    {{2, 2}, false, Core::kReturnTake},
      {{40, 20}, true, Core::kReturnTake},   {{20, 41}, true, Core::kReturnChildren},
  };
  for (const HitCase& test : cases) {
    poti->SetCircular(test.circular);
    window->SetMousePosition(test.at);
    EXPECT_EQ(poti->OnMouseOver(Core::kMouseOverMove, 0), test.answer) << test.at.x << ", " << test.at.y;
  }
}

TEST_F(PotiTest, TheCircleFollowsTheKnobsPlaceAndScale) {
  poti->SetCircular(true);
  poti->SetRect({100, 50, 40, 40});
  owner->SetScale({2, 2});
  window->SetMousePosition({2 * 120, 2 * 70});
  EXPECT_EQ(poti->OnMouseOver(Core::kMouseOverMove, 0), Core::kReturnTake);
  window->SetMousePosition({2 * 102, 2 * 52});
  EXPECT_EQ(poti->OnMouseOver(Core::kMouseOverMove, 0), Core::kReturnChildren);
}

TEST_F(PotiTest, StyleKeysBoundTheSensitivityTheMethodDoesNot) {
  ObjectOf<float> half(0.5f);
  EXPECT_EQ(&(*poti)(Poti::kSetSensitivity, half), poti.Get());
  EXPECT_EQ(poti->GetSensitivity(), 1);
  poti->SetSensitivity(0.5f);
  EXPECT_EQ(poti->GetSensitivity(), 0.5f);
  ObjectOf<int> other(300);
  EXPECT_EQ(&(*poti)(Poti::kSetSensitivity, other), &Vantor::Detail::gNullObject) << "another type is ignored";
  EXPECT_EQ(poti->GetSensitivity(), 0.5f);
  ObjectOf<bool> on(true);
  EXPECT_EQ(&(*poti)(Poti::kSetCircular, on), poti.Get());
  EXPECT_TRUE(poti->IsCircular());
  EXPECT_EQ(&(*poti)(Poti::kSetCircular, half), &Vantor::Detail::gNullObject);
  EXPECT_TRUE(poti->IsCircular());
}

TEST_F(PotiTest, DestroyingAKnobMidDragClosesItsTransaction) {
  std::string own;
  Testing::LogTransactions(*poti, own);
  poti->OnMouseClick(0);
  poti->OnMouseDrag({0, -10});
  poti->Detach();
  poti = nullptr;
  EXPECT_EQ(own, "0:0 1:0 2:0 ");
}

TEST_F(PotiTest, AHandlerThatDestroysTheKnobOnTheBeginEndsTheReset) {
  Poti* knob = poti.Get();
  poti = nullptr;
  SetDelegate<TransactionMsg>(*owner, [this, knob](Object&, TransactionMsg& msg) {
    log += std::to_string(msg.GetStage()) + " ";
    if (msg.GetStage() == kTransactionBegin) knob->Detach();
    return true;
  });
  knob->SetValue(0.7f);
  knob->Reset();
  EXPECT_EQ(log, "0 ");
}

}  // namespace
}  // namespace Vantor::GLX
