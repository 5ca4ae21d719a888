/*
 * Builds triangle lists for scripts: each Add function appends a shape's points to a script array,
 * plain or with a colour per point, and CreateGraphic turns such an array into something the
 * renderer can draw. Plain and coloured versions share one template per shape, which runs a
 * toolkit builder into a scratch workspace and then copies the result to the end of the target.
 * Small helpers for rectangles, alignment and colours sit beside them. BindGeometry registers the
 * value types first, then the arrays made of them, then the functions, since each step looks up
 * types made by the one before.
 */
#include "framework/script/bindings/GeometryVM.h"

#include "framework/gui/render/Fill.h"
#include "framework/gui/render/Outline.h"
#include "framework/gui/render/Path.h"
#include "framework/gui/render/Rotate.h"
#include "framework/gui/render/Triangulate.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/widgets/Align.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/bindings/GLXVMMethod.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>

namespace Vantor::GLXVM {

namespace {

using VM::Detail::Argument;
using VM::Detail::Bindings;
using VM::Detail::Member;
using VM::Detail::Type;
using VM::Detail::Variable;

// The copying below writes a colour straight after its point and steps by the size of the pair,
// and BindGeometry registers fixed byte offsets. Padding or a changed field type would break both,
// so the sizes are checked at compile time.
static_assert(sizeof(GLX::Colour) == 16 && sizeof(System::ColouredPoint) == 24);

// Reads the script array's raw bytes as toolkit points. The view borrows the storage, so it must
// not be used after the same array has grown. The size counts points, not bytes.
ArrayViewOfType<GLX::Point> ViewOf(Points& points) {
  return {reinterpret_cast<GLX::Point*>(points.GetView()), points.GetSize()};
}
// The same for coloured points; having both overloads under one name lets Rotate and CreateGraphic
// be written once for either array.
ArrayViewOfType<System::ColouredPoint> ViewOf(ColourPoints& points) {
  return {reinterpret_cast<System::ColouredPoint*>(points.GetView()), points.GetSize()};
}

/// Appends the scratch points to out, each with the colour when out holds
/// coloured points.
template <class A>
void AppendPoints(A& out, const Array<GLX::Point>& scratch, const GLX::Colour* colour) {
  const unsigned int count = scratch.GetSize();
  // Grows the array by count elements and returns where the first new one starts; what was there
  // before stays in front.
  unsigned char* slot = out.Extend(count);
  if constexpr (std::is_same_v<A, Points>) {
    // Both sides have the same layout, so one block copy does. The test skips empty shapes, since
    // memcpy must not be given a null pointer even for zero bytes.
    if (count) std::memcpy(slot, scratch.GetData(), std::size_t{count} * sizeof(GLX::Point));
  } else {
    // The pointer is valid in this branch: the coloured functions pass the address of their
    // argument, while the plain ones pass null and use the branch above.
    const GLX::Colour paint = *colour;
    for (const GLX::Point& point : scratch) {
      // Slot is a raw byte pointer, so values are copied in and not assigned through a cast. For
      // three points, the points land at bytes 0, 24 and 48 and the colours at 8, 32 and 56.
      std::memcpy(slot, &point, sizeof(point));
      std::memcpy(slot + sizeof(point), &paint, sizeof(paint));
      slot += sizeof(System::ColouredPoint);
    }
  }
}

/// Runs build on the next point workspace and appends what it made.
template <class A, class Build>
void Append(A& out, const GLX::Colour* colour, Build build) {
  // The workspace has to arrive empty, because everything in it is appended to out.
  Array<GLX::Point>& scratch = GLX::Detail::TakePointWorkspace();
  // The shape is finished before out grows. A builder that reads another script array, such as a
  // polygon's corners, has therefore finished reading even when that array is out itself.
  build(scratch);
  AppendPoints(out, scratch, colour);
}

// The builders take points they may not change, so the mutable view is rewrapped as a const one
// over the same storage.
ArrayViewOfType<const GLX::Point> ConstViewOf(Points& points) {
  const ArrayViewOfType<GLX::Point> view = ViewOf(points);
  return {view.begin(), view.GetSize()};
}

GLX::Margin Uniform(float width) { return {width, width, width, width}; }

// One shape builder for plain and coloured targets.

template <class A>
void RectFill(A& out, const GLX::Colour* colour, const GLX::Rect& rect) {
  // The lambda captures by reference, which holds because Append runs it before returning. The
  // other shape templates follow the same pattern and differ in the toolkit builder they call.
  Append(out, colour, [&](Array<GLX::Point>& s) { GLX::Detail::AddRectFill(s, rect); });
}
template <class A>
void RectOutline(A& out, const GLX::Colour* colour, const GLX::Margin& widths, const GLX::Rect& rect) {
  Append(out, colour, [&](Array<GLX::Point>& s) { GLX::Detail::AddRectOutline(s, rect, widths, GLX::kNormal); });
}
template <class A>
void RoundedFill(A& out, const GLX::Colour* colour, const GLX::Rect& rect, const GLX::Margin& radii) {
  Append(out, colour, [&](Array<GLX::Point>& s) { GLX::Detail::AddRoundedFill(s, rect, radii, GLX::kNormal); });
}
template <class A>
void RoundedOutline(A& out, const GLX::Colour* colour, const GLX::Margin& widths, const GLX::Rect& rect,
                    const GLX::Margin& radii) {
  Append(out, colour,
         [&](Array<GLX::Point>& s) { GLX::Detail::AddRoundedOutline(s, rect, widths, radii, GLX::kNormal); });
}
template <class A>
void EllipseFill(A& out, const GLX::Colour* colour, const GLX::Rect& rect) {
  Append(out, colour, [&](Array<GLX::Point>& s) { GLX::Detail::AddEllipseFill(s, rect); });
}
template <class A>
void EllipseOutline(A& out, const GLX::Colour* colour, float width, const GLX::Rect& rect) {
  Append(out, colour, [&](Array<GLX::Point>& s) { GLX::Detail::AddEllipseOutline(s, rect, width, GLX::kNormal); });
}
template <class A>
void PieFill(A& out, const GLX::Colour* colour, const GLX::Rect& rect, float start, float sweep) {
  Append(out, colour, [&](Array<GLX::Point>& s) { GLX::Detail::AddPieFill(s, rect, start, sweep); });
}
template <class A>
void PieOutline(A& out, const GLX::Colour* colour, float width, const GLX::Rect& rect, float start, float sweep) {
  Append(out, colour,
         [&](Array<GLX::Point>& s) { GLX::Detail::AddPieOutline(s, rect, width, start, sweep, GLX::kNormal); });
}
template <class A>
void PolygonFill(A& out, const GLX::Colour* colour, Points& corners) {
  // The corners are viewed inside the lambda, so the view is taken while the scratch points are
  // built and is not kept until out grows.
  Append(out, colour, [&](Array<GLX::Point>& s) { GLX::Detail::AddPolygonFill(s, ConstViewOf(corners)); });
}
template <class A>
void Path(A& out, const GLX::Colour* colour, float width, bool closed, Points& path) {
  // Serves open lines and closed outlines alike; the coloured polygon outline is this with closed
  // set.
  Append(out, colour,
         [&](Array<GLX::Point>& s) { GLX::Detail::AddPath(s, ConstViewOf(path), closed, width, GLX::kNormal); });
}

// Registration.

struct Field {
  // One member of a value type as BindGeometry lists it: its script name, its script type and its
  // byte offset in the native struct.
  const char* name;
  const Type* type;
  short offset;
};

// Registers a native struct as a script value type, stored under T's run-time index, which is how
// TypeOf finds it later. The offsets in fields must match T's real layout, as scripts read and
// write members at those bytes.
template <class T>
const Type* RegisterValue(Bindings& registry, Key32 nameSpace, const char* name, const T& initial,
                          std::initializer_list<Field> fields) {
  Array<Member> members;
  for (const Field& field : fields) {
    // The key is made from the interned text, so the name exists in the registry's string store as
    // well as in the member's key.
    const CStringView interned = registry.AquireStaticString(CString(CStringView(field.name)));
    members.Append(
        Member{Key32(interned), Variable{field.type, Variable::MakeWord(Variable::kMember, field.offset, false)}});
  }
  // The raw bytes of initial become the type's default value. T must therefore be plain data: a
  // member that owns memory would be duplicated bit by bit.
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &initial, sizeof(T));
  return registry.RegisterValueType(RunTimeTypeIndex<T>::value, nameSpace, name, VM::Detail::ViewOf(bytes),
                                    std::move(members));
}

/// The type of the native type's run-time index, else the registry's null type.
template <class T>
const Type* TypeOf(const Bindings& registry) {
  const Type* type = registry.GetTypeByRTTID(RunTimeTypeIndex<T>::value);
  // Callers always get a usable pointer. A native type not yet registered shows up as the
  // registry's null type, not as a failure here, so registration order has to be right.
  return type ? type : Bindings::null;
}

using Detail::Free;

}  // namespace

