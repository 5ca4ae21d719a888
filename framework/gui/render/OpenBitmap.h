#pragma once

#include "framework/core/ArrayView.h"
#include "framework/gui/render/DecodedBitmap.h"
#include "framework/system/Canvas.h"

// Encoded images by their content: the first bytes choose the decoder.
//
//   first bytes                         decoder
//   fewer than 9 bytes in all           none, failed (format 2)
//   89 50 4E 47                         DecodePNG
//   FF D8                               DecodeJPG
//   10 EB 87 0B (the key of "GLX")      DecodeGLX, at the file's own density
//   anything else                       DecodeBMP, which itself wants "BM"

namespace Vantor::GLX::Detail {

/// The bitmap of encoded bytes at the density (0 reads as 1; toolkit files
/// keep their own), or the failed result of the decoder chosen.
DecodedBitmap DecodeBitmap(ArrayViewOfType<const unsigned char> bytes, unsigned int density);

/// The decoded bytes as a new bitmap canvas of the desktop's renderer, with
/// an alpha channel and mipmapped as asked, sized to the decoded logical
/// size and density and holding the pixels; its count is still 0. The null
/// canvas when the bytes do not decode or there is no desktop. Main thread.
System::Canvas* OpenBitmap(ArrayViewOfType<const unsigned char> bytes, unsigned int density, bool mipmap);

}  // namespace Vantor::GLX::Detail
