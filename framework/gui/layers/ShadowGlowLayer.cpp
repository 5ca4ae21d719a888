#include "framework/gui/layers/ShadowGlowLayer.h"

#include "framework/gui/render/ValueParsers.h"

namespace Vantor::GLX::Detail {

namespace {

/// What tells a Shadow from a Glow.
struct Defaults {
  float indent;
  float width;
  Colour colour;
};

constexpr Defaults kShadow{-2, 4, kShadowColour};
constexpr Defaults kGlow{-8, 8, kGlowColour};

Margin ReadWidths(const PropertyTable& table, const LayerProperties& sized, float fallback) {
  Margin widths{fallback, fallback, fallback, fallback};
  if (const CStringView* width = FindProperty(table, "width"))
    ParseMargin(*width, widths);
  else if (sized.flags & (LayerProperties::kWidthGiven | LayerProperties::kHeightGiven))
    widths = {sized.width / 2, sized.height / 2, sized.width / 2, sized.height / 2};
  return widths;
}

const Layer& CreateShadowGlow(const PropertyTable& table, const Defaults& defaults) {
  ShadowGlowProperties shadow;
  ParseSize(table, shadow, kAlignmentKeys);
  shadow.widths = ReadWidths(table, shadow, defaults.width);
  if (const CStringView* roundness = FindProperty(table, "roundness")) ParseMargin(*roundness, shadow.roundness);
  if (const CStringView* fill = FindProperty(table, "fill")) shadow.fill = ParseBool(*fill);
  shadow.indent = {defaults.indent, defaults.indent, defaults.indent, defaults.indent};
  ParseIndent(table, shadow);
  shadow.colour = defaults.colour;
  ParseColour(table, shadow);
  shadow.edge = {shadow.colour.red, shadow.colour.green, shadow.colour.blue, 0};
  return CreateImplementation<ShadowGlowLayer>(shadow, shadow.flags);
}

}  // namespace

const Layer& ShadowGlowLayer::CreateShadow(const Style&, const PropertyTable& table) {
  return CreateShadowGlow(table, kShadow);
}

const Layer& ShadowGlowLayer::CreateGlow(const Style&, const PropertyTable& table) {
  return CreateShadowGlow(table, kGlow);
}

}  // namespace Vantor::GLX::Detail
