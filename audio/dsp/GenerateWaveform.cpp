/*
 * Paints a stretch of one sample channel into a pixel buffer as a minimum/maximum band. The
 * picture's size and format are checked first, then the buffer is grown and filled with the
 * background. One pass over the frames then draws the columns from left to right, each taking up
 * where the one before stopped.
 */
#include "audio/dsp/GenerateWaveform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace DSP {

namespace {

/// The bytes of one pixel: red, green, blue, then alpha for 4-byte formats.
struct Pixel {
  unsigned char bytes[4];
};

// Clamped before the cast and then cut, not rounded: 0.5 gives 127.
unsigned char Level(float value) noexcept { return static_cast<unsigned char>(std::clamp(value * 255, 0.0f, 255.0f)); }

Pixel PixelOf(const Vantor::System::Colour& colour) noexcept {
  return {{Level(colour.red), Level(colour.green), Level(colour.blue), Level(colour.alpha)}};
}

/// amplitude as a row of a picture height rows high, clamped to [0, height]:
/// a peak above full scale would otherwise paint past the buffer's end.
int RowOf(float amplitude, int height) noexcept {
  const float row = std::floor((amplitude + 1) * static_cast<float>(height) / 2);
  return static_cast<int>(std::clamp(row, 0.0f, static_cast<float>(height)));
}

/// position as a frame index of a channel of count frames, clamped to [0, count].
unsigned int FrameAt(float position, unsigned int count) noexcept {
  // Written as a negation so that NaN also gives 0; converting it to an integer would be
  // undefined.
  if (!(position > 0)) return 0;
  return position >= static_cast<float>(count) ? count : static_cast<unsigned int>(position);
}

}  // namespace

void GenerateWaveform(const Sample& sample, unsigned int channel, float start, float length,
                      const Vantor::System::Colour& background, const Vantor::System::Colour& foreground,
                      Vantor::System::ExportedBitmap& picture) {
  const Vantor::System::BitmapInfo& info = picture.Get<0>();
  Vantor::Array<unsigned char>& pixels = picture.Get<1>();
  const int width = info.width, height = info.height;
  if (width <= 0 || height <= 0 || info.format < 0 || info.format > 5) return;
  const unsigned int size = Vantor::System::kBPP[info.format];
  // In 64 bits, so the limit below sees the true size: 65536 by 65536 pixels of 4 bytes would wrap
  // to 0 in 32.
  const std::uint64_t stride = std::uint64_t{static_cast<unsigned int>(width)} * size;
  if (stride * static_cast<unsigned int>(height) > 0x7FFFFFFFu) return;
  const unsigned int bytes = static_cast<unsigned int>(stride * static_cast<unsigned int>(height));
  if (pixels.GetSize() < bytes) pixels.SetSizeForOverwrite(bytes);
  if (size != 3 && size != 4) return;

  const Pixel back = PixelOf(background), fore = PixelOf(foreground);
  unsigned char* data = pixels.GetData();
  for (unsigned int at = 0; at < bytes; at += size) std::copy_n(back.bytes, size, data + at);

  const float* plane = sample.HasPlane(channel) ? sample.GetPlane(channel) : nullptr;
  // With no plane the count is 0, so the null pointer is never read.
  const unsigned int frames = plane ? sample.GetFrames() : 0;
  const float minimumTop = 2.0f / static_cast<float>(height);
  unsigned int first = FrameAt(std::floor(start), frames);
  for (int column = 0; column < width; ++column) {
    const float edge = start + static_cast<float>(column + 1) * length / static_cast<float>(width);
    // Never before first, so a column may get no frames: 2 frames over 4 columns end at 0, 1, 1,
    // 2, and columns 0 and 2 show silence.
    const unsigned int end = std::max(first, FrameAt(std::floor(edge), frames));
    // Starting at zero ties the band to the zero line: samples from 0.5 to 0.8 paint from 0 up to
    // 0.8.
    float top = minimumTop, bottom = 0;
    for (; first < end; ++first) {
      top = std::max(top, plane[first]);
      bottom = std::min(bottom, plane[first]);
    }
    unsigned char* pixel = data + static_cast<std::uint64_t>(column) * size;
    for (int row = RowOf(bottom, height), last = RowOf(top, height); row < last; ++row)
      std::copy_n(fore.bytes, size, pixel + static_cast<std::uint64_t>(row) * stride);
  }
}

}  // namespace DSP