// The position moves by the left and top margins, and the size shrinks by both margins of each
// axis. With {0, 0, 100, 50} and margins of left 10, top 5, right 20 and bottom 5 the result is
// {10, 5, 70, 40}. Nothing is clamped: 15 left and right on a width of 20 gives a width of -10,
// and negative margins enlarge the rectangle.
GLX::Rect Indent(const GLX::Rect& r, const GLX::Margin& m) {
  return {r.x + m.left, r.y + m.top, r.width - (m.left + m.right), r.height - (m.top + m.bottom)};
}

namespace {
// Scripts pass a bare byte, so a number past the last constant falls back to top left before it
// can become an enum value the toolkit does not know. This relies on kAlignBottomRight being the
// highest constant.
GLX::Alignment Known(unsigned char alignment) {
  return alignment <= GLX::kAlignBottomRight ? static_cast<GLX::Alignment>(alignment) : GLX::kAlignTopLeft;
}
}  // namespace

// The toolkit aligns within a box at the origin, so r's position is added afterwards. With r {10,
// 10, 100, 50}, a size of 20 by 10 and an offset of {80, 40}, the result is {90, 50, 20, 10}. The
// size is kept even when it is larger than r.
GLX::Rect Align(const GLX::Rect& r, const GLX::Size& s, unsigned char alignment) {
  const GLX::Point at = GLX::Detail::Align(GLX::Size{r.width, r.height}, s, Known(alignment));
  return {r.x + at.x, r.y + at.y, s.width, s.height};
}

