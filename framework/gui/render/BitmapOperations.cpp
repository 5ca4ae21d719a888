#include "framework/gui/render/BitmapOperations.h"

#include <array>
#include <cstring>
#include <utility>

namespace Vantor::GLX::Detail {

namespace {

/// Where a halving reads and writes: sourceStride bytes from one source row
/// to the next, the output's size in pixels.
struct HalveRows {
  const unsigned char* source;
  unsigned int sourceStride;
  unsigned char* output;
  unsigned int width;
  unsigned int height;
};

/// The box filter for pixels of kBytes bytes; the channel loop unrolls.
template <unsigned int kBytes>
void Halve(const HalveRows& rows) noexcept {
  unsigned char* output = rows.output;
  for (unsigned int row = 0; row < rows.height; ++row) {
    const unsigned char* top = rows.source + 2 * row * rows.sourceStride;
    const unsigned char* bottom = top + rows.sourceStride;
    for (unsigned int x = 0; x < rows.width; ++x, top += 2 * kBytes, bottom += 2 * kBytes)
      for (unsigned int channel = 0; channel < kBytes; ++channel)
        *output++ = static_cast<unsigned char>(
            (top[channel] + top[kBytes + channel] + bottom[channel] + bottom[kBytes + channel]) >> 2);
  }
}

using Halver = void (*)(const HalveRows&) noexcept;

template <std::size_t... Format>
constexpr std::array<Halver, sizeof...(Format)> MakeHalvers(std::index_sequence<Format...>) noexcept {
  return {Halve<System::kBPP[Format]>...};
}

/// By format code.
constexpr std::array<Halver, sizeof System::kBPP> kHalvers = MakeHalvers(std::make_index_sequence<sizeof System::kBPP>());

/// Whether a crop copies at least one pixel, all of them from inside the
/// bitmap.
bool CopiesPixels(const System::BitmapInfo& info, ArrayViewOfType<const unsigned char> pixels,
                  const System::Rect<int>& rectangle) noexcept {
  if ((info.format != 0 && info.format != 1) || info.density < 1 || !System::Common::VerifyBitmap(info, pixels))
    return false;
  return rectangle.x >= 0 && rectangle.y >= 0 && rectangle.width > 0 && rectangle.height > 0 &&
         static_cast<long long>(rectangle.x) + rectangle.width <= info.width &&
         static_cast<long long>(rectangle.y) + rectangle.height <= info.height;
}

}  // namespace

DecodedBitmap CropBitmap(const System::BitmapInfo& info, ArrayViewOfType<const unsigned char> pixels,
                         const System::Rect<int>& rectangle) {
  if (!CopiesPixels(info, pixels, rectangle)) return FailedBitmap(info.format == 1 ? 1 : 0);
  // Inside a well-formed bitmap, so every size below fits.
  const unsigned int density = static_cast<unsigned int>(info.density);
  const unsigned int sourceStride = density * static_cast<unsigned int>(info.width) * 3;
  const unsigned int rowBytes = density * static_cast<unsigned int>(rectangle.width) * 3;
  const unsigned int rows = density * static_cast<unsigned int>(rectangle.height);
  DecodedBitmap crop(System::BitmapInfo{rectangle.width, rectangle.height, info.format, info.density},
                     Array<unsigned char>());
  Array<unsigned char>& output = crop.Get<1>();
  output.SetSizeForOverwrite(rowBytes * rows);
  const unsigned char* source = pixels.GetData() + density * static_cast<unsigned int>(rectangle.y) * sourceStride +
                                density * static_cast<unsigned int>(rectangle.x) * 3;
  for (unsigned int row = 0; row < rows; ++row) std::memcpy(output.GetData() + row * rowBytes, source + row * sourceStride, rowBytes);
  return crop;
}

DecodedBitmap HalveBitmap(const System::BitmapInfo& info, ArrayViewOfType<const unsigned char> pixels) {
  if (!System::Common::VerifyBitmap(info, pixels)) return FailedBitmap(IsPixelFormat(info.format) ? info.format : 2);
  DecodedBitmap half(System::BitmapInfo{info.width / 2, info.height / 2, info.format, info.density},
                     Array<unsigned char>());
  const System::BitmapInfo& halfInfo = half.Get<0>();
  // Well formed, so the pixel sizes fit; a bitmap of height 0 may be of any width.
  const long long width = PixelSide(halfInfo.width, halfInfo.density);
  const long long height = PixelSide(halfInfo.height, halfInfo.density);
  if (width == 0 || height == 0) return half;
  const unsigned int bytesPerPixel = System::kBPP[info.format];
  Array<unsigned char>& output = half.Get<1>();
  output.SetSizeForOverwrite(static_cast<unsigned int>(width * height) * bytesPerPixel);
  kHalvers[info.format](HalveRows{pixels.GetData(),
                                  static_cast<unsigned int>(PixelSide(info.width, info.density)) * bytesPerPixel,
                                  output.GetData(), static_cast<unsigned int>(width),
                                  static_cast<unsigned int>(height)});
  return half;
}

}  // namespace Vantor::GLX::Detail
