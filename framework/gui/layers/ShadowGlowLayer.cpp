#include "framework/gui/layers/ShadowGlowLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/render/Gradient.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/render/Workspaces.h"

#include <algorithm>
#include <cmath>

// The mesh round a rect (x, y, w, h) with widths (L, T, R, B), the inner
// rectangle (x0, y0)-(x1, y1) = (x + L, y + T)-(x + w - R, y + h - B), in
// this order:
//
//   part        points  from                       colours
//   ----------  ------  -------------------------  -------------------------
//   left band   6       x .. x0 over y0 .. y1      outer at x, inner at x0
//   right band  6       x1 .. x + w                inner at x1, outer at x + w
//   top band    6       x0 .. x1 over y .. y0      outer at y, inner at y0
//   bottom band 6       x0 .. x1 over y1 .. y + h  inner at y1, outer at y + h
//   4 fans      4 x 21  the corners, see kCorners  rim outer, centre inner
//   fill        6       the inner rectangle        inner (only with fill)
//
// A low rect shrinks T and B by half their excess so that the top and
// bottom bands meet; L and R are never reduced.

namespace Vantor::GLX::Detail {

namespace {

using System::ColouredPoint;

/// What tells a Shadow from a Glow.
struct Defaults {
  float indent;
  float width;
  Colour colour;
};

constexpr Defaults kShadow{-2, 4, kShadowColour};
constexpr Defaults kGlow{-8, 8, kGlowColour};

/// The points the workspace is grown to: the bands and fans of an unfilled
/// mesh, which a fill outgrows once.
constexpr unsigned int kMeshCapacity = 84;

/// A corner fan sweeps a quarter turn in seven steps of pi/14.
constexpr unsigned int kFanSteps = 7;
constexpr float kFanStep = 0.22439948f;
/// The rim factor k = kSquareRim + kRoundnessSpan * roundness: 1 follows the
/// ellipse, 1.414 pushes the rim onto the corner square, whose clamping
/// leaves a small bevel at the diagonal. Single precision throughout.
constexpr float kSquareRim = 1.414f;
constexpr float kRoundnessSpan = 1.0f - kSquareRim;

/// Where each corner's fan starts, in radians: the rim of angle a lies at
/// centre + (sin a, cos a) x radii, so each runs from one side's edge to the
/// next.
///
///   corner        centre    start   radii   from -> to
///   ------------  --------  ------  ------  -----------------------
///   top-left      (x0, y0)  pi      L, T    top edge -> left edge
///   top-right     (x1, y0)  pi/2    R, T    right edge -> top edge
///   bottom-left   (x0, y1)  3pi/2   L, B    left edge -> bottom edge
///   bottom-right  (x1, y1)  0       R, B    bottom edge -> right edge
constexpr float kFanStarts[4] = {3.1415927f, 1.5707964f, 4.712389f, 0};

Margin ReadWidths(const PropertyTable& table, const LayerProperties& sized, bool hasSize, float fallback) {
  if (const CStringView* width = FindProperty(table, "width")) {
    // A list ParseMargin does not take leaves the widths at 0.
    Margin widths{};
    ParseMargin(*width, widths);
    return widths;
  }
  if (hasSize) return {sized.width / 2, sized.height / 2, sized.width / 2, sized.height / 2};
  return {fallback, fallback, fallback, fallback};
}

Margin ReadRoundness(const PropertyTable& table) {
  const CStringView* roundness = FindProperty(table, "roundness");
  if (!roundness) return {1, 1, 1, 1};
  Margin corners{};
  ParseMargin(*roundness, corners);
  return corners;
}

const Layer& CreateShadowGlow(const PropertyTable& table, const Defaults& defaults) {
  ShadowGlowProperties shadow;
  const bool hasSize = ParseSize(table, shadow, kAlignmentKeys);
  shadow.widths = ReadWidths(table, shadow, hasSize, defaults.width);
  shadow.roundness = ReadRoundness(table);
  if (const CStringView* fill = FindProperty(table, "fill")) shadow.fill = ParseBool(*fill);
  // Counts only when "offset" comes without "indent": only they set the flag.
  shadow.indent = {defaults.indent, defaults.indent, defaults.indent, defaults.indent};
  ParseIndent(table, shadow);
  shadow.colour = defaults.colour;
  ParseColour(table, shadow);
  shadow.edge = Transparent(shadow.colour);
  return CreateImplementation<ShadowGlowLayer>(shadow, shadow.flags);
}

float ClampUnit(float value) noexcept { return std::clamp(value, -1.0f, 1.0f); }

void AddCornerFan(Array<ColouredPoint>& out, Point centre, Size radii, float start, float roundness,
                  const Colour& inner, const Colour& outer) {
  const float k = kSquareRim + kRoundnessSpan * roundness;
  const auto rim = [&](float angle) {
    return ColouredPoint(Point{centre.x + ClampUnit(std::sin(angle) * k) * radii.width,
                               centre.y + ClampUnit(std::cos(angle) * k) * radii.height},
                         outer);
  };
  float angle = start;
  ColouredPoint from = rim(angle);
  for (unsigned int step = 0; step < kFanSteps; ++step) {
    angle += kFanStep;
    const ColouredPoint to = rim(angle);
    out.Append(from);
    out.Append(ColouredPoint(centre, inner));
    out.Append(to);
    from = to;
  }
}

}  // namespace

template <bool kIndent, bool kWidth, bool kHeight, bool kColourBound>
class ShadowGlowLayer::Implementation final : public ShadowGlowLayer {
 public:
  explicit Implementation(const Record& record)
      : ShadowGlowLayer(record, 0, Vantor::Detail::FlagIndex<kIndent, kWidth, kHeight, kColourBound>(), true) {}

