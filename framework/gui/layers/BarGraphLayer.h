#pragma once

#include "framework/gui/layers/CatalogueLayer.h"

namespace Vantor::GLX::Detail {

/// What a "BarGraph" string gives its implementation.
struct BarGraphProperties : LayerProperties {
  /// The object data that holds the bars ("value"; the default entry).
  Key32 valueKey{};
  float barWidth = 1;
  float gap = 1;
  Colour background{};
  bool autofit = false;
};

/// "BarGraph": bars of the object data "value" names, across the x axis or,
/// with "axis: y" (bit 4), down the y axis; "width" and "gap" in units;
/// "bg-colour" (bit 5) behind them; "autofit: true" scales the bars to the
/// layer. It always reads object data. One table of 64.
class BarGraphLayer : public CatalogueLayer<BarGraphProperties> {
  VANTOR_OBJECT_CLASS(BarGraphLayer, Layer, "GLX::Detail::BarGraphLayer")
 public:
  using Record = BarGraphProperties;
  static constexpr unsigned int kFlags = 6;
  static constexpr unsigned char kAxisY = 0x10;
  static constexpr unsigned char kBackground = 0x20;

  static constexpr bool NeedsState(unsigned int) noexcept { return true; }

  static const Layer& Create(const Style& style, const PropertyTable& properties);

 protected:
  using CatalogueLayer::CatalogueLayer;
};

}  // namespace Vantor::GLX::Detail
