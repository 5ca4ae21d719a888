#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX::Detail {

/// What a "TriFill" string gives its implementation: the library's
/// ready-made unit triangle pointing to "direction", which the layer holds
/// for its whole life.
struct TriangleProperties : LayerProperties {
  Alignment direction = kAlignTop;
  Reference<System::Graphic> triangle;
};

/// "TriFill": a filled triangle over the layer's rectangle, pointing to one
/// of the nine alignment words ("top" when missing or unknown). Flag bit 4
/// (filled) is preset. One table of 32.
///
///   bits   implementation
///   -----  ------------------------------------------------------------
///   0-2    the rectangle (MakeRect), onto which a draw stretches the
///          direction's unit triangle
///   3      the colour comes from object data, read at every align pass;
///          opaque black is stored on an object that holds none
///   4      filled: always set; the 16 entries without it draw the null
///          graphic
///
/// Only entries with bit 3 keep per-object state: a boxed copy of the
/// common properties whose colour the align pass rewrites.
class TriangleLayer : public CatalogueLayer<TriangleProperties> {
  VANTOR_OBJECT_CLASS(TriangleLayer, Layer, "GLX::Detail::TriangleLayer")
 public:
  using Record = TriangleProperties;
  static constexpr unsigned int kFlags = 5;
  static constexpr unsigned char kFilled = 0x10;

  template <bool kIndent, bool kWidth, bool kHeight, bool kColourBound, bool kIsFilled>
  class Implementation;

  /// Implementation kFlags, made from record.
  template <bool... kFlags>
  static const Layer& CreateImplementation(const Record& record);

  using CreateImplementationBinder = ImplementationBinder<TriangleLayer, Record>;
  template <unsigned int kTable>
  using Binder = CreateImplementationBinder;

  static const Layer& Create(const Style& style, const PropertyTable& properties);

  /// A boxed copy of the layer's common properties; the object is not
  /// consulted.
  Vantor::Object& CreateState(GLX::Object& object) const override;

 protected:
  using CatalogueLayer::CatalogueLayer;
  /// The colour the object holds under the layer's key, after storing
  /// opaque black there when it holds none.
  Colour BindColour(GLX::Object& object) const;
};

}  // namespace Vantor::GLX::Detail
