#pragma once

#include "framework/gui/layers/CatalogueLayer.h"

namespace Vantor::GLX::Detail {

/// What an "InnerShadow" or "InnerGlow" string gives its implementation.
struct InnerShadowProperties : LayerProperties {
  /// The colour with alpha 0.
  Colour edge{};
  /// Left, top, right, bottom.
  Margin widths{};
};

/// "InnerShadow" and "InnerGlow": a rim fading inwards from the layer's
/// edges, "width" per side (4 for a shadow, 8 for a glow), black or white at
/// alpha 128/255 unless "colour" says otherwise. Only bits 0 to 2 index the
/// table of 8, so a bound colour draws as the literal one.
class InnerShadowLayer : public CatalogueLayer<InnerShadowProperties> {
  VANTOR_OBJECT_CLASS(InnerShadowLayer, Layer, "GLX::Detail::InnerShadowLayer")
 public:
  using Record = InnerShadowProperties;
  static constexpr unsigned int kFlags = 3;

  static constexpr bool NeedsState(unsigned int) noexcept { return false; }

  /// "InnerShadow".
  static const Layer& CreateShadow(const Style& style, const PropertyTable& properties);
  /// "InnerGlow".
  static const Layer& CreateGlow(const Style& style, const PropertyTable& properties);

 protected:
  using CatalogueLayer::CatalogueLayer;
};

}  // namespace Vantor::GLX::Detail
