/*
 * Appends six vertices, two triangles split along the diagonal from bottom-left to top-right, and
 * keeps what the array already holds.
 */
#include "framework/gui/render/Gradient.h"

#include "framework/gui/render/Builder.h"

namespace Vantor::GLX::Detail {

void AddGradient(Array<System::ColouredPoint>& out, const Colour& from, const Colour& to, float x0, float y0,
                 float x1, float y1, bool vertical) {
  MakeRoom(out, 6);
  // The colours of the bottom-left and top-right corners.
  const Colour& bottomLeft = vertical ? to : from;
  // The top-left corner is from and the bottom-right to in both directions; only these two corners
  // swap.
  const Colour& topRight = vertical ? from : to;
  out.Append(System::ColouredPoint(Point{x0, y0}, from));
  out.Append(System::ColouredPoint(Point{x0, y1}, bottomLeft));
  out.Append(System::ColouredPoint(Point{x1, y0}, topRight));
  // The second triangle repeats the diagonal's corners with the same colours, so the halves meet
  // without a visible edge.
  out.Append(System::ColouredPoint(Point{x1, y0}, topRight));
  out.Append(System::ColouredPoint(Point{x1, y1}, to));
  out.Append(System::ColouredPoint(Point{x0, y1}, bottomLeft));
}

void AddGradient(Array<System::ColouredPoint>& out, const Colour& from, const Colour& to, const Rect& rect,
                 bool vertical) {
  AddGradient(out, from, to, rect.x, rect.y, rect.x + rect.width, rect.y + rect.height, vertical);
}

}  // namespace Vantor::GLX::Detail
