/*
 * Scrolls a view port while the pointer stays near an edge. Each clock tick finds the pointer's
 * zone, a change of zone restarts the countdown, and when that runs out a step starts a scroll
 * along the zone's axis. Zone and countdown persist between ticks.
 */
#include "framework/gui/library/AutoScroll.h"

#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ViewPortScrolling.h"
#include "framework/gui/tree/Window.h"

#include <cmath>

namespace Vantor::GLX {

namespace {

enum Zone : unsigned char { kTop = 1, kLeft = 3, kNone = 4, kRight = 5, kBottom = 7 };

}  // namespace

ViewPort::Private::AutoScroll::AutoScroll(ViewPort& viewPort, float step, bool always)
    : viewPort(viewPort), step(step), always(always), mClock([this](float seconds) { OnClock(seconds); }) {
  mClock.Join();
}

void ViewPort::Private::AutoScroll::OnClock(float seconds) {
  const unsigned char now = FindZone();
  // FindZone never returns kNoZone, so the first tick loads the full countdown: a tick of 0.25 s
  // leaves 0.5 s.
  if (now != zone) {
    zone = now;
    countdown = kInterval;
  }
  countdown -= seconds;
  if (countdown > 0) return;
  Step();
  countdown = kInterval;
}

unsigned char ViewPort::Private::AutoScroll::FindZone() const {
  View& view = viewPort.GetView();
  const Size& range = view.GetViewRange();
  const Size& pixels = view.GetViewSize();
  const Size& max = view.GetMaxRange();
  const AbsolutePosition at = GetAbs(viewPort);
  const Point& mouse = viewPort.GetWindow().GetMousePosition();
  // Brings the pointer into the view port's unscaled units: mouse 300, origin 100 and scale 2 give
  // 100.
  const Point p{(mouse.x - at.position.x) / at.scale.x, (mouse.y - at.position.y) / at.scale.y};
  const Size& size = viewPort.GetSize();
  const bool inside = p.x >= 0 && p.y >= 0 && p.x < size.width && p.y < size.height;
  if (!inside && !always) return kNone;
  // In a corner the horizontal edge wins: (10, 10) is left if the content is wider than the range,
  // else top if it is taller. With always set, a negative x counts as left too.
  if (p.x < kSensitivity && range.width < max.width) return kLeft;
  if (range.width < max.width && p.x > pixels.width - kSensitivity) return kRight;
  if (p.y < kSensitivity && range.height < max.height) return kTop;
  if (range.height < max.height && p.y > pixels.height - kSensitivity) return kBottom;
  return kNone;
}

void ViewPort::Private::AutoScroll::Step() const {
  if (zone == kNone || zone == kNoZone) return;
  View& view = viewPort.GetView();
  const bool axis = zone == kTop || zone == kBottom;
  const bool towardsStart = zone == kTop || zone == kLeft;
  const float max = Detail::OnAxis(view.GetMaxRange(), axis);
  const float offset = axis ? view.GetOffset().y : view.GetOffset().x;
  const float range = Detail::OnAxis(view.GetViewRange(), axis);
  // A step of 0.5 over a range of 300 moves 150: from offset 200 towards the start, the target is
  // 50.
  const float by = std::nearbyint(step * range);
  const float to = towardsStart ? offset - by : offset + by;
  viewPort.StartScroll(axis, Detail::CalculateReveal(max, offset, range, to, range, kSensitivity));
}

}  // namespace Vantor::GLX
