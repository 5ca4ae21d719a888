#pragma once

#include "framework/core/Function.h"
#include "framework/core/Object.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/ClockListener.h"
#include "framework/gui/tree/Geometry.h"

namespace Vantor::GLX {

class Msg;
class Object;

namespace Detail {

/// Calls its move callback every frame while the pointer is over its object
/// (from MouseEnter to MouseLeave, or from creation when the pointer is there
/// already) with the pointer in the object's own coordinates, and its release
/// callback at each MouseLeave. It answers the object's enter and leave
/// messages through a delegate under the MouseEnter key, so the leave comes
/// back to the object. A pressed object stays under the pointer until the
/// release, so a drag keeps the moves coming.
class MouseTracker : public Vantor::Object {
  VANTOR_OBJECT_CLASS(MouseTracker, Vantor::Object, "GLX::Detail::MouseTracker")
 public:
  using MoveCallback = FnOfType<void(const Point&)>;
  using ReleaseCallback = FnOfType<void()>;

  MouseTracker(GLX::Object& object, MoveCallback move, ReleaseCallback release);
  /// Removes the delegate from the object only while the object lives.
  ~MouseTracker() override;

  bool IsTracking() const noexcept { return mListener.IsJoined(); }

 private:
  void OnClock();
  bool OnMessage(Msg& msg);

  Vantor::Detail::WeakReference<Core::Object> mObject;
  MoveCallback mMove;
  ReleaseCallback mRelease;
  ClockListener mListener;
};

/// Stores a new tracker on object, replacing an earlier one.
void BeginMouseTracking(GLX::Object& object, MouseTracker::MoveCallback move, MouseTracker::ReleaseCallback release);
/// Removes the tracker, which stops it.
void EndMouseTracking(GLX::Object& object);

}  // namespace Detail

}  // namespace Vantor::GLX
