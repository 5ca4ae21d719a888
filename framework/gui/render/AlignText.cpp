#include "framework/gui/render/AlignText.h"

#include <cmath>

namespace Vantor::GLX::Detail {

float Align(float outer, float inner, Orientation orientation) noexcept {
  return (outer - inner) * kOrientationToAlign[orientation & 3];
}

Point AlignText(const Font& font, WStringView text, Size box, Alignment alignment) {
  const float width = font.GetTextWidth(text);
  const float height = font.GetHeightAndTail().height;
  const Point& factors = kAlignOrigin[alignment];
  return {std::rint((box.width - width) * factors.x), std::rint((box.height - height) * factors.y + height)};
}

}  // namespace Vantor::GLX::Detail
