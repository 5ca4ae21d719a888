#pragma once

#include "framework/gui/layers/CatalogueLayer.h"

namespace Vantor::GLX::Detail {

/// What a "Circle" or "CircleFill" string gives its implementation. The
/// start and the range are fractions of a full turn.
struct CircleProperties : LayerProperties {
  float start = 0;
  float range = 1;
  /// The object data the range follows ("range-mod").
  Key32 rangeKey{};
  /// The outline's width; a filled circle has none.
  float lineWidth = 1;
};

/// "Circle" (an outline) and "CircleFill" share one table of 128:
///
///   property   value                      index bit
///   ---------  -------------------------  ------------------------------
///   -          CircleFill                 4 filled
///   range      a number; "start" with it  5 arc given
///   range-mod  "&name": range bound       6 arc bound
///   width      a number (Circle only)     -
///
/// Sheets draw knob tracks with "range: 0.75; start: 0.125" and follow the
/// object's value with "range-mod: &".
class CircleLayer : public CatalogueLayer<CircleProperties> {
  VANTOR_OBJECT_CLASS(CircleLayer, Layer, "GLX::Detail::CircleLayer")
 public:
  using Record = CircleProperties;
  static constexpr unsigned int kFlags = 7;
  static constexpr unsigned char kFilled = 0x10;
  static constexpr unsigned char kArcGiven = 0x20;
  static constexpr unsigned char kArcBound = 0x40;

  static constexpr bool NeedsState(unsigned int index) noexcept {
    return BindsColour(index) || (index & kArcBound) != 0;
  }

  /// "Circle".
  static const Layer& Create(const Style& style, const PropertyTable& properties);
  /// "CircleFill".
  static const Layer& CreateFill(const Style& style, const PropertyTable& properties);

 protected:
  using CatalogueLayer::CatalogueLayer;
};

}  // namespace Vantor::GLX::Detail
