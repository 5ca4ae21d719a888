#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/gui/library/ClockListener.h"

namespace Vantor::GLX {

class Object;

namespace Detail {

/// A repeating call from the desktop clock: the first one interval after the
/// timer is made, then one per interval, at most one per tick; ticks longer
/// than the interval are caught up by the following ticks. Runs from its
/// construction until its last reference goes. An interval of 0 calls on
/// every tick.
class Timer : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Timer, Vantor::Object, "GLX::Detail::Timer")
 public:
  using Callback = FnOfType<void()>;

  /// Joins the desktop's clock at once.
  Timer(float interval, Callback callback);

  /// One tick of seconds: a call only once the remaining time is below 0.
  void OnClock(float seconds);
  float GetRemaining() const noexcept { return mRemaining; }

 private:
  float mInterval;
  float mRemaining;
  Callback mCallback;
  ClockListener mListener;
};

/// Stores a new timer on object under key; the one there before is released,
/// which stops it.
void StartTimer(GLX::Object& object, float interval, Timer::Callback callback, Key32 key);
/// Removes the timer under key; nothing when there is none.
void StopTimer(GLX::Object& object, Key32 key);

}  // namespace Detail

}  // namespace Vantor::GLX

namespace Vantor::Data {

/// Removes the T stored in bag under key; nothing when there is none.
template <class T>
void RemoveObject(Dynamic& bag, Key32 key);

template <>
void RemoveObject<GLX::Detail::Timer>(Dynamic& bag, Key32 key);

}  // namespace Vantor::Data
