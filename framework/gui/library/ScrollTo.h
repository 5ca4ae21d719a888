#pragma once

#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/Exchange.h"
#include "framework/gui/library/ViewPortPrivate.h"

namespace Vantor::GLX {

/// The smooth scroll of one axis of a view port (Detail::XAxis or
/// Detail::YAxis) towards a whole-number offset: every frame the offset
/// covers a share of the rest of the way, so 1 % of it is left after a
/// second, and lands on the target once within a pixel. It is played on the
/// view port under the axis's name, "x" or "y", so a new scroll of an axis
/// replaces the one running; it holds the view for its whole life, so the
/// last offset is written even when the view port has gone. A view port
/// outside a window jumps at the first frame.
template <class Axis>
class ViewPort::Private::ScrollTo final : public Animation {
 public:
  /// log2(0.01), set at start-up.
  static const float kLogFloor;
  /// The key the scroll of the axis is played under.
  static const Key32 kKey;

  /// Plays a scroll of viewPort towards offset.
  static void Create(ViewPort& viewPort, float offset);
  /// Removes the scroll of the axis, which stops it where it is.
  static void Stop(ViewPort& viewPort);

  /// The target is offset clamped into [0, max range - view range] and rounded, halves to even.
  ScrollTo(ViewPort& viewPort, float offset);

  bool OnClock(float seconds) override;
  void OnSkip() override;

  float GetTarget() const noexcept { return mTarget; }
  /// Where the scroll is, unrounded.
  float GetCurrent() const noexcept { return mCurrent; }

 private:
  static constexpr unsigned int kAxis = Axis::kAxis;

  /// Sets the view's offset on the axis, keeping the other axis's.
  void SetOffset(float along);

  Vantor::Detail::WeakReference<Core::Object> mViewPort;
  Reference<View> mView;
  /// The axis's float of the view's live offset.
  const float* mOffset;
  float mTarget;
  float mCurrent;
};

extern template class ViewPort::Private::ScrollTo<Detail::XAxis>;
extern template class ViewPort::Private::ScrollTo<Detail::YAxis>;

}  // namespace Vantor::GLX
