#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/gui/render/DecodedBitmap.h"

// PNG through libpng. Any PNG (palette, grey, with or without alpha, 1 to 16
// bits per channel, interlaced) decodes to 8-bit RGBA as stored, without
// gamma correction; 16-bit channels keep their high byte. Keeps no state
// between calls; any thread.

namespace Vantor::GLX::Detail {

/// Format 2 at the density (0 reads as 1): the logical size is the pixel size
/// divided by the density, and pixels beyond a whole logical unit on the
/// right and bottom are cut off. Failed (format 2) when libpng finds an
/// error, the file ends before its IEND chunk, a side is above
/// kMaxBitmapSide pixels or the image is smaller than one logical unit.
DecodedBitmap DecodePNG(ArrayViewOfType<const unsigned char> bytes, unsigned int density);

/// How EncodePNG deflates the image data.
enum class PngCompression : unsigned char {
  /// Stored deflate blocks, filter type 0 (none) on every row: the fastest.
  kStored,
  /// zlib's fastest level, filter type 2 (up) on every row: about ten times
  /// faster than kSmall and a third larger, for files read back soon.
  kFast,
  /// zlib's default level, libpng choosing each row's filter.
  kSmall,
};

/// The pixel array of a well-formed bitmap of format 0 (RGB) or 2 (RGBA) as
/// an 8-bit PNG of its pixel size, not interlaced, deflated as compression
/// says. Empty for any other bitmap or when libpng fails.
Array<unsigned char> EncodePNG(const System::BitmapInfo& info, ArrayViewOfType<const unsigned char> pixels,
                               PngCompression compression);
/// compress true is PngCompression::kSmall, false kStored.
inline Array<unsigned char> EncodePNG(const System::BitmapInfo& info, ArrayViewOfType<const unsigned char> pixels,
                                      bool compress) {
  return EncodePNG(info, pixels, compress ? PngCompression::kSmall : PngCompression::kStored);
}

}  // namespace Vantor::GLX::Detail
