#pragma once

#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX::Detail {

/// What a "Shadow" or "Glow" string gives its implementation; the colour is
/// LayerProperties', fading to edge at the blurred rim.
struct ShadowGlowProperties : LayerProperties {
  /// The colour with alpha 0.
  Colour edge{};
  /// Left, top, right, bottom.
  Margin widths{};
  /// Top-left, top-right, bottom-left, bottom-right: 1 round, 0 square.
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
/// "width" sets the widths, "roundness" the corners (1 each; a present list
/// starts from 0), "fill: true" fills the inside too; "offset" moves the
/// indent. The sheets' "round" is not read.
///
///   bits   implementation
///   -----  ------------------------------------------------------------
///   0-2    the rectangle (MakeRect) the rim is built round
///   3      the colour comes from object data (white when the object
///          holds none; nothing is stored), read at every align pass; the
///          state is an ObjectData
///
/// Every entry keeps per-object state and builds its mesh (CreateGraphic)
/// at every align pass; a draw renders the last mesh in white, so that its
/// own colours show. Without bit 3 the state is the mesh itself, the null
/// object until the first align pass, which draws nothing.
class ShadowGlowLayer : public CatalogueLayer<ShadowGlowProperties> {
  VANTOR_OBJECT_CLASS(ShadowGlowLayer, Layer, "GLX::Detail::ShadowGlowLayer")
 public:
  using Record = ShadowGlowProperties;
  static constexpr unsigned int kFlags = 4;

  static constexpr bool NeedsState(unsigned int) noexcept { return true; }

  /// The state of the entries with a bound colour: the layer's properties,
  /// whose two colours the align pass rewrites, and the last mesh (the null
  /// graphic until the first).
  class ObjectData final : public ObjectOf<ShadowGlowProperties> {
   public:
    explicit ObjectData(const ShadowGlowProperties& properties) : ObjectOf<ShadowGlowProperties>(properties) {}

    Reference<System::Graphic> graphic;
  };

  template <bool kIndent, bool kWidth, bool kHeight, bool kColourBound>
  class Implementation;

  /// Implementation kFlags, made from record.
  template <bool... kFlags>
  static const Layer& CreateImplementation(const Record& record);

  using CreateImplementationBinder = ImplementationBinder<ShadowGlowLayer, Record>;
  template <unsigned int kTable>
  using Binder = CreateImplementationBinder;

  /// "Shadow".
  static const Layer& CreateShadow(const Style& style, const PropertyTable& properties);
  /// "Glow".
  static const Layer& CreateGlow(const Style& style, const PropertyTable& properties);

  /// The rim of properties' widths and roundness round rect, inner at its
  /// inner edge fading to outer, filled with inner when properties say so:
  /// a triangle list of coloured points (108, or 114 filled) built in the
  /// next coloured-point workspace, as a new graphic of the geometry's
  /// renderer that the caller retains.
  static System::Graphic& CreateGraphic(const Record& properties, const Rect& rect, const Colour& inner,
                                        const Colour& outer);

 protected:
  using CatalogueLayer::CatalogueLayer;
};

/// Black or white at alpha 128/255: the colour of the shadows and the glows.
inline constexpr Colour kShadowColour{0, 0, 0, 128.0f / 255.0f};
inline constexpr Colour kGlowColour{1, 1, 1, 128.0f / 255.0f};

/// colour with alpha 0: what a rim or band fades to.
constexpr Colour Transparent(const Colour& colour) noexcept { return {colour.red, colour.green, colour.blue, 0}; }

}  // namespace Vantor::GLX::Detail
