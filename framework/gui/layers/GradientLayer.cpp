/*
 * Draws a two-colour gradient over a rectangle, square or with rounded corners, and supplies
 * gradient helpers that GraphicLayer shares. Without corners, Create builds one unit-square
 * graphic that the record holds and each draw stretches, so objects using the layer share it. With
 * corners, OnAlign shapes the fill for the object's size, colours its vertices through
 * ApplyGradient and stores the result in that object's state for OnDraw.
 */
#include "framework/gui/layers/GradientLayer.h"

#include "framework/gui/layers/DynamicDataEx.h"
#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/render/Gradient.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/tree/Context.h"

#include <algorithm>

namespace Vantor::GLX::Detail {

namespace {

using GradientState = DynamicDataEx<System::Graphic>;

}  // namespace

template <bool kIndent, bool kWidth, bool kHeight, bool kRounded>
class GradientLayer::Implementation final : public GradientLayer {
 public:
  explicit Implementation(const Record& record)
      : GradientLayer(record, 0, Vantor::Detail::FlagIndex<kIndent, kWidth, kHeight, kRounded>(), kRounded) {}

  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float&) const override {
    if constexpr (kRounded) {
      const Record& record = GetRecord();
      Array<Point>& points = TakePointWorkspace();
      Array<System::ColouredPoint>& coloured = TakeColourPointWorkspace();
      // The same rectangle shapes the fill and places the gradient, so the colours run from one
      // edge of the layer to the other, not of the whole object.
      const Rect rect = MakeRect<kIndent, kWidth, kHeight>(object.GetSize(), record);
      AddRoundedFill(points, rect, record.corners, kNormal);
      ApplyGradient(coloured, record.from, record.to, record.vertical, points, rect);
      static_cast<GradientState&>(*state).graphic =
          &GetGeometryRenderer().CreatePrimitives(System::kPrimitiveTriangles, coloured.GetView(), 1, 1.0f);
    }
  }

  void OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object& state, bool) const override {
    if constexpr (kRounded) {
      static_cast<const GradientState&>(state).graphic->Render(TransformOf(matrix), kWhite);
    } else {
      const Rect rect = MakeRect<kIndent, kWidth, kHeight>(size, GetRecord());
      // This graphic is the prebuilt one only because Create fills it in exactly when it leaves
      // the corner bit clear.
      GetRecord().graphic->Render(StretchedTransform(matrix, rect.x, rect.y, rect.width, rect.height), kWhite);
    }
  }
};

template <bool... kFlags>
const Layer& GradientLayer::CreateImplementation(const Record& record) {
  return *new (Heap{}) Implementation<kFlags...>(record);
}

// With a horizontal rect at x = 10 and width 200, a point at x = 60 gets t = 50 / 200 = 0.25,
// hence three quarters of from and one quarter of to.
void ApplyGradient(Array<System::ColouredPoint>& out, const Colour& from, const Colour& to, bool vertical,
                   const Array<Point>& points, const Rect& rect) {
  if (points.GetSize() == 0) return;
  const float origin = vertical ? rect.y : rect.x;
  // The floor of 1 avoids dividing by zero on an empty rect; on one 0.5 wide, t reaches only 0.5
  // at the far edge.
  const float scale = 1.0f / std::max(vertical ? rect.height : rect.width, 1.0f);
  out.Reserve(out.GetSize() + points.GetSize());
  for (const Point& point : points) {
    const float t = ((vertical ? point.y : point.x) - origin) * scale;
    const float s = 1 - t;
    out.Append(System::ColouredPoint(point, Colour{from.red * s + to.red * t, from.green * s + to.green * t,
                                                   from.blue * s + to.blue * t, from.alpha * s + to.alpha * t}));
  }
}

// Both colours go through ParseColour even when their key is missing, because GraphicLayer::Create
// passes in colours it has given no value.
void ParseGradientColours(const PropertyTable& table, Colour& from, Colour& to) {
  const CStringView* fromText = FindProperty(table, "from");
  const CStringView* toText = FindProperty(table, "to");
  ParseColour(fromText ? *fromText : CStringView(), from);
  ParseColour(toText ? *toText : CStringView(), to);
}

Reference<System::Graphic> BuildUnitGradient(const Colour& from, const Colour& to, bool vertical) {
  Array<System::ColouredPoint>& points = TakeColourPointWorkspace();
  AddGradient(points, from, to, Rect{0, 0, 1, 1}, vertical);
  // Lives until the function returns, so it spans both the library access and the creation of the
  // graphic.
  const Core::Context access;
  return Reference<System::Graphic>(
      library->GetRenderer().CreatePrimitives(System::kPrimitiveTriangles, points.GetView(), 0, 1.0f));
}

const Layer& GradientLayer::Create(const Style&, const PropertyTable& table) {
  GradientProperties gradient;
  ParseGradientColours(table, gradient.from, gradient.to);
  if (const CStringView* axis = FindProperty(table, "axis")) gradient.vertical = ParseAxis(*axis);
  if (const CStringView* corner = FindProperty(table, "corner")) {
    ParseMargin(*corner, gradient.corners);
    gradient.flags |= kCornersGiven;
  } else {
    // Needs the colours and the axis, so both are parsed above; changing them in the record later
    // would not alter the graphic.
    gradient.graphic = BuildUnitGradient(gradient.from, gradient.to, gradient.vertical);
  }
  // Indent and size are parsed separately instead of through ParseCommon, which also handles
  // "colour" and its bit 3; here that bit means corners. With all four bits set the index is 7 + 8
  // = 15, the last of the table.
  ParseIndent(table, gradient);
  ParseSize(table, gradient, kAlignmentKeys);
  return Detail::CreateImplementation<GradientLayer>(gradient, gradient.flags);
}

Vantor::Object& GradientLayer::CreateState(GLX::Object&) const { return *new (Heap{}) GradientState(GetRecord()); }

}  // namespace Vantor::GLX::Detail
