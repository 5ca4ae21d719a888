#pragma once

#include "framework/gui/layers/CatalogueLayer.h"

namespace Vantor::GLX::Detail {

/// What a "Shadow" or "Glow" string gives its implementation; the colour is
/// LayerProperties', fading to edge at the blurred rim.
struct ShadowGlowProperties : LayerProperties {
  /// The colour with alpha 0.
  Colour edge{};
  /// Left, top, right, bottom.
  Margin widths{};
  Margin roundness{1, 1, 1, 1};
  bool fill = false;
};

/// "Shadow" and "Glow": a blurred rim around the layer's rectangle, which
/// reaches outside the object by the default indent. They differ only in
/// their defaults; one table of 16.
///
///   default   Shadow                Glow
///   --------  --------------------  --------------------
///   indent    -2 each side          -8 each side
///   widths    4 (half the size      8 (half the size
///             when one is given)    when one is given)
///   colour    black, alpha 128/255  white, alpha 128/255
///
/// "width" sets the widths, "roundness" the corners (1 each), "fill: true"
/// fills the inside too; "offset" moves the indent. The sheets' "round" is
/// not read.
class ShadowGlowLayer : public CatalogueLayer<ShadowGlowProperties> {
  VANTOR_OBJECT_CLASS(ShadowGlowLayer, Layer, "GLX::Detail::ShadowGlowLayer")
 public:
  using Record = ShadowGlowProperties;
  static constexpr unsigned int kFlags = 4;

  /// "Shadow".
  static const Layer& CreateShadow(const Style& style, const PropertyTable& properties);
  /// "Glow".
  static const Layer& CreateGlow(const Style& style, const PropertyTable& properties);

 protected:
  using CatalogueLayer::CatalogueLayer;
};

/// Black or white at alpha 128/255: the colour of the shadows and the glows.
inline constexpr Colour kShadowColour{0, 0, 0, 128.0f / 255.0f};
inline constexpr Colour kGlowColour{1, 1, 1, 128.0f / 255.0f};

}  // namespace Vantor::GLX::Detail
