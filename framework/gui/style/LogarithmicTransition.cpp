#include "framework/gui/style/LogarithmicTransition.h"

#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <algorithm>
#include <cmath>

namespace Vantor::GLX {

namespace {

using Detail::CStyle;

float Rounded(float value) noexcept { return std::rint(value); }

using Detail::FlowAxis;
using Detail::OnAxis;

template <bool kZoom>
Animation& Make(GLX::Object& object, Key32 key, float start, float target, float duration) {
  return *new (Vantor::Heap{}) LogarithmicTransition<kZoom>(object, key, start, target, duration);
}

}  // namespace

template <bool kZoom>
LogarithmicTransition<kZoom>::LogarithmicTransition(GLX::Object& object, Key32 key, float start, float target,
                                                    float duration) noexcept
    // A negative duration would make the share left grow every tick and the
    // transition never end.
    : mObject(object), mKey(key), mDuration(duration < 0 ? 0.0f : duration), mStart(start), mTarget(target) {}

template <bool kZoom>
void LogarithmicTransition<kZoom>::OnBegin() {
  mRemaining = 1;
  GLX::Object* object = mObject.Get();
  if (!object) return;
  mAxis = FlowAxis(*object);
  if constexpr (kZoom) SetMagnification(*object, mKey, mStart, CStyle::kRenderAuto);
}

template <bool kZoom>
bool LogarithmicTransition<kZoom>::OnClock(float seconds) {
  const float exponent = std::max(seconds, kShortestTick) * kLogFloor / mDuration;
  mRemaining = std::exp2(exponent) * mRemaining;
  GLX::Object* object = mObject.Get();
  // A NaN share ends the transition too.
  if (!(mRemaining >= kTransistionFloor)) {
    mRemaining = 0;
    return object ? Finish(*object) : false;
  }
  if (!object) return true;
  const float value = (mStart - mTarget) * mRemaining + mTarget;
  if constexpr (kZoom)
    SetMagnification(*object, mKey, value, CStyle::kRenderAuto);
  else
    Pin(*object, Rounded(value));
  return true;
}

template <bool kZoom>
void LogarithmicTransition<kZoom>::OnSkip() {
  GLX::Object* object = mObject.Get();
  if (!object) return;
  if constexpr (kZoom)
    SetMagnification(*object, mKey, mTarget, CStyle::kRenderAuto);
  else {
    // Pinned first, so that the end step releases a pin of this key (a
    // clear of none would store one), then ended as after the last tick: a
    // pin kept for ever would leave the object deaf to its content.
    Pin(*object, Rounded(mTarget));
    Finish(*object);
  }
}

template <bool kZoom>
bool LogarithmicTransition<kZoom>::Finish(GLX::Object& object) {
  if constexpr (kZoom) {
    if (mTarget == 1)
      ClearMagnification(object, mKey);
    else
      SetMagnification(object, mKey, mTarget, CStyle::kRenderAuto);
  } else {
    ClearBounds(object, mKey);
    // Measured without the pin: an object that reached its natural size
    // follows its content from now on.
    Core::Object::Internal::Refresh(object);
    if (mTarget < OnAxis(object.GetLayoutData().measured_size, mAxis)) Pin(object, Rounded(mTarget));
  }
  return false;
}

template <bool kZoom>
void LogarithmicTransition<kZoom>::Pin(GLX::Object& object, float w) const {
  Size minimum = kSmall;
  Size maximum = kLarge;
  OnAxis(minimum, mAxis) = w;
  OnAxis(maximum, mAxis) = w;
  SetBounds(object, mKey, minimum, maximum);
}

template class LogarithmicTransition<false>;
template class LogarithmicTransition<true>;

const Detail::TransitionMaker Detail::kTransitionMakers[2] = {&Make<false>, &Make<true>};

}  // namespace Vantor::GLX