// Aligns kOrigin in place of a real size, so the offset found is the named point itself and not
// the corner of a box placed there.
GLX::Point GetPoint(const GLX::Rect& r, unsigned char alignment) {
  const GLX::Point at = GLX::Detail::Align(GLX::Size{r.width, r.height}, GLX::kOrigin, Known(alignment));
  return {r.x + at.x, r.y + at.y};
}

// The comparisons include equality, so rectangles that merely touch count as well: {0, 0, 10, 10}
// and {10, 0, 5, 5} give 1, while moving the second to x 11 gives 0, as 10 >= 11 fails.
unsigned char Intersects(const GLX::Rect& a, const GLX::Rect& b) {
  return b.x + b.width >= a.x && a.x + a.width >= b.x && b.y + b.height >= a.y && a.y + a.height >= b.y ? 1 : 0;
}

namespace {
// The float nearest 1/255: bytes are multiplied by it, not divided.
const float kByteScale = std::bit_cast<float>(0x3B808081u);
}  // namespace

// The numbered names exist so that each function has an address of its own to bind; scripts see
// all four as "RGB" and choose by the number of arguments.
GLX::Colour RGB1(unsigned char grey) { return RGBA(grey, grey, grey, 255); }
GLX::Colour RGB2(unsigned char grey, unsigned char alpha) { return RGBA(grey, grey, grey, alpha); }
GLX::Colour RGB3(unsigned char red, unsigned char green, unsigned char blue) { return RGBA(red, green, blue, 255); }
// Each byte is scaled on its own, and alpha is not multiplied into the colours. The ends are
// exact: 0 gives 0, and 255 times the scale rounds to exactly 1.0 in single precision.
GLX::Colour RGBA(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha) {
  return {red * kByteScale, green * kByteScale, blue * kByteScale, alpha * kByteScale};
}

