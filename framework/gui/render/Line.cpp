/*
 * Appends points to a caller's list: both ends for a solid line, evenly spaced dots for a dotted
 * one.
 */
#include "framework/gui/render/Line.h"

#include "framework/gui/render/Builder.h"

namespace Vantor::GLX::Detail {

void AddLine(Array<Point>& out, Point a, Point b, const Size&) {
  out.Append(a);
  out.Append(b);
}

void AddDottedLine(Array<Point>& out, Point a, Point b, const Size& scale) {
  const Point d = b - a;
  const bool alongY = d.y > d.x;
  const auto lead = [alongY](Point p) { return alongY ? p.y : p.x; };
  const float length = lead(d);
  if (length <= 0 || lead(a) >= lead(b)) return;
  // From (0, 0) to (10, 5) at scale 1, x leads and the step is (2, 1): dots at x 0, 2, 4, 6 and 8.
  const Point step{2 * scale.width * d.x / length, 2 * scale.height * d.y / length};
  for (Point dot = a;;) {
    out.Append(dot);
    const Point next = dot + step;
    // Negated as a whole, so that a NaN ends the loop too.
    if (!(lead(next) > lead(dot) && lead(next) < lead(b))) return;
    dot = next;
  }
}

}  // namespace Vantor::GLX::Detail
