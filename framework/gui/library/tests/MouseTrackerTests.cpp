/*
 * Drives mouse tracking by sending enter and leave messages to a single object. BeginMouseTracking
 * stores a tracker in the object's properties and installs a delegate on it; an enter starts the
 * tracking, and a leave ends it and calls the release callback. The tests also cover replacing,
 * ending and outliving.
 */
#include "framework/gui/library/MouseTracker.h"

#include "framework/core/Address.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/Desktop.h"

#include <gtest/gtest.h>

namespace Vantor::GLX::Detail {
namespace {

class MouseTrackerTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    object = new (Vantor::Heap{}) Object();
  }
  void TearDown() override {
    // The desktop outlives the test, so it must let go of the object before the object is
    // released.
    Core::desktop->SetMouseOver(Null());
    object = nullptr;
    HeldLibraryTest::TearDown();
  }

  void Begin() {
    BeginMouseTracking(*object, [this](const Point& at) { moves.Append(at); }, [this] { ++releases; });
  }
  // Null when no tracker is stored, as after EndMouseTracking; call through it only after Begin.
  MouseTracker* Tracker() const { return Data::Detail::Setter<MouseTracker>::Get(*object, Key32()); }
  // Sends the object a message from itself, so nothing climbs and the result tells whether the
  // object took it.
  bool Deliver(Key32 id) {
    Event msg(id);
    return object->Send(msg, *object);
  }

  Reference<Object, false> object;
  Array<Point> moves;
  int releases = 0;
};

TEST_F(MouseTrackerTest, TracksFromEnterToLeaveAndReleasesAtTheLeave) {
  Begin();
  EXPECT_FALSE(Tracker()->IsTracking());
  EXPECT_TRUE(Deliver(MsgID::kMouseEnter)) << "taken, so the leave comes back";
  EXPECT_TRUE(Tracker()->IsTracking());
  EXPECT_TRUE(Deliver(MsgID::kMouseEnter));
  EXPECT_TRUE(Tracker()->IsTracking()) << "a second enter rejoins";
  EXPECT_TRUE(Deliver(MsgID::kMouseLeave));
  EXPECT_FALSE(Tracker()->IsTracking());
  EXPECT_EQ(releases, 1);
  EXPECT_FALSE(Deliver(MsgID::kMouseDown));
}

TEST_F(MouseTrackerTest, AnObjectAlreadyUnderThePointerIsTrackedAtOnce) {
  // With the pointer already inside, no enter message is sent; tracking has to start from the
  // desktop's state.
  Core::desktop->SetMouseOver(*object);
  Begin();
  EXPECT_TRUE(Tracker()->IsTracking());
}

TEST_F(MouseTrackerTest, ANewTrackerKeepsTheDelegateItInstalled) {
  Begin();
  // Replaces the first tracker. Its end must not remove the delegate that now belongs to the
  // second.
  Begin();
  EXPECT_NE(object->SearchDelegate(MsgID::kMouseEnter), nullptr);
  EXPECT_TRUE(Deliver(MsgID::kMouseEnter));
  EXPECT_TRUE(Tracker()->IsTracking());
}

TEST_F(MouseTrackerTest, EndingRemovesTheDelegate) {
  Begin();
  EndMouseTracking(*object);
  EXPECT_EQ(Tracker(), nullptr);
  EXPECT_EQ(object->SearchDelegate(MsgID::kMouseEnter), nullptr);
  EXPECT_FALSE(Deliver(MsgID::kMouseEnter));
}

TEST_F(MouseTrackerTest, ATrackerThatOutlivesItsObjectTouchesNothingOfItWhenItGoes) {
  Begin();
  // Without this hold the tracker would go together with the object's properties.
  Reference<MouseTracker> held(Tracker());
  Deliver(MsgID::kMouseEnter);
  object = nullptr;
  ASSERT_TRUE(held->IsTracking());
  // The sanitizer build catches any use of the dead object in the frame and the end.
  Core::Desktop::OnClock(nullptr);
  EXPECT_EQ(moves.GetSize(), 0u) << "no moves for a dead object";
  // Destroys the tracker while it still counts as tracking.
  held = nullptr;
}

}  // namespace
}  // namespace Vantor::GLX::Detail