// The plain versions pass null for the colour, which the shared templates never read for a Points
// target.
void AddRectFill(Points& out, const GLX::Rect& rect) { RectFill(out, nullptr, rect); }
void AddRectOutline(Points& out, const GLX::Margin& widths, const GLX::Rect& rect) {
  RectOutline(out, nullptr, widths, rect);
}
void AddRoundedFill(Points& out, const GLX::Rect& rect, const GLX::Margin& radii) {
  RoundedFill(out, nullptr, rect, radii);
}
void AddRoundedOutline(Points& out, const GLX::Margin& widths, const GLX::Rect& rect, const GLX::Margin& radii) {
  RoundedOutline(out, nullptr, widths, rect, radii);
}
void AddEllipseFill(Points& out, const GLX::Rect& rect) { EllipseFill(out, nullptr, rect); }
void AddEllipseOutline(Points& out, float width, const GLX::Rect& rect) { EllipseOutline(out, nullptr, width, rect); }
void AddPieFill(Points& out, const GLX::Rect& rect, float start, float sweep) {
  PieFill(out, nullptr, rect, start, sweep);
}
void AddPieOutline(Points& out, float width, const GLX::Rect& rect, float start, float sweep) {
  PieOutline(out, nullptr, width, rect, start, sweep);
}
void AddPolygonFill(Points& out, Points& corners) { PolygonFill(out, nullptr, corners); }
// The script's byte becomes a bool here: any non-zero value closes the path.
void AddPath(Points& out, float width, unsigned char closed, Points& path) {
  Path(out, nullptr, width, closed != 0, path);
}

void AddColourRectFill(ColourPoints& out, const GLX::Colour& colour, const GLX::Rect& rect) {
  RectFill(out, &colour, rect);
}
// Takes one width where the plain outline takes one for each side, so the width is spread over all
// four.
void AddColourRectOutline(ColourPoints& out, const GLX::Colour& colour, float width, const GLX::Rect& rect) {
  RectOutline(out, &colour, Uniform(width), rect);
}
void AddColourRoundedFill(ColourPoints& out, const GLX::Colour& colour, const GLX::Rect& rect,
                          const GLX::Margin& radii) {
  RoundedFill(out, &colour, rect, radii);
}
void AddColourRoundedOutline(ColourPoints& out, const GLX::Colour& colour, const GLX::Margin& widths,
                             const GLX::Rect& rect, const GLX::Margin& radii) {
  RoundedOutline(out, &colour, widths, rect, radii);
}
void AddColourEllipseFill(ColourPoints& out, const GLX::Colour& colour, const GLX::Rect& rect) {
  EllipseFill(out, &colour, rect);
}
void AddColourEllipseOutline(ColourPoints& out, const GLX::Colour& colour, float width, const GLX::Rect& rect) {
  EllipseOutline(out, &colour, width, rect);
}
void AddColourPieFill(ColourPoints& out, const GLX::Colour& colour, const GLX::Rect& rect, float start, float sweep) {
  PieFill(out, &colour, rect, start, sweep);
}
void AddColourPieOutline(ColourPoints& out, const GLX::Colour& colour, float width, const GLX::Rect& rect, float start,
                         float sweep) {
  PieOutline(out, &colour, width, rect, start, sweep);
}
// Draws the outline as a closed path through the corners, so the last corner is joined back to the
// first.
void AddColourPolygonOutline(ColourPoints& out, const GLX::Colour& colour, float width, Points& corners) {
  Path(out, &colour, width, true, corners);
}
void AddColourPolygonFill(ColourPoints& out, const GLX::Colour& colour, Points& corners) {
  PolygonFill(out, &colour, corners);
}

