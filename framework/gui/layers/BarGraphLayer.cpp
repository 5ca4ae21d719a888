#include "framework/gui/layers/BarGraphLayer.h"

#include "framework/core/Conversions.h"
#include "framework/gui/render/ValueParsers.h"

namespace Vantor::GLX::Detail {

const Layer& BarGraphLayer::Create(const Style&, const PropertyTable& table) {
  BarGraphProperties bars;
  if (const CStringView* autofit = FindProperty(table, "autofit")) bars.autofit = ParseBool(*autofit);
  if (const CStringView* axis = FindProperty(table, "axis"); axis && ParseAxis(*axis)) bars.flags |= kAxisY;
  if (const CStringView* width = FindProperty(table, "width")) bars.barWidth = ToFloat(*width);
  if (const CStringView* gap = FindProperty(table, "gap")) bars.gap = ToFloat(*gap);
  if (const CStringView* background = FindProperty(table, "bg-colour")) {
    ParseColour(*background, bars.background);
    bars.flags |= kBackground;
  }
  if (const CStringView* value = FindProperty(table, "value")) ParseBinding(*value, bars.valueKey);
  ParseCommon(table, bars);
  return CreateImplementation<BarGraphLayer>(bars, bars.flags);
}

}  // namespace Vantor::GLX::Detail
