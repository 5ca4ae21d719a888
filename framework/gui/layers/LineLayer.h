#pragma once

#include "framework/gui/layers/CatalogueLayer.h"

namespace Vantor::GLX::Detail {

/// What a "Line" string gives its implementation.
struct LineProperties : LayerProperties {
  /// One physical pixel unless "width" is given.
  float lineWidth = 0;
  /// Half a thin line's width, so that it lies on a pixel centre; negated
  /// at the far side.
  float shift = 0;
  /// The object data that moves the line across (a bound "offset").
  Key32 offsetKey{};
};

/// "Line": a line along one side of the layer's rectangle.
///
///   property  value                        index bit
///   --------  ---------------------------  -----------------------------
///   axis      "y" for a vertical line      4
///   width     a number, in units           5 (else one physical pixel)
///   dotted    anything                     6
///   offset    "&name": bound across        7 (a literal moves the indent)
///   position  "center", "far", else near   the table: kNear, kCentre, kFar
///
/// Three tables of 256, one per position.
class LineLayer : public CatalogueLayer<LineProperties> {
  VANTOR_OBJECT_CLASS(LineLayer, Layer, "GLX::Detail::LineLayer")
 public:
  using Record = LineProperties;
  static constexpr unsigned int kFlags = 8;
  static constexpr unsigned char kAxisY = 0x10;
  static constexpr unsigned char kWidthGiven = 0x20;
  static constexpr unsigned char kDotted = 0x40;
  static constexpr unsigned char kOffsetBound = 0x80;
  enum Table : unsigned int { kNear = 0, kCentre = 1, kFar = 2 };

  static constexpr bool NeedsState(unsigned int index) noexcept {
    return BindsColour(index) || (index & kOffsetBound) != 0;
  }

  static const Layer& Create(const Style& style, const PropertyTable& properties);

 protected:
  using CatalogueLayer::CatalogueLayer;
};

}  // namespace Vantor::GLX::Detail
