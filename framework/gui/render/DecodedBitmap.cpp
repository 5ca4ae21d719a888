#include "framework/gui/render/DecodedBitmap.h"

#include <cstring>

namespace Vantor::GLX::Detail {

DecodedBitmap FailedBitmap(int format) { return DecodedBitmap(System::BitmapInfo{0, 0, format, 1}, Array<unsigned char>()); }

System::BitmapInfo DescribePixels(unsigned int pixelWidth, unsigned int pixelHeight, int format,
                                  unsigned int density) noexcept {
  density = DecoderDensity(density);
  const unsigned int width = pixelWidth / density;
  const unsigned int height = pixelHeight / density;
  if (width == 0 || height == 0) return {0, 0, format, 1};
  return {static_cast<int>(width), static_cast<int>(height), format, static_cast<int>(density)};
}

void CutToDescription(DecodedBitmap& bitmap, unsigned int pixelWidth) noexcept {
  const System::BitmapInfo& info = bitmap.Get<0>();
  Array<unsigned char>& pixels = bitmap.Get<1>();
  const unsigned int bytesPerPixel = System::kBPP[info.format];
  const unsigned int rowBytes = static_cast<unsigned int>(info.width * info.density) * bytesPerPixel;
  const unsigned int rows = static_cast<unsigned int>(info.height * info.density);
  const unsigned int sourceRowBytes = pixelWidth * bytesPerPixel;
  // Each kept row moves to an earlier or the same place, so going down the
  // rows never overwrites one still to be moved.
  if (rowBytes != sourceRowBytes)
    for (unsigned int row = 1; row < rows; ++row)
      std::memmove(pixels.GetData() + row * rowBytes, pixels.GetData() + row * sourceRowBytes, rowBytes);
  pixels.Shrink(pixels.GetSize() - rows * rowBytes);
}

}  // namespace Vantor::GLX::Detail
