#include "framework/gui/layers/PotiLayer.h"

#include "framework/core/Conversions.h"
#include "framework/gui/render/ValueParsers.h"

namespace Vantor::GLX::Detail {

namespace {

/// A binding sets key and bit; anything else is a literal colour.
void ReadColour(const CStringView* text, Key32& key, Colour& colour, unsigned char bit, unsigned char& flags) {
  if (!text) return;
  if (ParseBinding(*text, key))
    flags |= bit;
  else
    ParseColour(*text, colour);
}

}  // namespace

const Layer& PotiLayer::Create(const Style&, const PropertyTable& table) {
  Record poti;
  ParseIndent(table, poti);
  poti.flags &= LayerProperties::kIndentGiven;
  if (const CStringView* value = FindProperty(table, "value")) ParseBinding(*value, poti.valueKey);
  ReadColour(FindProperty(table, "bg-colour"), poti.backgroundKey, poti.background, kBackgroundBound, poti.flags);
  ReadColour(FindProperty(table, "colour"), poti.colourKey, poti.colour, kColourBound, poti.flags);
  if (const CStringView* width = FindProperty(table, "width")) poti.lineWidth = ToFloat(*width);
  const CStringView* dotSize = FindProperty(table, "dot-size");
  if (dotSize) poti.dotSize = ToFloat(*dotSize);
  if (const CStringView* position = FindProperty(table, "dot-position"))
    poti.dotPosition = ToFloat(*position);
  else if (dotSize)
    poti.dotPosition = 2 * poti.dotSize;
  return CreateImplementation<PotiLayer>(poti, poti.flags);
}

}  // namespace Vantor::GLX::Detail
