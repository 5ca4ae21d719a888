#include "framework/gui/render/AlignText.h"

#include <cmath>

namespace Vantor::GLX::Detail {

float Align(float outer, float inner, Orientation orientation) noexcept {
  return (outer - inner) * kOrientationToAlign[orientation & 3];
}

Point AlignText(const Font& font, WStringView text, Size box, Alignment alignment) {
  return AlignLine(font, text, 0, 1, 0, box, alignment);
}

Point AlignLine(const Font& font, WStringView line, unsigned int index, unsigned int count, float advance, Size box,
                Alignment alignment) {
  const float width = font.GetTextWidth(line);
  const float height = font.GetHeightAndTail().height;
  // From the top of the first line to the baseline of the last.
  const float block = height + static_cast<float>(count - 1) * advance;
  const Point& factors = kAlignOrigin[alignment];
  return {std::rint((box.width - width) * factors.x),
          std::rint((box.height - block) * factors.y + height) + static_cast<float>(index) * advance};
}

}  // namespace Vantor::GLX::Detail
