#include "framework/gui/library/ViewPortScrolling.h"

#include "framework/gui/library/Animation.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/TransferFunctions.h"
#include "framework/gui/library/ZoomStep.h"

#include <algorithm>

namespace Vantor::GLX {

namespace {

constexpr float kRevealSeconds = 0.25f;

Key32 AnimationKey(bool axis) noexcept { return axis ? Key32("y") : Key32("x"); }
float& OnAxis(Point& point, bool axis) noexcept { return axis ? point.y : point.x; }
float OnAxis(const Point& point, bool axis) noexcept { return axis ? point.y : point.x; }

float Clamp(float value, float max, float range) noexcept { return std::min(std::max(value, 0.0f), max - range); }

}  // namespace

void ViewPort::StartScroll(bool axis, float offset) { kScrollTo[axis](*this, offset); }

void ViewPort::StopScroll(bool axis) { kStopScrollTo[axis](*this); }

void Zoom(ViewPort& viewPort, bool axis, float duration, float offset, float range, float margin) {
  ViewPort::View& view = viewPort.GetView();
  const float max = Detail::OnAxis(view.GetMaxRange(), axis);
  const float spare = margin * range / Detail::OnAxis(view.GetViewSize(), axis);
  const float toRange = std::min(range + 2 * spare, max);
  const float toOffset = std::min(offset - spare, max - toRange);
  Stop(viewPort, AnimationKey(axis));
  Play(viewPort, AnimationKey(axis), CreateCallback(duration, Detail::ZoomStep(viewPort, axis, toOffset, toRange), kLinear));
}

void Reveal(ViewPort& viewPort, bool axis, float start, float length, float margin) {
  ViewPort::View& view = viewPort.GetView();
  const float max = Detail::OnAxis(view.GetMaxRange(), axis);
  const float offset = OnAxis(view.GetOffset(), axis);
  const float range = Detail::OnAxis(view.GetViewRange(), axis);
  if (length > range) return Zoom(viewPort, axis, kRevealSeconds, start, length, margin);
  const float end = start + length;
  if (offset <= start && start < offset + range && end >= offset && end < offset + range) return;
  const float spare = margin * range / Detail::OnAxis(view.GetViewSize(), axis);
  const float to = offset >= start ? start - spare : start - range + spare + std::min(range - spare, length);
  Zoom(viewPort, axis, kRevealSeconds, Clamp(to, max, range), range, 0);
}

namespace Detail {

float CalculateReveal(float max, float offset, float range, float start, float length, float margin) noexcept {
  if (start > offset && start + length < offset + range) return offset;
  const float to = start > offset ? start - range + margin + std::min(range - margin, length) : start - margin;
  return Clamp(to, max, range);
}

}  // namespace Detail

}  // namespace Vantor::GLX
