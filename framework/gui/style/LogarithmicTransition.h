#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/WeakObject.h"

namespace Vantor::GLX {

/// log2(0.003): after one duration 0.3 % of the distance is left.
inline constexpr float kLogFloor = -8.3808222f;
/// The share of the distance below which the approach ends.
inline constexpr float kTransistionFloor = 1.0f / 512;
/// A tick counts as at least this many seconds.
inline constexpr float kShortestTick = 0.001f;

/// Moves one value of an object's style modifier under a key towards a
/// target, removing the same share of the distance left per second: fast
/// at first, ending once less than 1/512 is left (after about 1.074 times
/// the duration). kZoom animates the magnification; otherwise the size
/// along the parent's flow axis, pinned to whole pixels, which is let go at
/// the end, and when skipped, while the target is not below the object's
/// natural size. Made by CreateResize and CreateZoom (the forms without a
/// transfer function).
///
///   field      meaning
///   ---------  ---------------------------------------------------------
///   object     held weakly; once it died nothing is written
///   key        the modifier written
///   duration   seconds until 0.3 % is left; a negative one counts as 0
///   start      the value at the start (pixels or a magnification)
///   target     the value approached and kept after the end
///   axis       0 width, 1 height: the parent's flow axis at the start
///   remaining  the share of the distance left: 1 at the start, 0 at the end
template <bool kZoom>
class LogarithmicTransition final : public Animation {
 public:
  LogarithmicTransition(GLX::Object& object, Key32 key, float start, float target, float duration) noexcept;

  void OnBegin() override;
  bool OnClock(float seconds) override;
  void OnSkip() override;

  float GetRemaining() const noexcept { return mRemaining; }

 private:
  /// The end step; false.
  bool Finish(GLX::Object& object);
  /// Fixes the axis at w, the other axis unbounded.
  void Pin(GLX::Object& object, float w) const;

  Detail::WeakObject mObject;
  Key32 mKey;
  float mDuration;
  float mStart;
  float mTarget;
  unsigned char mAxis = 0;
  float mRemaining = 1;
};

extern template class LogarithmicTransition<false>;
extern template class LogarithmicTransition<true>;

namespace Detail {

/// The makers of both forms, resize then zoom, for the library's slot.
extern const TransitionMaker kTransitionMakers[2];

}  // namespace Detail

}  // namespace Vantor::GLX
