/*
 * Couples a clock listener to an object's enter and leave messages. Entering joins the clock, each
 * tick passes the pointer position to the move callback, and leaving quits the clock before the
 * release callback runs. The tracker is stored in the object's property bag under one fixed
 * address, which is how EndMouseTracking finds it again.
 */
#include "framework/gui/library/MouseTracker.h"

#include "framework/core/Address.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Desktop.h"

namespace Vantor::GLX::Detail {

namespace {

}  // namespace

MouseTracker::MouseTracker(GLX::Object& object, MoveCallback move, ReleaseCallback release)
    : mObject(static_cast<Core::Object&>(object)), mMove(std::move(move)), mRelease(std::move(release)),
      mListener([this](float) { OnClock(); }) {
  // The delegate captures a bare this, so the destructor has to clear it while the object lives.
  object.SetDelegate(MsgID::kMouseEnter, [this](GLX::Object&, Msg& msg) { return OnMessage(msg); });
  // With the pointer already inside, no enter message is due, so the clock is joined at once.
  if (&Core::desktop->GetMouseOver() == &static_cast<Core::Object&>(object)) mListener.Join();
}

MouseTracker::~MouseTracker() {
  mListener.Leave();
  if (!IsNull(*mObject)) static_cast<GLX::Object&>(*mObject).ClearDelegate(MsgID::kMouseEnter);
}

void MouseTracker::OnClock() {
  // A tracker someone else holds may outlive its object.
  if (IsNull(*mObject)) return;
  mMove(GetMousePosition(static_cast<GLX::Object&>(*mObject)));
}

bool MouseTracker::OnMessage(Msg& msg) {
  if (msg.GetID() == MsgID::kMouseEnter) {
    mListener.Join();
    return true;
  }
  if (msg.GetID() != MsgID::kMouseLeave) return false;
  // Left before the callback, so IsTracking() is already false while mRelease runs.
  mListener.Leave();
  // Held: the release callback may end the tracking.
  const Reference<MouseTracker> self(this);
  mRelease();
  return true;
}

void BeginMouseTracking(GLX::Object& object, MouseTracker::MoveCallback move, MouseTracker::ReleaseCallback release) {
  // The old tracker goes first: its end clears the delegate the new one installs.
  EndMouseTracking(object);
  Reference<Vantor::Object> tracker(new (Vantor::Heap{}) MouseTracker(object, std::move(move), std::move(release)));
  object.OnStoreObject(Address::Of<MouseTracker>(Key32()), tracker);
}

void EndMouseTracking(GLX::Object& object) { object.OnRemoveObject(Address::Of<MouseTracker>(Key32())); }

}  // namespace Vantor::GLX::Detail
