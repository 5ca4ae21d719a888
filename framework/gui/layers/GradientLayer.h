#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX::Detail {

/// What a "Gradient" string gives its implementation.
struct GradientProperties : LayerProperties {
  Colour from = kWhite;
  Colour to = kWhite;
  bool vertical = false;
  Margin corners{};
  /// Built once over the unit square when no corners are given (else the
  /// null graphic): drawing only scales it.
  Reference<System::Graphic> graphic;
};

/// "Gradient": "from" and "to" (literal colours, white when missing) across
/// the layer, top to bottom with "axis: y", else left to right. It has no
/// "colour", so index bit 3 says "corner" was given. One table of 16.
class GradientLayer : public CatalogueLayer<GradientProperties> {
  VANTOR_OBJECT_CLASS(GradientLayer, Layer, "GLX::Detail::GradientLayer")
 public:
  using Record = GradientProperties;
  static constexpr unsigned int kFlags = 4;
  static constexpr unsigned char kCornersGiven = 0x08;

  static constexpr bool NeedsState(unsigned int) noexcept { return false; }

  static const Layer& Create(const Style& style, const PropertyTable& properties);

 protected:
  using CatalogueLayer::CatalogueLayer;
};

/// The "from" and "to" colours of table: each literal, white when missing.
void ParseGradientColours(const PropertyTable& table, Colour& from, Colour& to);
/// A gradient quad over the unit square, made into a triangle graphic by the
/// library's renderer from the next colour-point workspace.
Reference<System::Graphic> BuildUnitGradient(const Colour& from, const Colour& to, bool vertical);

}  // namespace Vantor::GLX::Detail
