#pragma once

#include "framework/core/Array.h"
#include "framework/system/BitmapInfo.h"

// What every bitmap decoder gives: a description (width and height in logical
// units, format, density) and the pixel array it describes, rows from the top
// down without padding. A decoder's result is either well formed
// (System::Common::VerifyBitmap accepts it) or the failed result: width and
// height 0, no pixels.

namespace Vantor::GLX::Detail {

/// The description first, the pixels second.
using DecodedBitmap = System::ExportedBitmap;

/// No decoder makes a bitmap wider or higher than this many pixels, so a
/// forged header cannot make it take more than 1 GiB (16384² RGBA).
inline constexpr unsigned int kMaxBitmapSide = 16384;

/// Whether format is a code of System::kBPP.
constexpr bool IsPixelFormat(int format) noexcept { return format >= 0 && format < static_cast<int>(sizeof System::kBPP); }

/// Width and height 0, no pixels, the format given and density 1.
DecodedBitmap FailedBitmap(int format);

/// Whether a decoded bitmap is the failed result.
inline bool IsFailed(const DecodedBitmap& bitmap) noexcept { return bitmap.Get<0>().width == 0; }

/// The density a decoder works at: 0 reads as 1.
constexpr unsigned int DecoderDensity(unsigned int density) noexcept { return density == 0 ? 1 : density; }

/// Whether a pixel side can be decoded: 1 to kMaxBitmapSide.
constexpr bool IsDecodableSide(long long pixels) noexcept { return pixels >= 1 && pixels <= kMaxBitmapSide; }

/// A side of a description in pixels, formed without wrapping: a well-formed
/// bitmap of height 0 may have any width.
constexpr long long PixelSide(int logical, int density) noexcept {
  return static_cast<long long>(logical) * density;
}

/// The description of a decoded pixel size at a density: the logical size is
/// the pixel size divided by the density, truncating. Width 0 when the pixel
/// size is less than one logical unit.
System::BitmapInfo DescribePixels(unsigned int pixelWidth, unsigned int pixelHeight, int format,
                                  unsigned int density) noexcept;

/// Cuts the decoded pixels of a full pixel size, rows of pixelWidth pixels,
/// to the whole logical size bitmap's description names (its top left
/// corner), so the rows match the description again; in place.
void CutToDescription(DecodedBitmap& bitmap, unsigned int pixelWidth) noexcept;

}  // namespace Vantor::GLX::Detail
