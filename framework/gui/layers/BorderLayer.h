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
/// (default 1 each). One table of 16, every entry keeping per-object state:
///
///   bits   implementation
///   -----  ------------------------------------------------------------
///   0-2    the rectangle (MakeRect)
///   3      the colour comes from object data (white when it holds none,
///          nothing stored), read at every align pass
///   (4)    "corner" given: the rounded outline; no index bit, tested at
///          each align pass, the radii travel in the record
///
/// Each align pass builds the outline's triangles into the state's graphic;
/// a draw renders it as it is, in the state's colour.
class BorderLayer : public CatalogueLayer<BorderProperties> {
  VANTOR_OBJECT_CLASS(BorderLayer, Layer, "GLX::Detail::BorderLayer")
 public:
  using Record = BorderProperties;
  static constexpr unsigned int kFlags = 4;
  static constexpr unsigned char kCornersGiven = 0x10;

  static constexpr bool NeedsState(unsigned int) noexcept { return true; }

  template <bool kIndent, bool kWidth, bool kHeight, bool kColourBound>
  class Implementation;

  /// Implementation kFlags, made from record.
  template <bool... kFlags>
  static const Layer& CreateImplementation(const Record& record);

  using CreateImplementationBinder = ImplementationBinder<BorderLayer, Record>;
  template <unsigned int kTable>
  using Binder = CreateImplementationBinder;

  static const Layer& Create(const Style& style, const PropertyTable& properties);

  /// A DynamicDataEx<System::Graphic> with the layer's properties and the
  /// null graphic; the object is not consulted.
  Vantor::Object& CreateState(GLX::Object& object) const override;
  /// The state's outline in the state's colour, the matrix as it is.
  void OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object& state, bool changed) const override;

 protected:
  using CatalogueLayer::CatalogueLayer;
};

}  // namespace Vantor::GLX::Detail
