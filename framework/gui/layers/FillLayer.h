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
///
///   bits   implementation
///   -----  ------------------------------------------------------------
///   0-2    the rectangle (MakeRect)
///   3      the colour comes from object data, read at every align pass
///   4      rounded: its triangles are built at every align pass into the
///          state's graphic, which every draw renders as it is
///
/// Without bit 4 a draw stretches the shared unit square onto the rectangle.
/// Implementations 8 to 31 keep per-object state (DynamicDataEx).
class FillLayer : public CatalogueLayer<FillProperties> {
  VANTOR_OBJECT_CLASS(FillLayer, Layer, "GLX::Detail::FillLayer")
 public:
  using Record = FillProperties;
  static constexpr unsigned int kFlags = 5;
  static constexpr unsigned char kCornersGiven = 0x10;

  static constexpr bool NeedsState(unsigned int index) noexcept {
    return BindsColour(index) || (index & kCornersGiven) != 0;
  }

  template <bool kIndent, bool kWidth, bool kHeight, bool kColourBound, bool kRounded>
  class Implementation;

  /// Implementation kFlags, made from record.
  template <bool... kFlags>
  static const Layer& CreateImplementation(const Record& record);

  using CreateImplementationBinder = ImplementationBinder<FillLayer, Record>;
  template <unsigned int kTable>
  using Binder = CreateImplementationBinder;

  static const Layer& Create(const Style& style, const PropertyTable& properties);

  /// A DynamicDataEx<System::Graphic> with the layer's properties and the
  /// null graphic; the object is not consulted.
  Vantor::Object& CreateState(GLX::Object& object) const override;

 protected:
  using CatalogueLayer::CatalogueLayer;
};

}  // namespace Vantor::GLX::Detail
