#include "framework/gui/layers/BoxGridLayer.h"

#include "framework/gui/render/ValueParsers.h"

namespace Vantor::GLX::Detail {

const Layer& BoxGridLayer::Create(const Style&, const PropertyTable& table) {
  BoxGridProperties grid;
  if (const CStringView* indent = FindProperty(table, "indent")) {
    ParseMargin(*indent, grid.indent);
    grid.flags |= LayerProperties::kIndentGiven;
  }
  if (const CStringView* unit = FindProperty(table, "unit")) {
    if (ParseBinding(*unit, grid.unitKey))
      grid.flags |= kUnitBound;
    else
      grid.unit = ParseSize(*unit, grid.unit);
  }
  if (const CStringView* colour = FindProperty(table, "colour")) ParseColour(*colour, grid.colour);
  if (const CStringView* dotted = FindProperty(table, "dotted")) grid.dotted = ParseBool(*dotted);
  return CreateImplementation<BoxGridLayer>(grid, grid.flags);
}

}  // namespace Vantor::GLX::Detail
