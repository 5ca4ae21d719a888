/*
 * Compiles a list of vector elements, each a set of properties, into one graphic that can be
 * stretched to any size. CompileVector looks up a creation function by the element's type; that
 * function places the shape in icon units, collects its triangles in a point workspace and hands
 * them to Normalise, which rotates them and scales them to the unit square. The resulting graphics
 * are kept in element order and rendered together with one transform. Further types can be
 * registered, and must be before the elements that use them are compiled.
 */
#include "framework/gui/layers/VectorCompiler.h"

#include "framework/core/Conversions.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/render/Outline.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/system/Renderer.h"

#include <cmath>
#include <numbers>

namespace Vantor::GLX::Detail {

namespace {

constexpr Key32 kLegacyAlignmentWords[9] = {"top-left", "top",         "top-right", "left",        "centre",
                                            "right",    "bottom-left", "bottom",    "bottom-right"};
// The builders work in icon units at scale 1, because the division by the icon size comes later,
// in Normalise.
constexpr Size kUnitScale{1, 1};

// The fallback covers a missing property only; one that is present goes through ToFloat whatever
// it contains.
float NumberOr(const VectorProperties& properties, Key32 key, float fallback) {
  const CStringView* text = FindProperty(properties, key);
  return text ? ToFloat(*text) : fallback;
}

// The layer record is a temporary that carries the parsed indent and size to MakeRectOf, so
// elements follow the same placement rules as layers, but with the legacy alignment words.
Rect PlaceElement(const VectorProperties& properties, const Size& iconSize) {
  LayerProperties placement;
  ParseIndent(properties, placement);
  ParseSize(properties, placement, VectorCompiler::kLegacyAlignmentKeys);
  return MakeRectOf(iconSize, placement);
}

}  // namespace

const KeyTable VectorCompiler::kLegacyAlignmentKeys{kLegacyAlignmentWords, 9};

template <bool kColoured>
void VectorCompiler::Graphic<kColoured>::Render(const System::Transform& transform,
                                                 const System::Colour& colour) const {
  // Array order is paint order: later elements are drawn over earlier ones.
  for (const Element& element : mElements) {
    if constexpr (kColoured) {
      // A fresh copy for each element keeps the opacities from multiplying up: with alpha 0.8, two
      // elements of opacity 0.5 both draw at 0.4, not 0.4 and then 0.2.
      System::Colour faded = colour;
      faded.alpha *= element.opacity;
      element.graphic->Render(transform, faded);
    } else {
      element.graphic->Render(transform, colour);
    }
  }
}

// Render's body is visible in this source file alone, so both variants have to be instantiated
// here for other files to link against them.
template class VectorCompiler::Graphic<false>;
template class VectorCompiler::Graphic<true>;

VectorCompiler::VectorCompiler() {
  Register("Border", &CreateBorder);
  Register("Fill", &CreateFill);
  Register("Circle", &CreateCircle);
  Register("CircleFill", &CreateCircleFill);
  Register("TriangleFill", &CreateTriangleFill);
}

// A type holds one function: registering it again replaces the earlier one, which also allows the
// built-in types to be overridden.
void VectorCompiler::Register(Key32 type, TypeFunction function) {
  if (TypeFunction* existing = mTypes.SearchValue(type, static_cast<TypeFunction*>(nullptr))) {
    *existing = function;
    return;
  }
  mTypes.Insert(type, function);
}

VectorCompiler::TypeFunction VectorCompiler::Find(Key32 type) const noexcept {
  const TypeFunction* function = mTypes.SearchValue(type, static_cast<const TypeFunction*>(nullptr));
  return function ? *function : nullptr;
}

// Changes points in place and reads them as triangles, three by three. Both sides of iconSize must
// be non-zero, since the points are divided by them.
System::Graphic& VectorCompiler::Normalise(const VectorProperties& properties, const Size& iconSize,
                                           Array<Point>& points) {
  const float cx = iconSize.width / 2, cy = iconSize.height / 2;
  if (const CStringView* rotate = FindProperty(properties, "rotate")) {
    // The property counts full turns, so 0.25 is a quarter turn.
    const float angle = ToFloat(*rotate) * 2 * std::numbers::pi_v<float>;
    const float cosine = std::cos(angle), sine = std::sin(angle);
    for (Point& point : points) {
      const float dx = point.x - cx, dy = point.y - cy;
      point = {dx * cosine - dy * sine + cx, dx * sine + dy * cosine + cy};
    }
  }
  // Scaling has to follow the rotation, or an icon that is not square would be distorted. In a 20
  // by 10 icon, (14, 5) turned by 0.25 about (10, 5) becomes (10, 9), then (0.5, 0.9); scaled
  // first, it would end at (0.5, 0.7).
  for (Point& point : points) point = {point.x / iconSize.width, point.y / iconSize.height};
  return GetGeometryRenderer().CreatePrimitives(System::kPrimitiveTriangles, points.GetView(), 0, 1.0f);
}

System::Graphic& VectorCompiler::CreateBorder(const VectorProperties& properties, const Size& iconSize) {
  const Rect rect = PlaceElement(properties, iconSize);
  // One icon unit on each side unless "width" says otherwise.
  Margin widths{1, 1, 1, 1};
  if (const CStringView* width = FindProperty(properties, "width")) ParseMargin(*width, widths);
  Array<Point>& points = TakePointWorkspace();
  if (const CStringView* corner = FindProperty(properties, "corner")) {
    Margin radii{};
    ParseMargin(*corner, radii);
    AddRoundedOutline(points, rect, widths, radii, kUnitScale);
  } else {
    AddRectOutline(points, rect, widths, kUnitScale);
  }
  return Normalise(properties, iconSize, points);
}

System::Graphic& VectorCompiler::CreateFill(const VectorProperties& properties, const Size& iconSize) {
  const Rect rect = PlaceElement(properties, iconSize);
  Array<Point>& points = TakePointWorkspace();
  const CStringView* corner = FindProperty(properties, "corner");
  // An empty "corner" counts as absent and gives the plain rectangle.
  if (corner && !corner->Empty()) {
    Margin radii{};
    ParseMargin(*corner, radii);
    AddRoundedFill(points, rect, radii, kUnitScale);
  } else {
    AddRectFill(points, rect);
  }
  return Normalise(properties, iconSize, points);
}

System::Graphic& VectorCompiler::CreateCircle(const VectorProperties& properties, const Size& iconSize) {
  const Rect rect = PlaceElement(properties, iconSize);
  const float width = NumberOr(properties, "width", 1.0f);
  Array<Point>& points = TakePointWorkspace();
  // The presence of "sweep" selects the pie outline, even if its value is 0; "start" is read only
  // in that case and defaults to 0.
  if (const CStringView* sweep = FindProperty(properties, "sweep"))
    AddPieOutline(points, rect, width, NumberOr(properties, "start", 0), ToFloat(*sweep), kUnitScale);
  else
    AddEllipseOutline(points, rect, width, kUnitScale);
  return Normalise(properties, iconSize, points);
}

System::Graphic& VectorCompiler::CreateCircleFill(const VectorProperties& properties, const Size& iconSize) {
  const Rect rect = PlaceElement(properties, iconSize);
  Array<Point>& points = TakePointWorkspace();
  // The filled pie takes its extent from "range", where the outline uses "sweep".
  if (const CStringView* range = FindProperty(properties, "range"))
    AddPieFill(points, rect, NumberOr(properties, "start", 0), ToFloat(*range));
  else
    AddEllipseFill(points, rect);
  return Normalise(properties, iconSize, points);
}

System::Graphic& VectorCompiler::CreateTriangleFill(const VectorProperties& properties, const Size& iconSize) {
  const Rect rect = PlaceElement(properties, iconSize);
  const CStringView* direction = FindProperty(properties, "direction");
  // A missing direction and an unknown word both point to the top.
  const Alignment alignment =
      direction ? ParseAlignment(Key32(*direction), kAlignTop, kLegacyAlignmentKeys) : kAlignTop;
  Array<Point>& points = TakePointWorkspace();
  AddTriangleFill(points, rect, alignment);
  return Normalise(properties, iconSize, points);
}

Reference<VectorCompiler> CreateVectorCompiler() { return Reference<VectorCompiler>(new (Heap{}) VectorCompiler()); }

void RegisterVectorType(VectorCompiler& compiler, Key32 type, VectorCompiler::TypeFunction function) {
  compiler.Register(type, function);
}

// Returns a new heap object. If no element has a known type, the graphic is empty and draws
// nothing.
System::Graphic& CompileVector(const VectorCompiler& compiler, const Size& iconSize,
                               ArrayViewOfType<const VectorProperties> elements) {
  Array<VectorCompiler::Element> records;
  bool coloured = false;
  for (const VectorProperties& properties : elements) {
    const CStringView* type = FindProperty(properties, "type");
    const VectorCompiler::TypeFunction function = compiler.Find(type ? Key32(*type) : Key32(""));
    // Skipped before anything is appended, so that no record is left without a graphic for Render
    // to dereference.
    if (!function) continue;
    // The reference points into the array and holds only until the next Append, so it must not
    // outlive this pass of the loop.
    VectorCompiler::Element& record = *records.Append(VectorCompiler::Element{});
    record.graphic = Reference<System::Graphic>(function(properties, iconSize));
    if (const CStringView* colour = FindProperty(properties, "colour")) {
      ParseColour(*colour, record.colour);
      coloured = true;
    }
    if (const CStringView* opacity = FindProperty(properties, "opacity")) {
      record.opacity = ToFloat(*opacity);
      coloured = true;
    }
  }
  // One element with a colour or an opacity is enough to choose the variant that applies opacity,
  // and it then does so for all the elements.
  if (coloured) return *new (Heap{}) VectorCompiler::Graphic<true>(std::move(records));
  return *new (Heap{}) VectorCompiler::Graphic<false>(std::move(records));
}

}  // namespace Vantor::GLX::Detail
