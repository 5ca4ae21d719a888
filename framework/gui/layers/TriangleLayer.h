#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX::Detail {

/// What a "TriFill" string gives its implementation: the library's
/// ready-made unit triangle pointing to "direction".
struct TriangleProperties : LayerProperties {
  Alignment direction = kAlignTop;
  Reference<System::Graphic> triangle;
};

/// "TriFill": a filled triangle over the layer's rectangle, pointing to one
/// of the nine alignment words ("top" when missing or unknown). Flag bit 4
/// (filled) is preset. One table of 32.
class TriangleLayer : public CatalogueLayer<TriangleProperties> {
  VANTOR_OBJECT_CLASS(TriangleLayer, Layer, "GLX::Detail::TriangleLayer")
 public:
  using Record = TriangleProperties;
  static constexpr unsigned int kFlags = 5;
  static constexpr unsigned char kFilled = 0x10;

  static const Layer& Create(const Style& style, const PropertyTable& properties);

 protected:
  using CatalogueLayer::CatalogueLayer;
};

}  // namespace Vantor::GLX::Detail