// Colours points that already exist, so no workspace is needed: source and target are arrays of
// different types and can't be the same one.
void AddColour(ColourPoints& out, const GLX::Colour& colour, Points& points) {
  const ArrayViewOfType<GLX::Point> source = ViewOf(points);
  // The colour is copied before out grows, because the reference may point into out's own storage,
  // which growing can move.
  const GLX::Colour paint = colour;
  unsigned char* slot = out.Extend(source.GetSize());
  for (const GLX::Point& point : source) {
    std::memcpy(slot, &point, sizeof(point));
    std::memcpy(slot + sizeof(point), &paint, sizeof(paint));
    slot += sizeof(System::ColouredPoint);
  }
}

// Colours each point by its coordinate along one axis, as a blend of two colours. The blend starts
// at coordinate 0, not at the first point, so shapes that sit elsewhere have to allow for their
// offset.
void AddGradient(ColourPoints& out, const GLX::Colour& first, const GLX::Colour& second, unsigned char axis,
                 const GLX::Size& span, Points& points) {
  // The lowest bit alone decides: 0 and 2 run across, 1 and 3 run down.
  const bool down = (axis & 1) != 0;
  // A span under 1 counts as 1, which also keeps a span of 0 from dividing by zero.
  const float k = 1.0f / std::max(down ? span.height : span.width, 1.0f);
  // Both colours are copied before the array grows, for the same reason as in AddColour.
  const GLX::Colour a = first;
  const GLX::Colour b = second;
  const ArrayViewOfType<GLX::Point> source = ViewOf(points);
  unsigned char* slot = out.Extend(source.GetSize());
  for (const GLX::Point& point : source) {
    // The share of the second colour. With a width of 200, a point at x 50 has f = 0.25 and takes
    // 0.75 of first and 0.25 of second. It isn't limited to 0 to 1, so points outside the span
    // continue the ramp past either colour.
    const float f = (down ? point.y : point.x) * k;
    const float g = 1 - f;
    const GLX::Colour mixed{a.red * g + b.red * f, a.green * g + b.green * f, a.blue * g + b.blue * f,
                            a.alpha * g + b.alpha * f};
    std::memcpy(slot, &point, sizeof(point));
    std::memcpy(slot + sizeof(point), &mixed, sizeof(mixed));
    slot += sizeof(System::ColouredPoint);
  }
}

template <class A>
void Rotate(A& points, const GLX::Point& centre, float turns) {
  // Turns the points in place, unlike the Add functions, which append. An empty array returns
  // early and the toolkit gets no empty view.
  if (points.GetSize()) GLX::Detail::Rotate(ViewOf(points), centre, turns);
}
// The template body lives in this source file, so both versions are instantiated here for other
// units to link against.
template void Rotate<Points>(Points&, const GLX::Point&, float);
template void Rotate<ColourPoints>(ColourPoints&, const GLX::Point&, float);

template <class A>
Reference<System::Graphic> CreateGraphic(A& triangles) {
  System::Renderer& renderer = GLX::Detail::GetGeometryRenderer();
  // The element type follows from the array, so plain and coloured points each reach
  // CreatePrimitives with their own vertex type.
  const auto view = ViewOf(triangles);
  using Element = std::remove_reference_t<decltype(*view.begin())>;
  // The primitives are created between BeginAccess and EndAccess. The two calls must stay paired,
  // so an early return added in between would leave the access open.
  renderer.BeginAccess();
  Reference<System::Graphic> graphic(&renderer.CreatePrimitives(
      System::kPrimitiveTriangles, ArrayViewOfType<const Element>(view.begin(), view.GetSize()), 1, 1.0f));
  renderer.EndAccess();
  return graphic;
}
template Reference<System::Graphic> CreateGraphic<Points>(Points&);
template Reference<System::Graphic> CreateGraphic<ColourPoints>(ColourPoints&);

