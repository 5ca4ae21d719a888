#pragma once

#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/gui/render/Geometry.h"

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
///   axis      "y" for a horizontal line    4
///   width     a number, in units           5 (else one physical pixel)
///   dotted    anything                     6
///   offset    "&name": bound across        7 (a literal moves the indent)
///   position  "center", "far", else near   the table: kNear, kCentre, kFar
///
/// Three tables of 256, one per position (OrientationWrapper). A line with
/// a bound colour or offset keeps per-object state (DynamicProperties);
/// every aligned line binds both, storing opaque black and 0.0 on the
/// object where it finds none.
class LineLayer : public CatalogueLayer<LineProperties> {
  VANTOR_OBJECT_CLASS(LineLayer, Layer, "GLX::Detail::LineLayer")
 public:
  using Record = LineProperties;
  static constexpr unsigned int kFlags = 8;
  static constexpr unsigned char kAxisY = 0x10;
  static constexpr unsigned char kWidthGiven = 0x20;
  static constexpr unsigned char kDotted = 0x40;
  static constexpr unsigned char kOffsetBound = 0x80;
  enum Table : unsigned int { kNear = kOrientationNear, kCentre = kOrientationCenter, kFar = kOrientationFar };

  static constexpr bool NeedsState(unsigned int index) noexcept {
    return BindsColour(index) || (index & kOffsetBound) != 0;
  }

  /// The state per object: the layer's common properties with the bound
  /// colour of the last align pass, and the bound offset, read at every draw
  /// (0 until the first align pass binds it).
  class DynamicProperties final : public ObjectOf<LayerProperties> {
   public:
    DynamicProperties(const LayerProperties& properties, ObjectOf<float>& unbound)
        : ObjectOf<LayerProperties>(properties), offset(&unbound) {}

    Reference<ObjectOf<float>> offset;
  };

  template <Orientation kOrientation>
  struct OrientationWrapper;
  template <unsigned int kTable>
  using Binder = typename OrientationWrapper<static_cast<Orientation>(kTable)>::CreateImplementationBinder;

  static const Layer& Create(const Style& style, const PropertyTable& properties);

  Vantor::Object& CreateState(GLX::Object& object) const override;

 protected:
  using CatalogueLayer::CatalogueLayer;
  /// Binds state to the object's colour and float under the layer's keys.
  void Bind(GLX::Object& object, DynamicProperties& state) const;
};

/// The align step of the lines whose bits 3 and 7 (colour bound, offset
/// bound) are kColourBound and kOffsetIsBound; all four bind the same way.
template <bool kColourBound, bool kOffsetIsBound>
class DynamicLineLayer : public LineLayer {
 public:
  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float&) const override {
    Bind(object, static_cast<DynamicProperties&>(*state));
  }

 protected:
  using LineLayer::LineLayer;
};

/// The 256 implementations of one position. Their draw bodies are in
/// LineDrawing.h; each position's source file instantiates its own.
template <Orientation kOrientation>
struct LineLayer::OrientationWrapper {
  template <bool kIndent, bool kWidth, bool kHeight, bool kColourBound, bool kOnY, bool kBar, bool kDots,
            bool kOffsetIsBound>
  class Implementation;

  template <bool... kFlags>
  static const Layer& CreateImplementation(const Record& record);

  using CreateImplementationBinder = ImplementationBinder<OrientationWrapper, Record>;
};

}  // namespace Vantor::GLX::Detail
