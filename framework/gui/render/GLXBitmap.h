#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/gui/render/DecodedBitmap.h"

// The toolkit's own bitmap file, values little-endian:
//
//   offset  size  field
//   0       4     magic 0x0B87EB10, the key of "GLX" (bytes 10 EB 87 0B)
//   4       2     reserved, written 0, not read
//   6       2     compression: 0 raw pixels follow, any other value packed pixels; written 1
//   8       4     width, signed, logical units
//   12      4     height, signed, logical units
//   16      1     format code (System::BitmapInfo)
//   17      1     density; 0 reads as 1
//   18      2     reserved, written 0, not read
//   20      rest  the pixel array: raw, or packed as one Data::Compress frame over Data::kLZO
//                 (a 32-bit unpacked size, then one LZO1X block)

namespace Vantor::GLX::Detail {

inline constexpr Key32 kGLXMagic("GLX");
static_assert(kGLXMagic.GetValue() == 0x0B87EB10u);
inline constexpr unsigned int kGLXHeaderSize = 20;

/// The bitmap of a toolkit file, at the file's own density. Failed (format 2)
/// for a file of 20 bytes or fewer or with another magic, a format code above
/// 5, a pixel side outside 1 to kMaxBitmapSide, or a payload that does not
/// hold exactly the pixel array the header describes (a packed payload must
/// also name that size).
DecodedBitmap DecodeGLX(ArrayViewOfType<const unsigned char> bytes);

/// A toolkit file of the description (format and density as single bytes)
/// with the pixels packed; the pixels are not checked against it. Empty only
/// when the pixels are too many to pack.
Array<unsigned char> EncodeGLX(const System::BitmapInfo& info, ArrayViewOfType<const unsigned char> pixels);

}  // namespace Vantor::GLX::Detail
