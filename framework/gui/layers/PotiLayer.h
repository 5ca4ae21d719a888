#pragma once

#include "framework/gui/layers/CatalogueLayer.h"

namespace Vantor::GLX::Detail {

/// What a "Poti" string gives its implementation.
struct PotiProperties : LayerProperties {
  /// The object's Value the knob shows; the empty key is its default value.
  Key32 valueKey{};
  float lineWidth = 1.5f;
  float dotSize = 0.125f;
  float dotPosition = 0.25f;
  Key32 backgroundKey{};
  Colour background = kWhite;
};

/// "Poti": a knob for a bound value, filling its rectangle (no "size" or
/// "align"):
///
///   property      value                               index bit
///   ------------  ----------------------------------  ---------------------
///   indent        a margin                            0
///   value         "&name"; a literal is ignored       -
///   bg-colour     "&name" bound, else a colour        1 when bound
///   colour        "&name" bound, else a colour        2 when bound
///   width         line width (1.5)                    -
///   dot-size      (0.125)                             -
///   dot-position  (twice the dot size)                -
///
/// One table of 8.
class PotiLayer : public CatalogueLayer<PotiProperties> {
  VANTOR_OBJECT_CLASS(PotiLayer, Layer, "GLX::Detail::PotiLayer")
 public:
  using Record = PotiProperties;
  static constexpr unsigned int kFlags = 3;
  static constexpr unsigned char kBackgroundBound = 0x02;
  static constexpr unsigned char kColourBound = 0x04;

  /// Every knob reads its value from the object.
  static constexpr bool NeedsState(unsigned int) noexcept { return true; }

  static const Layer& Create(const Style& style, const PropertyTable& properties);

 protected:
  using CatalogueLayer::CatalogueLayer;
};

}  // namespace Vantor::GLX::Detail
