#pragma once

#include "framework/gui/layers/CatalogueLayer.h"

namespace Vantor::GLX::Detail {

/// What a "Fill" string gives its implementation.
struct FillProperties : LayerProperties {
  /// Top-left, top-right, bottom-left, bottom-right.
  Margin corners{};
};

/// "Fill": the layer's rectangle in one colour; "corner" (a margin of
/// radii) rounds it and sets index bit 4. One table of 32.
class FillLayer : public CatalogueLayer<FillProperties> {
  VANTOR_OBJECT_CLASS(FillLayer, Layer, "GLX::Detail::FillLayer")
 public:
  using Record = FillProperties;
  static constexpr unsigned int kFlags = 5;
  static constexpr unsigned char kCornersGiven = 0x10;

  static const Layer& Create(const Style& style, const PropertyTable& properties);

 protected:
  using CatalogueLayer::CatalogueLayer;
};

}  // namespace Vantor::GLX::Detail
