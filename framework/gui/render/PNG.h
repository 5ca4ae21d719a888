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

/// The pixel array of a well-formed bitmap of format 0 (RGB) or 2 (RGBA) as
/// an 8-bit PNG of its pixel size, not interlaced. compress true deflates
/// with zlib's default level and lets libpng choose each row's filter;
/// false writes stored deflate blocks and filter type 0 on every row, for
/// speed. Empty for any other bitmap or when libpng fails.
Array<unsigned char> EncodePNG(const System::BitmapInfo& info, ArrayViewOfType<const unsigned char> pixels,
                               bool compress);

}  // namespace Vantor::GLX::Detail
