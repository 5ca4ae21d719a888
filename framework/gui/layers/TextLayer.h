#pragma once

#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/gui/layers/TextLayerProperties.h"

namespace Vantor::GLX::Detail {

/// What a "Text" string gives its implementation.
struct TextProperties : TextLayerProperties {
  /// "clip": right, left, path or wrap; anything else none.
  Text::Clip clip = Text::kClipNone;
  float blur = 0;
};

/// "Text": a text of the object or of the layer string, measured and cut by
/// its clip mode. "uppercase: true" sets index bit 4, "blur" bit 5. One
/// table of 64.
class TextLayer : public CatalogueLayer<TextProperties> {
  VANTOR_OBJECT_CLASS(TextLayer, Layer, "GLX::Detail::TextLayer")
 public:
  using Record = TextProperties;
  static constexpr unsigned int kFlags = 6;
  static constexpr unsigned char kUppercase = 0x10;
  static constexpr unsigned char kBlurred = 0x20;

  static const Layer& Create(const Style& style, const PropertyTable& properties);

 protected:
  using CatalogueLayer::CatalogueLayer;
};

}  // namespace Vantor::GLX::Detail
