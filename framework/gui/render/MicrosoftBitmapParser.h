#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/gui/render/DecodedBitmap.h"

// BMP files, values little-endian. What the reader takes of the headers:
//
//   offset  size  field
//   0       2     "BM"
//   2       4     file size (not read)
//   6       4     reserved (not read)
//   10      4     where the pixel rows start, from the start of the file
//   14      4     size of the information header, at least 40
//   18      4     width in pixels, signed
//   22      4     height in pixels, signed: negative for rows top-down, else bottom-up
//   26      2     planes (not read)
//   28      2     bits per pixel: 24 (B, G, R) and 32 (B, G, R, A) are read
//   30      4     compression: 0 (none) is read
//   34      20    image size, resolutions and colour counts (not read)
//
// Each row of a 24-bit file is padded to a multiple of 4 bytes. The writer
// puts the rows right after the 40-byte header, at offset 54, top-down.

namespace Vantor::GLX::Detail {

/// The row readers of the BMP decoder, one per pixel size and row order.
class MicrosoftBitmapParser {
 public:
  /// The stored rows of a file, and how much of them the bitmap keeps (its
  /// top left corner).
  struct Rows {
    ArrayViewOfType<const unsigned char> file;
    unsigned long long offset;
    unsigned int width;
    unsigned int height;
    unsigned int keptWidth;
    unsigned int keptHeight;
  };
  /// Copies the kept part of the rows into pixels, top row first, in the
  /// file's channel order; false when the rows reach past the file or the
  /// layout is not read.
  using Loader = bool (*)(const Rows& rows, Array<unsigned char>& pixels);
  struct Reader {
    Loader load;
    /// The format of what it reads.
    int format;
  };
  /// By bytes per pixel (0 to 4) and row order (0 top-down, 1 bottom-up).
  static const Reader kLoadBMP[5][2];
};

/// An uncompressed 24-bit (format 1) or 32-bit (format 3) BMP at the density
/// (0 reads as 1): the logical size is the pixel size divided by the
/// density, and pixels beyond a whole logical unit on the right and bottom
/// are cut off. The rows start where the file header says. Failed (format 2)
/// for any other file: another bit count, a compressed one, an information
/// header under 40 bytes, rows that begin inside the headers or reach past
/// the end, a side outside 1 to kMaxBitmapSide pixels, an image smaller than
/// one logical unit.
DecodedBitmap DecodeBMP(ArrayViewOfType<const unsigned char> bytes, unsigned int density);

/// A well-formed bitmap of format 0 as a top-down 24-bit BMP of its pixel
/// size; empty for any other bitmap, an empty one, or one too large for
/// the file's 32-bit fields.
Array<unsigned char> EncodeBMP(const System::BitmapInfo& info, ArrayViewOfType<const unsigned char> pixels);

}  // namespace Vantor::GLX::Detail
