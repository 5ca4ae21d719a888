#include "framework/gui/render/CircleSegment.h"

#include "framework/gui/render/Workspaces.h"

#include <algorithm>
#include <cmath>

namespace Vantor::GLX::Detail {

namespace {

/// How close to the end angle an arc may stop: the last step is not cut into
/// a sliver by the rounding of the angles summed before it.
constexpr float kEndTolerance = 0.0001f;
constexpr float kEllipseStep = kPi / 40;
/// The most segments one arc appends: a long range ("range: 1e9") would
/// otherwise ask for billions of triangles. A 256-unit circle at scale 2
/// needs 320 a turn.
constexpr unsigned int kMaxSegments = 8192;

struct Ellipse {
  explicit Ellipse(const Rect& rect) noexcept
      : centre{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f},
        radiusX(rect.width * 0.5f),
        radiusY(rect.height * 0.5f) {}

  Point At(float angle) const noexcept {
    return {centre.x + std::sin(angle) * radiusX, centre.y + std::cos(angle) * radiusY};
  }

  Point centre;
  float radiusX;
  float radiusY;
};

/// The angle one step after a, never past hi. A step that does not move a (0,
/// NaN, or below the precision of a) goes straight to hi instead of looping
/// for ever.
float StepOn(float a, float step, float hi) noexcept {
  const float b = a + step;
  if (!(b > a)) return hi;
  return std::min(b, hi);
}

}  // namespace

template <bool kFan>
void MakeCircleSegment(Array<Point>& out, const Rect& rect, float start, float sweep, float step) {
  const float area = rect.width * rect.height;
  if (area == 0 || std::isnan(area)) return;
  // A range bound to a Value of zero width turns infinite or NaN; it draws
  // nothing rather than stepping towards an end it never reaches.
  if (!std::isfinite(start) || !std::isfinite(sweep) || !std::isfinite(step)) return;
  const float end = start + sweep;
  const float lo = std::min(start, end);
  const float hi = std::max(start, end);
  const float limit = hi - kEndTolerance;
  const Ellipse ellipse(rect);
  Point rim = ellipse.At(lo);
  unsigned int segments = 0;
  if constexpr (kFan) {
    for (float a = lo; a < limit && segments < kMaxSegments; ++segments) {
      a = StepOn(a, step, hi);
      Point* triangle = Extend(out, 3);
      triangle[0] = ellipse.centre;
      triangle[1] = rim;
      triangle[2] = rim = ellipse.At(a);
    }
  } else {
    out.Append(rim);
    for (float a = lo; a < limit && segments < kMaxSegments; ++segments) {
      a = StepOn(a, step, hi);
      *Extend(out, 1) = ellipse.At(a);
    }
  }
}

template void MakeCircleSegment<true>(Array<Point>&, const Rect&, float, float, float);
template void MakeCircleSegment<false>(Array<Point>&, const Rect&, float, float, float);

float EllipseStep(float width, float height) noexcept {
  return kEllipseStep / std::max(1.0f, std::max(width, height) * GetDensityFactor() * kReciprocal_128);
}

float TurnFraction(float turns) noexcept {
  float fraction = turns - std::floor(turns);
  if (fraction < 0) fraction += 1;
  return fraction;
}

float PieStep(float width, float height, float length) noexcept {
  return std::min(std::fabs(length) * kPi * 0.5f, EllipseStep(width, height));
}

}  // namespace Vantor::GLX::Detail
