#include "framework/gui/layers/InnerShadowLayer.h"

#include "framework/gui/layers/ShadowGlowLayer.h"
#include "framework/gui/render/ValueParsers.h"

namespace Vantor::GLX::Detail {

namespace {

const Layer& CreateInner(const PropertyTable& table, float width, const Colour& colour) {
  InnerShadowProperties inner;
  inner.widths = {width, width, width, width};
  if (const CStringView* widths = FindProperty(table, "width")) ParseMargin(*widths, inner.widths);
  ParseIndent(table, inner);
  ParseSize(table, inner, kAlignmentKeys);
  inner.colour = colour;
  ParseColour(table, inner);
  inner.edge = {inner.colour.red, inner.colour.green, inner.colour.blue, 0};
  return CreateImplementation<InnerShadowLayer>(inner, inner.flags);
}

}  // namespace

const Layer& InnerShadowLayer::CreateShadow(const Style&, const PropertyTable& table) {
  return CreateInner(table, 4, kShadowColour);
}

const Layer& InnerShadowLayer::CreateGlow(const Style&, const PropertyTable& table) {
  return CreateInner(table, 8, kGlowColour);
}

}  // namespace Vantor::GLX::Detail
