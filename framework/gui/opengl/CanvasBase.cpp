/*
 * Keeps a canvas's size, density and pixel size in step, and discards pixel uploads.
 */
#include "framework/gui/opengl/CanvasBase.h"

namespace Vantor::System::Common {

bool CanvasBase::SetSize(const Size<int>& size, int density) {
  mSize = {size.width > 0 ? size.width : 1, size.height > 0 ? size.height : 1};
  mPixelDensity = density;
  // At density 2 a pixel measures 0.5 by 0.5.
  const float pixel = 1.0f / static_cast<float>(density);
  mPixelSize = {pixel, pixel};
  return true;
}

void CanvasBase::Write(const BitmapInfo&, const ArrayViewOfType<const unsigned char>&) {}

}  // namespace Vantor::System::Common