  Vantor::Object& CreateState(GLX::Object&) const override {
    if constexpr (kColourBound) return *new (Heap{}) ObjectData(GetRecord());
    return Vantor::Detail::gNullObject;
  }

  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float&) const override {
    const Rect rect = MakeRect<kIndent, kWidth, kHeight>(object.GetSize(), GetRecord());
    if constexpr (kColourBound) {
      ObjectData& data = static_cast<ObjectData&>(*state);
      // A missing colour reads white and stores nothing on the object.
      data.colour = Data::Detail::Setter<Colour>::Get(object, GetRecord().colourKey, kWhite);
      data.edge = Transparent(data.colour);
      data.graphic = &CreateGraphic(GetRecord(), rect, data.colour, data.edge);
    } else {
      state = &CreateGraphic(GetRecord(), rect, GetRecord().colour, GetRecord().edge);
    }
  }

  void OnDraw(Core::Matrix& matrix, const Size&, Vantor::Object& state, bool) const override {
    if constexpr (kColourBound) {
      static_cast<const ObjectData&>(state).graphic->Render(TransformOf(matrix), kWhite);
    } else {
      // Before the first align pass the state is the null object.
      if (!state.IsA<System::Graphic>()) return;
      static_cast<const System::Graphic&>(state).Render(TransformOf(matrix), kWhite);
    }
  }
};

template <bool... kFlags>
const Layer& ShadowGlowLayer::CreateImplementation(const Record& record) {
  return *new (Heap{}) Implementation<kFlags...>(record);
}

const Layer& ShadowGlowLayer::CreateShadow(const Style&, const PropertyTable& table) {
  return CreateShadowGlow(table, kShadow);
}

const Layer& ShadowGlowLayer::CreateGlow(const Style&, const PropertyTable& table) {
  return CreateShadowGlow(table, kGlow);
}

System::Graphic& ShadowGlowLayer::CreateGraphic(const Record& properties, const Rect& rect, const Colour& inner,
                                                const Colour& outer) {
  Array<ColouredPoint>& points = TakeColourPointWorkspace();
  points.Reserve(kMeshCapacity);
  const float left = properties.widths.left, right = properties.widths.right;
  float top = properties.widths.top, bottom = properties.widths.bottom;
  if (rect.height < top + bottom) {
    const float excess = (top + bottom - rect.height) * 0.5f;
    top -= excess;
    bottom -= excess;
  }
  const float x = rect.x, y = rect.y, x2 = rect.x + rect.width, y2 = rect.y + rect.height;
  const float x0 = x + left, y0 = y + top, x1 = x2 - right, y1 = y2 - bottom;
  AddGradient(points, outer, inner, x, y0, x0, y1, false);
  AddGradient(points, inner, outer, x1, y0, x2, y1, false);
  AddGradient(points, outer, inner, x0, y, x1, y0, true);
  AddGradient(points, inner, outer, x0, y1, x1, y2, true);
  const Margin& round = properties.roundness;
  AddCornerFan(points, {x0, y0}, {left, top}, kFanStarts[0], round.left, inner, outer);
  AddCornerFan(points, {x1, y0}, {right, top}, kFanStarts[1], round.top, inner, outer);
  AddCornerFan(points, {x0, y1}, {left, bottom}, kFanStarts[2], round.right, inner, outer);
  AddCornerFan(points, {x1, y1}, {right, bottom}, kFanStarts[3], round.bottom, inner, outer);
  if (properties.fill) AddGradient(points, inner, inner, x0, y0, x1, y1, false);
  return GetGeometryRenderer().CreatePrimitives(System::kPrimitiveTriangles, points.GetView(), 0, 1.0f);
}

}  // namespace Vantor::GLX::Detail
