#include "audio/dsp/FindZeroX.h"
#include "audio/dsp/Markers.h"

#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"

#include <climits>
#include <cmath>

// Dragging a marker part:
//
//   message          effect
//   ---------------  -----------------------------------------------------------
//   MouseDown, rmb   the display's context menu with this layer's trim commands
//   MouseDown, dbl   not taken: the display opens a sample
//   MouseDown        the part's range kept, "Transaction" begin, drag capture
//   MouseDrag        a new offset: the range recomputed from the press, perform
//   MouseUp          end, or cancel when the pointer never moved
//
// The trim range moves within the sample, the loop range within the trim
// range. Every step starts again from the range at the press and the whole
// offset since, so rounding never accumulates.

namespace DSP {

using namespace Vantor::GLX;
using FrameRange = SampleDisplay::Markers::FrameRange;

float SampleDisplay::Markers::st_drag_init = 0.0f;
float SampleDisplay::Markers::st_drag = 0.0f;
FrameRange SampleDisplay::Markers::st_range_init{0.0, 1.0};

namespace {

/// The click bits of IsClick.
constexpr unsigned char kRightButton = 2;
constexpr unsigned char kDoubleClick = 4;

/// Truncated toward zero and kept to int: owners' ranges are not checked.
int ToFrame(double value) noexcept {
  if (!(value > INT_MIN)) return value != value ? 0 : INT_MIN;
  if (value >= INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

/// bounds cut to the sample's frames: the snap reads frames of the sample
/// only, whatever range an owner set.
FrameRange Within(const Sample& sample, const FrameRange& bounds) noexcept {
  const double start = std::fmax(bounds.Get<0>(), 0.0);
  const double end = std::fmin(bounds.Get<0>() + bounds.Get<1>(), static_cast<double>(sample.GetFrames()));
  return {start, end - start};
}

/// The zero crossing nearest to position inside bounds.
class Snap {
 public:
  Snap(const Sample& sample, const FrameRange& bounds, std::int32_t radius) noexcept
      : mSample(sample), mRange(ToFrame(bounds.Get<0>()), ToFrame(bounds.Get<1>())), mRadius(radius) {}
  double operator()(double position) const noexcept {
    return static_cast<double>(FindZeroX(mSample, mRange, ToFrame(position), mRadius));
  }

 private:
  const Sample& mSample;
  Vantor::Tuple<int, int> mRange;
  std::int32_t mRadius;
};

/// Whether bounds leave at least one frame to drag in.
bool HasRoom(const FrameRange& bounds) noexcept { return bounds.Get<1>() >= 1.0; }

}  // namespace

FrameRange SampleDisplay::Markers::SetTrimStart(const Sample& sample, const FrameRange& bounds,
                                                const FrameRange& initial, std::int32_t radius, double offset) {
  const FrameRange within = Within(sample, bounds);
  if (!HasRoom(within)) return initial;
  const double end = initial.Get<0>() + initial.Get<1>();
  const double s = Snap(sample, within, radius)(offset + initial.Get<0>());
  const double start = std::min(std::max(s, within.Get<0>()), std::min(within.Get<0>() + within.Get<1>(), end) - 1.0);
  return {start, end - start};
}

FrameRange SampleDisplay::Markers::SetTrimLength(const Sample& sample, const FrameRange& bounds,
                                                 const FrameRange& initial, std::int32_t radius, double offset) {
  const FrameRange within = Within(sample, bounds);
  if (!HasRoom(within)) return initial;
  const double start = initial.Get<0>();
  const double e = Snap(sample, within, radius)((offset - 1.0 + start) + initial.Get<1>());
  const double length = std::min(std::max(e - start + 1.0, 1.0), (within.Get<0>() + within.Get<1>()) - start);
  return {start, length};
}

FrameRange SampleDisplay::Markers::MoveRange(const Sample& sample, const FrameRange& bounds, const FrameRange& initial,
                                             std::int32_t radius, double offset) {
  const FrameRange within = Within(sample, bounds);
  if (!HasRoom(within)) return initial;
  const Snap snap(sample, within, radius);
  const double length = initial.Get<1>();
  const double s = snap(offset + initial.Get<0>());
  const double start = std::min(std::max(s, within.Get<0>()), within.Get<0>() + within.Get<1>() - length);
  const double e = snap((length - 1.0) + start);
  return {start, (1.0 - start) + e};
}

bool SampleDisplay::Markers::OnMessage(Object&, Msg& msg) {
  if (const unsigned char click = IsClick(msg)) return HandlePress(msg, click);
  if (IsDrag(msg)) return HandleDrag();
  if (msg.GetID() == MsgID::kMouseUp) return HandleRelease();
  return false;
}

bool SampleDisplay::Markers::HandlePress(Msg& msg, unsigned char click) {
  if ((click & kRightButton) != 0) return mDisplay.ShowContextMenu(this);
  if ((click & kDoubleClick) != 0) return false;
  // Presses reach the layer only while its hit test found a part.
  st_drag_init = GetMousePosition(*this).x;
  st_drag = 0.0f;
  st_range_init = GetRange(IsLoopPart());
  Announce(kTransactionBegin);
  EnableCapture(msg, true, false);
  return true;
}

bool SampleDisplay::Markers::HandleDrag() {
  const float offset = GetMousePosition(*this).x - st_drag_init;
  if (offset == st_drag) return true;
  st_drag = offset;
  const std::int32_t radius = mDisplay.GetSnapSensitivity();
  const Sample& sample = mDisplay.GetSample();
  const FrameRange whole(0.0, static_cast<double>(sample.GetFrames()));
  const double moved = offset;
  switch (mPart) {
    case kPartTrimStart:
      mTrim = SetTrimStart(sample, whole, st_range_init, radius, moved);
      break;
    case kPartTrimEnd:
      mTrim = SetTrimLength(sample, whole, st_range_init, radius, moved);
      break;
    case kPartTrim:
      mTrim = MoveRange(sample, whole, st_range_init, radius, moved);
      break;
    case kPartLoopStart:
      mLoop = SetTrimStart(sample, mTrim, st_range_init, radius, moved);
      break;
    case kPartLoopEnd:
      mLoop = SetTrimLength(sample, mTrim, st_range_init, radius, moved);
      break;
    case kPartLoop:
      mLoop = MoveRange(sample, mTrim, st_range_init, radius, moved);
      break;
    default:
      break;
  }
  // Marked first: a handler may let the layer go.
  Realign();
  Announce(kTransactionPerform);
  return true;
}

bool SampleDisplay::Markers::HandleRelease() {
  Realign();
  Announce(st_drag != 0.0f ? kTransactionEnd : kTransactionCancel);
  return true;
}

}  // namespace DSP
