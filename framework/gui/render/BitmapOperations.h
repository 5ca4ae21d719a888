#pragma once

#include "framework/core/ArrayView.h"
#include "framework/gui/render/DecodedBitmap.h"
#include "framework/system/Geometry.h"

// Pixel arrays cut and scaled on the processor, for snapshots and thumbnails.

namespace Vantor::GLX::Detail {

/// The rectangle (logical units) of a well-formed bitmap of 3-byte pixels
/// (format 0 or 1), with the description's format and density. Failed
/// (width and height 0, no pixels) when it would copy nothing: another
/// format, pixels that are not the bitmap described, a rectangle with a
/// negative origin, no width or height, or one reaching past the right or
/// bottom edge, or a density below 1.
DecodedBitmap CropBitmap(const System::BitmapInfo& info, ArrayViewOfType<const unsigned char> pixels,
                         const System::Rect<int>& rectangle);

/// A well-formed bitmap of any format at half its logical size (width / 2
/// and height / 2, truncating; same format and density), each byte the mean
/// of the four bytes of its 2 by 2 block of source pixels, rounded down.
/// Failed for pixels that are not the bitmap described.
DecodedBitmap HalveBitmap(const System::BitmapInfo& info, ArrayViewOfType<const unsigned char> pixels);

}  // namespace Vantor::GLX::Detail