// GLX::Point must already be registered when this runs, because TypeOf would otherwise put the
// registry's null type into "ColourPoint" and the point array. The rectangle, size and margin
// types appear in the signatures bound further down.
void BindGeometry(VM::TBindings& environment, Key32 nameSpace) {
  Bindings& registry = environment;
  const Type* float32 = registry.GetFloat32();
  // Four consecutive floats, hence offsets of 4 bytes. The type is kept because "ColourPoint" uses
  // it for its second member.
  const Type* colour =
      VM::Detail::Describe(RegisterValue(registry, nameSpace, "Colour", GLX::kBlack,
                                         {{"r", float32, 0}, {"g", float32, 4}, {"b", float32, 8}, {"a", float32, 12}}),
                           "A colour: red, green, blue and opacity, each 0 to 1.");
  // The colour starts at byte 8, after the two floats of the point. The default value is a
  // value-initialised ColouredPoint.
  VM::Detail::Describe(RegisterValue(registry, nameSpace, "ColourPoint", System::ColouredPoint{},
                                     {{"point", TypeOf<GLX::Point>(registry), 0}, {"colour", colour, 8}}),
                       "A point of a drawing with its colour.");
  const Type* const point[] = {TypeOf<GLX::Point>(registry)};
  VM::Detail::InstantiateTemplateContainer<Points>(environment, "Array", VM::Detail::ViewOf(point));
  // This lookup succeeds because "ColourPoint" was registered just above; done earlier, it would
  // give the null type.
  const Type* const colourPoint[] = {TypeOf<System::ColouredPoint>(registry)};
  VM::Detail::InstantiateTemplateContainer<ColourPoints>(environment, "Array", VM::Detail::ViewOf(colourPoint));

  // Registered without a creator function; the two "opCreate" bindings below are what makes a
  // graphic from points.
  const Type* graphic = VM::Detail::Describe(
      registry.RegisterObjectType(System::Graphic::kObjectType, nameSpace, "Graphic", false, false, nullptr, {}, {}),
      "Triangles made ready to draw, from the points the Add functions gave.");
  // With no creator, the null graphic comes from the toolkit, if its null instance exists by now.
  if (System::Graphic* null = Vantor::Detail::NullInstance<System::Graphic>::instance)
    registry.StoreNullObject(graphic->id, *null);
  const Argument graphicArgument[] = {Argument(graphic)};
  // One script name for two instantiations: the element type of the array passed decides between
  // plain and coloured.
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&CreateGraphic<Points>>::kEntry, nameSpace, "opCreate",
                   VM::Detail::ViewOf(graphicArgument), {"triangles", "A graphic of the triangles' points."});
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&CreateGraphic<ColourPoints>>::kEntry, nameSpace, "opCreate",
                   VM::Detail::ViewOf(graphicArgument), {"triangles", "A graphic of the triangles' coloured points."});

  // Each shape's triangles go to the end of out; with a colour, each point carries it.
  Free<&Indent>(registry, nameSpace, "Indent", {"rect, margin", "rect made smaller by margin on each side."});
  Free<&Align>(registry, nameSpace, "Align",
               {"rect, size, alignment", "A rectangle of size placed in rect by a kAlignment constant."});
  Free<&GetPoint>(registry, nameSpace, "GetPoint",
                  {"rect, alignment", "The point of rect a kAlignment constant names."});
  // Outline and fill share a script name, as do the plain and coloured versions further down, so
  // an overload is picked by its parameters alone. A new one under the same name needs a parameter
  // list that differs from those already bound.
  Free<&AddRectOutline>(registry, nameSpace, "AddRect",
                        {"out, widths, rect", "A rectangle's outline, its sides' widths as widths."});
  Free<&AddRectFill>(registry, nameSpace, "AddRect", {"out, rect", "A filled rectangle."});
  Free<&AddRoundedOutline>(registry, nameSpace, "AddRoundedRect",
                           {"out, widths, rect, radii", "A rounded rectangle's outline."});
  Free<&AddRoundedFill>(registry, nameSpace, "AddRoundedRect", {"out, rect, radii", "A filled rounded rectangle."});
  Free<&AddEllipseOutline>(registry, nameSpace, "AddEllipse", {"out, width, rect", "An ellipse's outline in rect."});
  Free<&AddEllipseFill>(registry, nameSpace, "AddEllipse", {"out, rect", "A filled ellipse in rect."});
  Free<&AddPieOutline>(registry, nameSpace, "AddPie",
                       {"out, width, rect, start, sweep", "A pie slice's outline, its angles in turns."});
  Free<&AddPieFill>(registry, nameSpace, "AddPie",
                    {"out, rect, start, sweep", "A filled pie slice, its angles in turns."});
  Free<&AddPolygonFill>(registry, nameSpace, "AddPolygon", {"out, corners", "A filled polygon."});
  Free<&AddPath>(registry, nameSpace, "AddPath",
                 {"out, width, closed, path", "A line of width along path, back to its start when closed is not 0."});
  Free<&AddColourRectOutline>(registry, nameSpace, "AddRect",
                              {"out, colour, width, rect", "A rectangle's outline in colour."});
  Free<&AddColourRectFill>(registry, nameSpace, "AddRect", {"out, colour, rect", "A rectangle filled with colour."});
  Free<&AddColourRoundedOutline>(registry, nameSpace, "AddRoundedRect",
                                 {"out, colour, widths, rect, radii", "A rounded rectangle's outline in colour."});
  Free<&AddColourRoundedFill>(registry, nameSpace, "AddRoundedRect",
                              {"out, colour, rect, radii", "A rounded rectangle filled with colour."});
  Free<&AddColourEllipseOutline>(registry, nameSpace, "AddEllipse",
                                 {"out, colour, width, rect", "An ellipse's outline in colour."});
  Free<&AddColourEllipseFill>(registry, nameSpace, "AddEllipse",
                              {"out, colour, rect", "An ellipse filled with colour."});
  // This and "AddGradient" have six parameters and are bound through VM::Bind; the other functions
  // in this list have five at most and go through Free.
  VM::Bind<&AddColourPieOutline>(registry, nameSpace, "AddPie",
                                 {"out, colour, width, rect, start, sweep", "A pie slice's outline in colour."});
  Free<&AddColourPieFill>(registry, nameSpace, "AddPie",
                          {"out, colour, rect, start, sweep", "A pie slice filled with colour."});
  Free<&AddColourPolygonOutline>(registry, nameSpace, "AddPolygon",
                                 {"out, colour, width, corners", "A polygon's outline in colour."});
  Free<&AddColourPolygonFill>(registry, nameSpace, "AddPolygon",
                              {"out, colour, corners", "A polygon filled with colour."});
  Free<&AddColour>(registry, nameSpace, "AddColour", {"out, colour, points", "Appends the points to out in colour."});
  VM::Bind<&AddGradient>(
      registry, nameSpace, "AddGradient",
      {"out, first, second, axis, span, points",
       "Appends the points coloured from first to second along the axis (0 across, 1 down) over span."});
  // Both instantiations carry the same name, so a script rotates either kind of array with one
  // call.
  Free<&Rotate<Points>>(registry, nameSpace, "ApplyRotate",
                        {"points, centre, turns", "Turns the points about centre by a part of a full turn."});
  Free<&Rotate<ColourPoints>>(registry, nameSpace, "ApplyRotate",
                              {"points, centre, turns", "Turns the points about centre by a part of a full turn."});
  Free<&Intersects>(registry, nameSpace, "Intersects", {"a, b", "1 when the rectangles a and b overlap, else 0."});
  // Overloads of one to four bytes; where no opacity is given, the native fills in 255.
  Free<&RGB1>(registry, nameSpace, "RGB", {"grey", "A grey from 0 to 255, opaque."});
  Free<&RGB2>(registry, nameSpace, "RGB", {"grey, alpha", "A grey and its opacity, each 0 to 255."});
  Free<&RGB3>(registry, nameSpace, "RGB", {"red, green, blue", "A colour of red, green and blue, each 0 to 255."});
  Free<&RGBA>(registry, nameSpace, "RGB",
              {"red, green, blue, alpha", "A colour of red, green, blue and opacity, each 0 to 255."});
}

}  // namespace Vantor::GLXVM
