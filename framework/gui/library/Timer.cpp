/*
 * Counts clock ticks down to a callback, with the timer held in its object's bag so that removing
 * it there can stop it.
 */
#include "framework/gui/library/Timer.h"

#include "framework/core/Address.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX::Detail {

Timer::Timer(float interval, Callback callback)
    : mInterval(interval), mRemaining(interval), mCallback(std::move(callback)),
      mListener([this](float seconds) { OnClock(seconds); }) {
  mListener.Join();
}

void Timer::OnClock(float seconds) {
  mRemaining -= seconds;
  if (mRemaining >= 0.0f) return;
  // Adding the interval instead of resetting to it keeps the overshoot: at interval 1, a tick of
  // 2.5 leaves -1.5, then -0.5, so the next tick calls again.
  mRemaining += mInterval;
  // Held: the callback may stop or replace this timer.
  const Reference<Timer> self(this);
  mCallback();
}

void StartTimer(GLX::Object& object, float interval, Timer::Callback callback, Key32 key) {
  Reference<Vantor::Object> timer(new (Vantor::Heap{}) Timer(interval, std::move(callback)));
  object.OnStoreObject(Address::Of<Timer>(key), timer);
}

void StopTimer(GLX::Object& object, Key32 key) { Data::RemoveObject<Timer>(object, key); }

}  // namespace Vantor::GLX::Detail

namespace Vantor::Data {

template <>
void RemoveObject<GLX::Detail::Timer>(Dynamic& bag, Key32 key) {
  bag.OnRemoveObject(Address::Of<GLX::Detail::Timer>(key));
}

}  // namespace Vantor::Data
