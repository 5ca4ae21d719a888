#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/system/Graphic.h"
#include "framework/system/Renderer.h"

namespace Vantor::GLX::Detail {

/// What a "Gradient" string gives its implementation.
struct GradientProperties : LayerProperties {
  Colour from = kWhite;
  Colour to = kWhite;
  bool vertical = false;
  Margin corners{};
  /// Built once over the unit square when no corners are given (else the
  /// null graphic): drawing only scales it.
  Reference<System::Graphic> graphic;
};

/// "Gradient": "from" and "to" (literal colours, white when missing) across
/// the layer, top to bottom with "axis: y", else left to right. It has no
/// "colour", so index bit 3 says "corner" was given. One table of 16:
///
///   bits   implementation
///   -----  ------------------------------------------------------------
///   0-2    the rectangle (MakeRect)
///   3      rounded: the rounded fill's triangles, each vertex coloured by
///          its place along the axis, built at every align pass into the
///          state's graphic; without it a draw stretches the prebuilt
///          unit gradient and nothing is aligned
///
/// Both draw in white, so the vertex colours show as they are.
class GradientLayer : public CatalogueLayer<GradientProperties> {
  VANTOR_OBJECT_CLASS(GradientLayer, Layer, "GLX::Detail::GradientLayer")
 public:
  using Record = GradientProperties;
  static constexpr unsigned int kFlags = 4;
  static constexpr unsigned char kCornersGiven = 0x08;

  static constexpr bool NeedsState(unsigned int index) noexcept { return (index & kCornersGiven) != 0; }

  template <bool kIndent, bool kWidth, bool kHeight, bool kRounded>
  class Implementation;

  /// Implementation kFlags, made from record; it holds the prebuilt graphic
  /// for its lifetime.
  template <bool... kFlags>
  static const Layer& CreateImplementation(const Record& record);

  using CreateImplementationBinder = ImplementationBinder<GradientLayer, Record>;
  template <unsigned int kTable>
  using Binder = CreateImplementationBinder;

  static const Layer& Create(const Style& style, const PropertyTable& properties);

  /// A DynamicDataEx<System::Graphic> with the layer's properties and the
  /// null graphic; the object is not consulted.
  Vantor::Object& CreateState(GLX::Object& object) const override;

 protected:
  using CatalogueLayer::CatalogueLayer;
};

/// Appends each of points to out with its colour along the gradient: t is
/// the point's distance from rect's start on the axis over the rect's length
/// there (at least 1), not clamped, and the colour from * (1 - t) + to * t.
void ApplyGradient(Array<System::ColouredPoint>& out, const Colour& from, const Colour& to, bool vertical,
                   const Array<Point>& points, const Rect& rect);

/// The "from" and "to" colours of table: each literal, white when missing.
void ParseGradientColours(const PropertyTable& table, Colour& from, Colour& to);
/// A gradient quad over the unit square, made into a triangle graphic by the
/// library's renderer from the next colour-point workspace.
Reference<System::Graphic> BuildUnitGradient(const Colour& from, const Colour& to, bool vertical);

}  // namespace Vantor::GLX::Detail
