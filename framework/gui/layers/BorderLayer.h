#pragma once

#include "framework/gui/layers/CatalogueLayer.h"

namespace Vantor::GLX::Detail {

/// What a "Border" string gives its implementation.
struct BorderProperties : LayerProperties {
  /// Top-left, top-right, bottom-left, bottom-right.
  Margin corners{};
  /// Left, top, right, bottom.
  Margin widths{1, 1, 1, 1};
};

/// "Border": an outline inside the layer's rectangle, "width" per side
/// (default 1 each). "corner" rounds it and sets flag bit 4, which is no
/// index bit: the radii travel in the record. One table of 16.
class BorderLayer : public CatalogueLayer<BorderProperties> {
  VANTOR_OBJECT_CLASS(BorderLayer, Layer, "GLX::Detail::BorderLayer")
 public:
  using Record = BorderProperties;
  static constexpr unsigned int kFlags = 4;
  static constexpr unsigned char kCornersGiven = 0x10;

  static const Layer& Create(const Style& style, const PropertyTable& properties);

 protected:
  using CatalogueLayer::CatalogueLayer;
};

}  // namespace Vantor::GLX::Detail
