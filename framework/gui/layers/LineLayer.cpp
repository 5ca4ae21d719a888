#include "framework/gui/layers/LineLayer.h"

#include "framework/core/Conversions.h"
#include "framework/gui/layers/BoundData.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/render/ValueParsers.h"

namespace Vantor::GLX::Detail {

namespace {

constexpr Key32 kCentreWord{"center"};
constexpr Key32 kFarWord{"far"};
constexpr Key32 kOffsetKey{"offset"};

/// What a state's bound offset reads before its first align pass.
ObjectOf<float> gUnboundOffset(0.0f);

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

/// The indent, size and colour. A bound offset still marks the indent as
/// given, but its name is never read as numbers: "&bar2" must not move the
/// rectangle by 2.
void ReadCommon(const PropertyTable& table, LineProperties& line) {
  if (!(line.flags & LineLayer::kOffsetBound)) return ParseCommon(table, line);
  PropertyTable common(table);
  common.Remove(common.InsertionPoint(kOffsetKey));
  ParseCommon(common, line);
  line.flags |= LayerProperties::kIndentGiven;
}

}  // namespace

const Layer& LineLayer::Create(const Style&, const PropertyTable& table) {
  LineProperties line;
  if (const CStringView* axis = FindProperty(table, "axis"); axis && ParseAxis(*axis)) line.flags |= kAxisY;
  ReadWidth(table, line);
  if (FindProperty(table, "dotted")) line.flags |= kDotted;
  if (const CStringView* offset = FindProperty(table, "offset"); offset && ParseBinding(*offset, line.offsetKey))
    line.flags |= kOffsetBound;
  ReadCommon(table, line);
  const CStringView* position = FindProperty(table, "position");
  const Key32 side = position ? Key32(*position) : Key32();
  if (side == kCentreWord) return CreateImplementation<LineLayer, kCentre>(line, line.flags);
  if (side != kFarWord) return CreateImplementation<LineLayer, kNear>(line, line.flags);
  line.shift = -line.shift;
  return CreateImplementation<LineLayer, kFar>(line, line.flags);
}

Vantor::Object& LineLayer::CreateState(GLX::Object&) const {
  return *new (Heap{}) DynamicProperties(GetRecord(), gUnboundOffset);
}

void LineLayer::Bind(GLX::Object& object, DynamicProperties& state) const {
  state.colour = FindOrStore<ObjectOf<Colour>>(object, GetRecord().colourKey, Colour{0, 0, 0, 1})->GetValue();
  state.offset = FindOrStore<ObjectOf<float>>(object, GetRecord().offsetKey, 0.0f);
}

}  // namespace Vantor::GLX::Detail
