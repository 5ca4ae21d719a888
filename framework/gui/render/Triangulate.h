#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/gui/render/Geometry.h"

// Polygon filling by ear clipping. The polygon is walked in the positive
// sense (counter-clockwise with y up, clockwise on the y-down screen) whatever
// order its points come in, and every triangle cut off has that orientation.
// A polygon the cutting cannot finish (self-intersecting, say) keeps the
// triangles found so far; the rest stays unfilled, silently.

namespace Vantor::GLX::Detail {

/// Fills the polygon through the GUI library's shared index list (not
/// reentrant).
void AddPolygonFill(Array<Point>& out, ArrayViewOfType<const Point> polygon);

namespace TriangulateDetail {

/// A corner narrower than this (twice its area) is not cut off.
inline constexpr float kMinCorner = 1e-10f;

template <class P>
float Cross(const P& a, const P& b, const P& c) noexcept {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

/// p inside the triangle abc or on its edges.
template <class P>
bool Inside(const P& a, const P& b, const P& c, const P& p) noexcept {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

/// Whether the corner at position v (between u and w) of the remaining
/// vertices can be cut off: it is convex and no other remaining vertex lies
/// in it.
template <class P>
bool IsEar(ArrayViewOfType<const P> polygon, const Array<int>& vertices, int remaining, int u, int v, int w) {
  const P& a = polygon[vertices[u]];
  const P& b = polygon[vertices[v]];
  const P& c = polygon[vertices[w]];
  if (!(Cross(a, b, c) >= kMinCorner)) return false;
  for (int p = 0; p < remaining; ++p) {
    if (p == u || p == v || p == w) continue;
    if (Inside(a, b, c, polygon[vertices[p]])) return false;
  }
  return true;
}

/// Twice the polygon's signed area: positive when walked in the positive sense.
template <class P>
float DoubleArea(ArrayViewOfType<const P> polygon) noexcept {
  float area = 0;
  for (unsigned int i = 0, previous = polygon.GetSize() - 1; i < polygon.GetSize(); previous = i++)
    area += polygon[previous].x * polygon[i].y - polygon[i].x * polygon[previous].y;
  return area;
}

}  // namespace TriangulateDetail

/// Appends the polygon's triangles: three points are copied as they are (no
/// orientation test); more are cut into ears, using vertices (any content) for
/// the remaining vertex numbers.
template <class P>
void Triangulate(Array<int>& vertices, ArrayViewOfType<const P> polygon, Array<P>& out) {
  using namespace TriangulateDetail;
  const unsigned int n = polygon.GetSize();
  if (n < 3) return;
  if (n == 3) {
    out.Append(polygon);
    return;
  }
  vertices.SetSize(n);
  const bool positive = DoubleArea(polygon) * 0.5f > 0;
  for (unsigned int i = 0; i < n; ++i) vertices[i] = static_cast<int>(positive ? i : n - 1 - i);

  int remaining = static_cast<int>(n);
  // Each pass tries one corner; when 2 * remaining passes in a row find no
  // ear, none is left to find.
  int attempts = 2 * remaining;
  for (int v = remaining - 1; remaining > 2;) {
    if (attempts-- <= 0) return;
    const int u = v < remaining ? v : 0;
    v = u + 1 < remaining ? u + 1 : 0;
    const int w = v + 1 < remaining ? v + 1 : 0;
    if (!IsEar(polygon, vertices, remaining, u, v, w)) continue;
    out.Append(polygon[vertices[u]]);
    out.Append(polygon[vertices[v]]);
    out.Append(polygon[vertices[w]]);
    vertices.Remove(static_cast<unsigned int>(v));
    --remaining;
    attempts = 2 * remaining;
  }
}

}  // namespace Vantor::GLX::Detail
