#pragma once

#include "framework/core/ArrayView.h"
#include "framework/gui/render/DecodedBitmap.h"

// Sequential JPEG through libjpeg-turbo, to 8-bit RGB. Keeps no state
// between calls; any thread.

namespace Vantor::GLX::Detail {

/// Format 0 at the density (0 reads as 1): the logical size is the pixel
/// size divided by the density, and pixels beyond a whole logical unit on
/// the right and bottom are cut off. A greyscale image comes out with its
/// grey in all three channels. Failed (format 0) on anything libjpeg reports,
/// warnings about damaged or missing data included, on a progressive image,
/// on a side above kMaxBitmapSide pixels, or when the image is smaller than
/// one logical unit; never ends the program.
DecodedBitmap DecodeJPG(ArrayViewOfType<const unsigned char> bytes, unsigned int density);

}  // namespace Vantor::GLX::Detail
