#pragma once

#include "framework/gui/layers/CatalogueLayer.h"

namespace Vantor::GLX::Detail {

/// What a "BoxGrid" string gives its implementation.
struct BoxGridProperties : LayerProperties {
  /// The object data a bound "unit" names; kept, though the grid draws with
  /// the literal or default unit.
  Key32 unitKey{};
  Size unit{32, 32};
  bool dotted = false;
};

/// "BoxGrid": lines every "unit" (32 × 32 by default) inside the layer,
/// "dotted: true" for dotted ones, in a literal "colour". Of the common
/// properties only "indent" is read, straight as a margin (bit 0); a bound
/// unit sets bit 2, which is no index bit. One table of 4, of which the
/// first two are used.
class BoxGridLayer : public CatalogueLayer<BoxGridProperties> {
  VANTOR_OBJECT_CLASS(BoxGridLayer, Layer, "GLX::Detail::BoxGridLayer")
 public:
  using Record = BoxGridProperties;
  static constexpr unsigned int kFlags = 2;
  static constexpr unsigned char kUnitBound = 0x04;

  static constexpr bool NeedsState(unsigned int) noexcept { return false; }

  static const Layer& Create(const Style& style, const PropertyTable& properties);

 protected:
  using CatalogueLayer::CatalogueLayer;
};

}  // namespace Vantor::GLX::Detail
