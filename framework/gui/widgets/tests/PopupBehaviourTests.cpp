#include "framework/gui/widgets/PopupBehaviourImpl.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/widgets/Popup.h"

#include <gtest/gtest.h>

// Which mouse and key messages a popup's behaviour takes, without a window:
// nothing here can open a menu, so only the answers and the arming show.

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;

struct MessageCase {
  const char* name;
  Key32 id;
  bool right;          // MouseDown: the right button
  const Point* delta;  // MouseDrag: the movement, none when null
  bool handled;
  bool armed;  // after it
};

const Point kOne{1, 1};
const Point kFar{0, 5};

// In order on one popup: each row starts from the arming the one above left.
const MessageCase kMessageCases[] = {
    {"a left press arms and is taken", MsgID::kMouseDown, false, nullptr, true, true},
    {"a drag without a movement is no drag", MsgID::kMouseDrag, false, nullptr, false, true},
    {"armed, a drag below the threshold is taken", MsgID::kMouseDrag, false, &kOne, true, true},
    {"the release goes on up", MsgID::kMouseUp, false, nullptr, false, true},
    {"a right press disarms and goes on", MsgID::kMouseDown, true, nullptr, false, false},
    {"disarmed, a far drag goes on", MsgID::kMouseDrag, false, &kFar, false, false},
    {"disarmed, the release goes on", MsgID::kMouseUp, false, nullptr, false, false},
};

class PopupBehaviourTest : public Testing::HeldLibraryTest {};

TEST_F(PopupBehaviourTest, OnlyAnArmedPopupTakesItsDragsAndNoReleaseIsTaken) {
  const Reference<Popup> popup(new (Vantor::Heap{}) Popup());
  auto& behaviour = static_cast<PopupBehaviourImpl&>(popup->GetBehaviour());
  for (const MessageCase& c : kMessageCases) {
    SCOPED_TRACE(c.name);
    Event msg(c.id);
    if (c.right) Setter<bool>::Set(msg, Property::kRmb, true);
    if (c.delta) Setter<Point>::Set(msg, Property::kDelta, *c.delta);
    EXPECT_EQ(behaviour.OnMessage(*popup, msg), c.handled);
    EXPECT_EQ(PopupBehaviourImpl::st_opening, c.armed);
  }
}

TEST_F(PopupBehaviourTest, WithAutoOpenOffALeftPressDoesNotArm) {
  const Reference<Popup> popup(new (Vantor::Heap{}) Popup());
  Setter<bool>::Set(*popup, Key32("auto-open"), false);
  Event press(MsgID::kMouseDown);
  EXPECT_FALSE(popup->GetBehaviour().OnMessage(*popup, press));
  EXPECT_FALSE(PopupBehaviourImpl::st_opening);
}

}  // namespace
}  // namespace Vantor::GLX
