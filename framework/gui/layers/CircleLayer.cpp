/*
 * Turns a circle string's property table into a CircleProperties record whose flags pick one of
 * 128 implementations, and makes the per-object state those layers build their graphic into.
 */
#include "framework/gui/layers/CircleLayer.h"

#include "framework/core/Conversions.h"
#include "framework/gui/layers/DynamicDataEx.h"
#include "framework/gui/render/LayerProperties.h"

namespace Vantor::GLX::Detail {

template <bool kFilledDisc>
const Layer& CircleLayer::Create(const Style&, const PropertyTable& table) {
  CircleProperties circle;
  // Assigns rather than adds, so it must precede the lines that set further bits: a filled circle
  // with "range" reaches ParseCommon with 0x10 | 0x20 = 0x30.
  circle.flags = kFilledDisc ? kFilled : 0;
  if (const CStringView* range = FindProperty(table, "range")) {
    circle.range = ToFloat(*range);
    circle.flags |= kArcGiven;
    if (const CStringView* start = FindProperty(table, "start")) circle.start = ToFloat(*start);
  }
  // A "range-mod" that is not a binding leaves the bit clear, and the range stays fixed.
  if (const CStringView* mod = FindProperty(table, "range-mod"); mod && ParseBinding(*mod, circle.rangeKey))
    circle.flags |= kArcBound;
  if constexpr (!kFilledDisc)
    if (const CStringView* width = FindProperty(table, "width")) circle.lineWidth = ToFloat(*width);
  ParseCommon(table, circle);
  return Detail::CreateImplementation<CircleLayer>(circle, circle.flags);
}

template const Layer& CircleLayer::Create<false>(const Style&, const PropertyTable&);
template const Layer& CircleLayer::Create<true>(const Style&, const PropertyTable&);

Vantor::Object& CircleLayer::CreateState(GLX::Object&) const {
  return *new (Heap{}) DynamicDataEx<System::Graphic>(GetRecord());
}

}  // namespace Vantor::GLX::Detail
