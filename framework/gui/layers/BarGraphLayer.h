#pragma once

#include "framework/core/Array.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX::Detail {

/// What a "BarGraph" string gives its implementation.
struct BarGraphProperties : LayerProperties {
  /// The object data that holds the bars ("value"; the default entry).
  Key32 valueKey{};
  /// Whether the measure pass asks for room for every bar.
  bool autofit = false;
  /// A bar's thickness in the natural size only.
  float barWidth = 1;
  /// The empty space after each bar along the row.
  float gap = 1;
  /// The slots behind the bars ("bg-colour").
  Colour bgColour{};
};

/// "BarGraph": one bar per element of a float array the object keeps under
/// "value", side by side along x and rising from the box's bottom edge, or
/// with "axis: y" stacked down from the top and reaching right from its left
/// edge. An element is the bar's length as a share of the box's span across
/// the row, unclamped. Bars start at whole-unit steps (the row's length over
/// the element count, floored) and are that step less "gap" thick.
///
///   bit  flag        set by               implementation
///   ---  ----------  -------------------  -------------------------------
///   0-2  rectangle   indent, offset, size the layer box (MakeRect)
///   3    Dynamic     "colour: &name"      bar colour read at each align
///                                         (Implementation stores black
///                                         when absent, ColourImplementation
///                                         reads white and stores nothing)
///   4    AxisY       "axis: y"            the row runs down
///   5    Background  "bg-colour"          ColourImplementation: a slot per
///                                         bar across the whole box, built
///                                         at align, drawn first
///
/// Every implementation keeps state, made by the measure pass: each one
/// resolves the array anew (storing an empty one when the object has none),
/// so a different array shows after the next measure, while elements
/// changed in place show at the next draw. "autofit: true" makes the
/// measure pass ask for (gap + width) per bar along the row.
class BarGraphLayer : public CatalogueLayer<BarGraphProperties> {
  VANTOR_OBJECT_CLASS(BarGraphLayer, Layer, "GLX::Detail::BarGraphLayer")
 public:
  using Record = BarGraphProperties;
  /// The bars, as the object keeps them.
  using Values = ObjectOf<Array<float>>;
  static constexpr unsigned int kFlags = 6;
  static constexpr unsigned char kAxisY = 0x10;
  static constexpr unsigned char kBackground = 0x20;

  static constexpr bool NeedsState(unsigned int) noexcept { return true; }

  class ObjectData;
  template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAxis>
  class Implementation;
  template <bool kIndent, bool kWidth, bool kHeight, bool kDynamic, bool kAxis>
  class ColourImplementation;

  /// Implementation kFlags (bits 0 to 4), or its ColourImplementation with
  /// bit 5, made from record.
  template <bool... kFlags>
  static const Layer& CreateImplementation(const Record& record);

  using CreateImplementationBinder = ImplementationBinder<BarGraphLayer, Record>;
  template <unsigned int kTable>
  using Binder = CreateImplementationBinder;

  static const Layer& Create(const Style& style, const PropertyTable& properties);

 protected:
  using CatalogueLayer::CatalogueLayer;
};

/// A bar graph's state for one object, made by each measure pass and stored
/// in the object's data under its type and the empty key. Its properties
/// are the layer's, with the colour in effect.
class BarGraphLayer::ObjectData final : public ObjectOf<LayerProperties> {
  VANTOR_OBJECT_CLASS(ObjectData, ObjectOf<LayerProperties>, "GLX::Detail::BarGraph::ObjectData")
 public:
  ObjectData(const LayerProperties& properties, Values& bars, float inverse) noexcept
      : ObjectOf<LayerProperties>(properties), values(bars), inverseCount(inverse) {}

  /// From one bar's start to the next, set at each align.
  float pitch = 0;
  /// The background slots of the last align; the null graphic until then.
  Reference<System::Graphic> background;
  /// The array the bars come from; its elements are read at each draw.
  Reference<Values> values;
  /// 1 / max(element count, 1) when measured.
  float inverseCount;
};

}  // namespace Vantor::GLX::Detail
