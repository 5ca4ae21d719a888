#include "framework/gui/layers/GradientLayer.h"

#include "framework/gui/library/Library.h"
#include "framework/gui/render/Gradient.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/tree/Context.h"

namespace Vantor::GLX::Detail {

void ParseGradientColours(const PropertyTable& table, Colour& from, Colour& to) {
  const CStringView* fromText = FindProperty(table, "from");
  const CStringView* toText = FindProperty(table, "to");
  ParseColour(fromText ? *fromText : CStringView(), from);
  ParseColour(toText ? *toText : CStringView(), to);
}

Reference<System::Graphic> BuildUnitGradient(const Colour& from, const Colour& to, bool vertical) {
  Array<System::ColouredPoint>& points = TakeColourPointWorkspace();
  AddGradient(points, from, to, Rect{0, 0, 1, 1}, vertical);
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
    gradient.graphic = BuildUnitGradient(gradient.from, gradient.to, gradient.vertical);
  }
  ParseIndent(table, gradient);
  ParseSize(table, gradient, kAlignmentKeys);
  return CreateImplementation<GradientLayer>(gradient, gradient.flags);
}

}  // namespace Vantor::GLX::Detail
