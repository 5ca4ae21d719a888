#pragma once

#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX::Detail {

/// What an "InnerShadow" or "InnerGlow" string gives its implementation.
struct InnerShadowProperties : LayerProperties {
  /// The colour with alpha 0.
  Colour edge{};
  /// Left, top, right, bottom.
  Margin widths{};
};

/// "InnerShadow" and "InnerGlow": a rim fading inwards from the layer's
/// edges, "width" per side (4 for a shadow, 8 for a glow; a present list
/// starts from 0), black or white at alpha 128/255 unless "colour" says
/// otherwise. Only bits 0 to 2 (the rectangle, MakeRect) index the table of
/// 8, so a bound colour draws as the kind's default.
///
/// Every entry keeps per-object state: the bands built at every align pass
/// (CreateGraphic), the null object until the first, which draws nothing.
/// A draw renders them in white, so that their own colours show.
class InnerShadowLayer : public CatalogueLayer<InnerShadowProperties> {
  VANTOR_OBJECT_CLASS(InnerShadowLayer, Layer, "GLX::Detail::InnerShadowLayer")
 public:
  using Record = InnerShadowProperties;
  static constexpr unsigned int kFlags = 3;

  static constexpr bool NeedsState(unsigned int) noexcept { return true; }

  template <bool kIndent, bool kWidth, bool kHeight>
  class Implementation;

  /// Implementation kFlags, made from record.
  template <bool... kFlags>
  static const Layer& CreateImplementation(const Record& record);

  using CreateImplementationBinder = ImplementationBinder<InnerShadowLayer, Record>;
  template <unsigned int kTable>
  using Binder = CreateImplementationBinder;

  /// "InnerShadow".
  static const Layer& CreateShadow(const Style& style, const PropertyTable& properties);
  /// "InnerGlow".
  static const Layer& CreateGlow(const Style& style, const PropertyTable& properties);

  /// One band inside each edge of rect whose width is neither 0 nor NaN, the
  /// colour at the edge fading inwards, in the order left, right, top,
  /// bottom: a triangle list of coloured points (6 a band) built in the next
  /// coloured-point workspace, as a new graphic of the geometry's renderer
  /// that the caller retains.
  static System::Graphic& CreateGraphic(const Record& properties, const Rect& rect);

 protected:
  using CatalogueLayer::CatalogueLayer;
};

}  // namespace Vantor::GLX::Detail
