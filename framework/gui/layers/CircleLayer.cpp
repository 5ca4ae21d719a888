#include "framework/gui/layers/CircleLayer.h"

#include "framework/core/Conversions.h"

namespace Vantor::GLX::Detail {

namespace {

const Layer& CreateCircle(const PropertyTable& table, unsigned char preset) {
  CircleProperties circle;
  circle.flags = preset;
  if (const CStringView* range = FindProperty(table, "range")) {
    circle.range = ToFloat(*range);
    circle.flags |= CircleLayer::kArcGiven;
    if (const CStringView* start = FindProperty(table, "start")) circle.start = ToFloat(*start);
  }
  if (const CStringView* mod = FindProperty(table, "range-mod"); mod && ParseBinding(*mod, circle.rangeKey))
    circle.flags |= CircleLayer::kArcBound;
  if (!(preset & CircleLayer::kFilled))
    if (const CStringView* width = FindProperty(table, "width")) circle.lineWidth = ToFloat(*width);
  ParseCommon(table, circle);
  return CreateImplementation<CircleLayer>(circle, circle.flags);
}

}  // namespace

const Layer& CircleLayer::Create(const Style&, const PropertyTable& table) { return CreateCircle(table, 0); }

const Layer& CircleLayer::CreateFill(const Style&, const PropertyTable& table) { return CreateCircle(table, kFilled); }

}  // namespace Vantor::GLX::Detail
