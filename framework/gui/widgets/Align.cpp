#include "framework/gui/widgets/Align.h"

namespace Vantor::GLX::Detail {

Point Align(const Size& container, const Rect& item, Alignment alignment) noexcept {
  const Point& origin = kAlignOrigin[alignment];
  const Point& invert = kAlignInvert[alignment];
  return {(container.width - item.width) * origin.x + invert.x * item.x,
          (container.height - item.height) * origin.y + invert.y * item.y};
}

Point Align(const Size& container, const Point& offset, Alignment alignment) noexcept {
  const Point& origin = kAlignOrigin[alignment];
  const Point& invert = kAlignInvert[alignment];
  return {container.width * origin.x + invert.x * offset.x, container.height * origin.y + invert.y * offset.y};
}

Point Align(const Size& outer, const Size& inner, Alignment alignment) noexcept {
  const Point& origin = kAlignOrigin[alignment];
  return {(outer.width - inner.width) * origin.x, (outer.height - inner.height) * origin.y};
}

}  // namespace Vantor::GLX::Detail
