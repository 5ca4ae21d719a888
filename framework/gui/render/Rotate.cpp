#include "framework/gui/render/Rotate.h"

#include "framework/gui/render/Builder.h"

#include <cmath>
#include <xmmintrin.h>

namespace Vantor::GLX::Detail {

namespace {

struct Rotation {
  Rotation(Point centre, float turns) noexcept
      : centre(centre), cosine(std::cos(turns * 2 * kPi)), sine(std::sin(turns * 2 * kPi)) {}

  /// The same operations in the same order as the four-lane step, so that a
  /// point turns alike wherever it stands in the list.
  Point Apply(Point p) const noexcept {
    const float dx = p.x - centre.x;
    const float dy = p.y - centre.y;
    return {dx * cosine - dy * sine + centre.x, dx * sine + dy * cosine + centre.y};
  }

  /// Four points from x0 y0 x1 y1 x2 y2 x3 y3, in place.
  void Apply4(float* xy) const noexcept {
    const __m128 first = _mm_loadu_ps(xy);
    const __m128 second = _mm_loadu_ps(xy + 4);
    const __m128 dx = _mm_sub_ps(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)), _mm_set1_ps(centre.x));
    const __m128 dy = _mm_sub_ps(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)), _mm_set1_ps(centre.y));
    const __m128 c = _mm_set1_ps(cosine);
    const __m128 s = _mm_set1_ps(sine);
    const __m128 x = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(dx, c), _mm_mul_ps(dy, s)), _mm_set1_ps(centre.x));
    const __m128 y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, s), _mm_mul_ps(dy, c)), _mm_set1_ps(centre.y));
    _mm_storeu_ps(xy, _mm_unpacklo_ps(x, y));
    _mm_storeu_ps(xy + 4, _mm_unpackhi_ps(x, y));
  }

  Point centre;
  float cosine;
  float sine;
};

static_assert(sizeof(Point) == 2 * sizeof(float), "points are read as pairs of floats");

}  // namespace

void Rotate(ArrayViewOfType<Point> points, Point centre, float turns) {
  if (points.Empty()) return;
  const Rotation rotation(centre, turns);
  const unsigned int count = points.GetSize();
  unsigned int i = 0;
  for (; i + 4 <= count; i += 4) rotation.Apply4(reinterpret_cast<float*>(points.GetData() + i));
  for (; i < count; ++i) points[i] = rotation.Apply(points[i]);
}

void Rotate(ArrayViewOfType<System::ColouredPoint> points, Point centre, float turns) {
  if (points.Empty()) return;
  const Rotation rotation(centre, turns);
  for (System::ColouredPoint& point : points) point.Get<0>() = rotation.Apply(point.Get<0>());
}

}  // namespace Vantor::GLX::Detail
