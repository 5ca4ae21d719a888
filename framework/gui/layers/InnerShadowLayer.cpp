#include "framework/gui/layers/InnerShadowLayer.h"

#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/layers/ShadowGlowLayer.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/render/Gradient.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/render/Workspaces.h"

#include <cmath>

// The bands of a rect (x, y, w, h) with widths (L, T, R, B), each over the
// whole length of its edge, so that neighbours overlap in the corners:
//
//   band    over                        colour at    transparent at
//   ------  --------------------------  -----------  ---------------
//   left    x .. x + L, y .. y + h      x            x + L
//   right   x + w - R .. x + w          x + w        x + w - R
//   top     x .. x + w, y .. y + T      y            y + T
//   bottom  x .. x + w, y + h - B ..    y + h        y + h - B
//
// A negative width lays its band outside the rect.

namespace Vantor::GLX::Detail {

namespace {

using System::ColouredPoint;

/// The points of all four bands.
constexpr unsigned int kBandsCapacity = 24;

const Layer& CreateInner(const PropertyTable& table, float width, const Colour& colour) {
  InnerShadowProperties inner;
  inner.widths = {width, width, width, width};
  if (const CStringView* widths = FindProperty(table, "width")) {
    // A list ParseMargin does not take leaves the widths at 0.
    inner.widths = {};
    ParseMargin(*widths, inner.widths);
  }
  ParseIndent(table, inner);
  ParseSize(table, inner, kAlignmentKeys);
  inner.colour = colour;
  ParseColour(table, inner);
  inner.edge = Transparent(inner.colour);
  return CreateImplementation<InnerShadowLayer>(inner, inner.flags);
}

bool HasBand(float width) noexcept { return width != 0 && !std::isnan(width); }

}  // namespace

template <bool kIndent, bool kWidth, bool kHeight>
class InnerShadowLayer::Implementation final : public InnerShadowLayer {
 public:
  explicit Implementation(const Record& record)
      : InnerShadowLayer(record, 0, Vantor::Detail::FlagIndex<kIndent, kWidth, kHeight>(), true) {}

  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float&) const override {
    state = &CreateGraphic(GetRecord(), MakeRect<kIndent, kWidth, kHeight>(object.GetSize(), GetRecord()));
  }

  void OnDraw(Core::Matrix& matrix, const Size&, Vantor::Object& state, bool) const override {
    // Before the first align pass the state is the null object.
    if (!state.IsA<System::Graphic>()) return;
    static_cast<const System::Graphic&>(state).Render(TransformOf(matrix), kWhite);
  }
};

template <bool... kFlags>
const Layer& InnerShadowLayer::CreateImplementation(const Record& record) {
  return *new (Heap{}) Implementation<kFlags...>(record);
}

const Layer& InnerShadowLayer::CreateShadow(const Style&, const PropertyTable& table) {
  return CreateInner(table, 4, kShadowColour);
}

const Layer& InnerShadowLayer::CreateGlow(const Style&, const PropertyTable& table) {
  return CreateInner(table, 8, kGlowColour);
}

System::Graphic& InnerShadowLayer::CreateGraphic(const Record& properties, const Rect& rect) {
  Array<ColouredPoint>& points = TakeColourPointWorkspace();
  points.Reserve(kBandsCapacity);
  const Colour &colour = properties.colour, &edge = properties.edge;
  const Margin& widths = properties.widths;
  const float x = rect.x, y = rect.y, x2 = rect.x + rect.width, y2 = rect.y + rect.height;
  if (HasBand(widths.left)) AddGradient(points, colour, edge, x, y, x + widths.left, y2, false);
  if (HasBand(widths.right)) AddGradient(points, edge, colour, x2 - widths.right, y, x2, y2, false);
  if (HasBand(widths.top)) AddGradient(points, colour, edge, x, y, x2, y + widths.top, true);
  if (HasBand(widths.bottom)) AddGradient(points, edge, colour, x, y2 - widths.bottom, x2, y2, true);
  return GetGeometryRenderer().CreatePrimitives(System::kPrimitiveTriangles, points.GetView(), 0, 1.0f);
}

}  // namespace Vantor::GLX::Detail
