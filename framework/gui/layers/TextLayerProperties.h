#pragma once

#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/render/Font.h"
#include "framework/gui/render/LayerProperties.h"

namespace Vantor::GLX {

class Style;

namespace Detail {

/// What both text kinds read from their layer strings.
///
///   attribute     fills
///   ------------  --------------------------------------------------------
///   font          font, from the style's resources ("Text(): Missing font"
///                 logged and the null font when none has the name)
///   autofit       measureFont: the font when absent or "true", else null
///   text-align    textAlignment by alignment word (0 for another word);
///                 absent: the layer alignment
///   line-height   lineSpace from a factor of the line height, snapped to
///                 screen pixels
///   line-space    lineSpace in units, without "line-height"
///   value         "&name" the object's text under name; any other text a
///                 literal ("$spc" a space) with valueKey kLiteralKey
struct TextLayerProperties : LayerProperties {
  /// The value key of a literal text.
  static constexpr Key32 kLiteralKey{0xFFFFFFFFu};

  TextLayerProperties();

  /// Fills the record from table; returns one screen pixel in units.
  float Parse(const Style& style, const PropertyTable& table);

  /// The empty key: the object's own text.
  Key32 valueKey{};
  Reference<Text> value;
  Reference<Font> font;
  /// The font the natural width is measured with.
  Reference<Font> measureFont;
  Alignment textAlignment = kAlignTopLeft;
  float lineHeight = 0;
  float lineSpace = 0;
};

}  // namespace Detail

}  // namespace Vantor::GLX
