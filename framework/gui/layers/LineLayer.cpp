#include "framework/gui/layers/LineLayer.h"

#include "framework/core/Conversions.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/render/ValueParsers.h"

namespace Vantor::GLX::Detail {

namespace {

constexpr Key32 kCentreWord{"center"};
constexpr Key32 kFarWord{"far"};
constexpr Key32 kOffsetKey{"offset"};

void ReadWidth(const PropertyTable& table, LineProperties& line) {
  if (const CStringView* width = FindProperty(table, "width")) {
    line.lineWidth = ToFloat(*width);
    line.shift = 0;
    line.flags |= LineLayer::kWidthGiven;
    return;
  }
  line.lineWidth = 1.0f / library->GetMaxDensityFactor();
  line.shift = line.lineWidth / 2;
}

}  // namespace

const Layer& LineLayer::Create(const Style&, const PropertyTable& table) {
  LineProperties line;
  if (const CStringView* axis = FindProperty(table, "axis"); axis && ParseAxis(*axis)) line.flags |= kAxisY;
  ReadWidth(table, line);
  if (FindProperty(table, "dotted")) line.flags |= kDotted;
  if (const CStringView* offset = FindProperty(table, "offset"); offset && ParseBinding(*offset, line.offsetKey)) {
    line.flags |= kOffsetBound;
    // A bound offset moves the line at draw time, never the indent.
    PropertyTable common(table);
    common.Remove(common.InsertionPoint(kOffsetKey));
    ParseCommon(common, line);
  } else {
    ParseCommon(table, line);
  }
  const CStringView* position = FindProperty(table, "position");
  const Key32 side = position ? Key32(*position) : Key32();
  if (side == kCentreWord) return CreateImplementation<LineLayer, kCentre>(line, line.flags);
  if (side != kFarWord) return CreateImplementation<LineLayer, kNear>(line, line.flags);
  line.shift = -line.shift;
  return CreateImplementation<LineLayer, kFar>(line, line.flags);
}

}  // namespace Vantor::GLX::Detail
