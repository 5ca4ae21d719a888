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
///   bit  flag       set by                      implementation
///   ---  ---------  --------------------------  ---------------------------
///   0-2  rectangle  indent, offset, size        the rectangle (MakeRect)
///   3    Dynamic    "colour: &name"             colour read at each align
///                                               (stored black when absent;
///                                               "&" alone: the literal one)
///   4    Filled     CircleFill                  a pie instead of a ring
///   5    Ranged     "range"; "start" with it    a filled one builds its pie
///   6    Modulated  "range-mod: &name"          range times the bound
///                                               Value's normalised value
///
/// Sheets draw knob tracks with "range: 0.75; start: 0.125" and follow the
/// object's value with "range-mod: &". Filled without Ranged and Modulated
/// (16 to 31) is a plain disc, drawn by stretching the shared unit disc;
/// 16 to 23 keep no state at all. Everything else builds its triangles at
/// each align pass into the state's graphic.
class CircleLayer : public CatalogueLayer<CircleProperties> {
  VANTOR_OBJECT_CLASS(CircleLayer, Layer, "GLX::Detail::CircleLayer")
 public:
  using Record = CircleProperties;
  static constexpr unsigned int kFlags = 7;
  static constexpr unsigned char kFilled = 0x10;
  static constexpr unsigned char kArcGiven = 0x20;
  static constexpr unsigned char kArcBound = 0x40;

  static constexpr bool IsPlainDisc(unsigned int index) noexcept {
    return (index & (kFilled | kArcGiven | kArcBound)) == kFilled;
  }
  static constexpr bool NeedsState(unsigned int index) noexcept { return !IsPlainDisc(index) || BindsColour(index); }

  template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kFilledDisc, bool kRanged, bool kModulated>
  class Implementation;

  /// Implementation kFlags, made from record; its instances are built in
  /// CircleLayerFixed.cpp (0 to 63) and CircleLayerModulated.cpp (64 to 127).
  template <bool... kFlags>
  static const Layer& CreateImplementation(const Record& record);

  using CreateImplementationBinder = ImplementationBinder<CircleLayer, Record>;
  template <unsigned int kTable>
  using Binder = CreateImplementationBinder;

  /// "Circle" (false) and "CircleFill" (true).
  template <bool kFilledDisc>
  static const Layer& Create(const Style& style, const PropertyTable& properties);

  /// A DynamicDataEx<System::Graphic> with the layer's properties and the
  /// null graphic; the object is not consulted.
  Vantor::Object& CreateState(GLX::Object& object) const override;

 protected:
  using CatalogueLayer::CatalogueLayer;
};

extern template const Layer& CircleLayer::Create<false>(const Style&, const PropertyTable&);
extern template const Layer& CircleLayer::Create<true>(const Style&, const PropertyTable&);

}  // namespace Vantor::GLX::Detail
