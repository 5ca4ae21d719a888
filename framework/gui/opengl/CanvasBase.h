#pragma once

#include "framework/system/Canvas.h"

namespace Vantor::System::Common {

/// The size, pixel density and pixel size every canvas of the system keeps,
/// and the uploads it ignores: what a platform-neutral canvas needs before it
/// knows how it draws. A new canvas is 1 × 1 at density 1.
class CanvasBase : public Canvas {
 public:
  /// Stores the size (a side of 0 or less becomes 1), the density unchecked
  /// and 1 / density as the pixel size; true.
  bool SetSize(const Size<int>& size, int density) override;
  const Size<int>& GetSize() const override { return mSize; }
  int GetPixelDensity() const override { return mPixelDensity; }
  /// Takes no pixels.
  void Write(const BitmapInfo& info, const ArrayViewOfType<const unsigned char>& pixels) override;
  const Size<float>& GetPixelSize() const override { return mPixelSize; }

 private:
  Size<int> mSize{1, 1};
  Size<float> mPixelSize{1.0f, 1.0f};
  int mPixelDensity = 1;
};

}  // namespace Vantor::System::Common
