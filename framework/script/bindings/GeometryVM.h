#pragma once

#include "framework/gui/render/Geometry.h"
#include "framework/script/TBindings.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/system/Renderer.h"

// What scripts draw with: colours, point arrays filled with triangles by the
// toolkit's geometry routines, graphics made of them, and rectangle helpers.

namespace Vantor::VM::Detail {
// Points and coloured points are value slots of their byte size.
template <>
struct KindOf<GLX::Point> {
  using Type = IntegralOfSize<8>;
};
template <>
struct KindOf<System::ColouredPoint> {
  using Type = IntegralOfSize<24>;
};
}  // namespace Vantor::VM::Detail

namespace Vantor::GLXVM {

using Points = VM::DynamicArray<GLX::Point>;
using ColourPoints = VM::DynamicArray<System::ColouredPoint>;

/// Registers in nameSpace, in order: the value types "Colour" (opaque black
/// by default) and "ColourPoint" (zero bytes), Array<Point> and
/// Array<ColourPoint>, "Graphic" with its two constructors, the shape
/// builders, "Indent", "Align", "GetPoint", "ApplyRotate", "AddColour",
/// "AddGradient", "Intersects" and "RGB". "Point", "Size", "Rect" and
/// "Margin" must be registered before (a missing one raises a "Bind" error).
void BindGeometry(VM::TBindings& environment, Key32 nameSpace);

// Rectangles and colours.

/// r moved in by the margin's sides; sizes may become negative.
GLX::Rect Indent(const GLX::Rect& r, const GLX::Margin& m);
/// A rect of size s placed in r by the alignment; codes past the last
/// alignment place it top left.
GLX::Rect Align(const GLX::Rect& r, const GLX::Size& s, unsigned char alignment);
/// The point of r the alignment names; codes past the last give r's top left.
GLX::Point GetPoint(const GLX::Rect& r, unsigned char alignment);
/// 1 when the rects overlap or touch.
unsigned char Intersects(const GLX::Rect& a, const GLX::Rect& b);
GLX::Colour RGB1(unsigned char grey);
GLX::Colour RGB2(unsigned char grey, unsigned char alpha);
GLX::Colour RGB3(unsigned char red, unsigned char green, unsigned char blue);
GLX::Colour RGBA(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);

// Builders: each appends whole triangles to out, made at scale (1, 1).

void AddRectFill(Points& out, const GLX::Rect& rect);
void AddRectOutline(Points& out, const GLX::Margin& widths, const GLX::Rect& rect);
void AddRoundedFill(Points& out, const GLX::Rect& rect, const GLX::Margin& radii);
void AddRoundedOutline(Points& out, const GLX::Margin& widths, const GLX::Rect& rect, const GLX::Margin& radii);
void AddEllipseFill(Points& out, const GLX::Rect& rect);
void AddEllipseOutline(Points& out, float width, const GLX::Rect& rect);
void AddPieFill(Points& out, const GLX::Rect& rect, float start, float sweep);
void AddPieOutline(Points& out, float width, const GLX::Rect& rect, float start, float sweep);
void AddPolygonFill(Points& out, Points& corners);
void AddPath(Points& out, float width, unsigned char closed, Points& path);

void AddColourRectFill(ColourPoints& out, const GLX::Colour& colour, const GLX::Rect& rect);
void AddColourRectOutline(ColourPoints& out, const GLX::Colour& colour, float width, const GLX::Rect& rect);
void AddColourRoundedFill(ColourPoints& out, const GLX::Colour& colour, const GLX::Rect& rect,
                          const GLX::Margin& radii);
void AddColourRoundedOutline(ColourPoints& out, const GLX::Colour& colour, const GLX::Margin& widths,
                             const GLX::Rect& rect, const GLX::Margin& radii);
void AddColourEllipseFill(ColourPoints& out, const GLX::Colour& colour, const GLX::Rect& rect);
void AddColourEllipseOutline(ColourPoints& out, const GLX::Colour& colour, float width, const GLX::Rect& rect);
void AddColourPieFill(ColourPoints& out, const GLX::Colour& colour, const GLX::Rect& rect, float start, float sweep);
void AddColourPieOutline(ColourPoints& out, const GLX::Colour& colour, float width, const GLX::Rect& rect, float start,
                         float sweep);
void AddColourPolygonOutline(ColourPoints& out, const GLX::Colour& colour, float width, Points& corners);
void AddColourPolygonFill(ColourPoints& out, const GLX::Colour& colour, Points& corners);
/// Every point of points, in order, with the colour.
void AddColour(ColourPoints& out, const GLX::Colour& colour, Points& points);
/// Every point of points with first × (1 − f) + second × f, f the point's
/// absolute coordinate on the axis (bit 0: 0 x, 1 y) over max(span, 1); f
/// is not clamped.
void AddGradient(ColourPoints& out, const GLX::Colour& first, const GLX::Colour& second, unsigned char axis,
                 const GLX::Size& span, Points& points);

/// Turns every point of a Points or ColourPoints array about centre by
/// turns (clockwise on screen); colours stay.
template <class A>
void Rotate(A& points, const GLX::Point& centre, float turns);

/// A graphic of the triangles of a Points or ColourPoints array
/// (multisampled, line width 1) from the geometry renderer, which copies the
/// vertices. GUI thread.
template <class A>
Reference<System::Graphic> CreateGraphic(A& triangles);

}  // namespace Vantor::GLXVM
