#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Tuple.h"

namespace Vantor::System {

/// A block of pixels: width × density by height × density pixels, rows one
/// after the other without padding. Width and height are in drawing units
/// (points); the density is pixels per point along each axis.
///
/// Format codes, with the bytes per pixel of kBPP:
///
///   code  bytes  layout
///   0     3      red, green, blue (what a window capture writes)
///   1     3      blue, green, red
///   2     4      red, green, blue, alpha
///   3     4      blue, green, red, alpha
///   4     1      alpha
///   5     2      luminance, alpha
struct BitmapInfo {
  int width = 0;
  int height = 0;
  int format = 0;
  int density = 0;
};

inline constexpr unsigned char kBPP[6] = {3, 3, 4, 4, 1, 2};

/// A bitmap with its pixels, as canvases and windows export it.
using ExportedBitmap = Tuple<BitmapInfo, Array<unsigned char>>;

namespace Common {

/// Whether bytes is exactly as long as the pixel buffer info describes
/// (width × height × density² × kBPP of the format). Callers check with it
/// before they hand pixels on. A format code outside 0 to 5, a negative field,
/// or a buffer too large to describe never matches. Any thread.
bool VerifyBitmap(const BitmapInfo& info, const ArrayViewOfType<const unsigned char>& bytes) noexcept;

}  // namespace Common

}  // namespace Vantor::System
