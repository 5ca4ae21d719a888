#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/gui/render/DecodedBitmap.h"

#include <cstddef>
#include <optional>

// What every bitmap decoder's target checks. An input is one density byte
// (its value modulo 4, so 0 to 3; 0 reads as 1) and then the encoded file.

namespace Vantor::GLX::Fuzz {

struct Input {
  unsigned int density;
  ArrayViewOfType<const unsigned char> file;
};

inline Input Split(const unsigned char* data, std::size_t size) {
  if (size == 0) return {1, {}};
  return {data[0] % 4u, {data + 1, static_cast<unsigned int>(size - 1)}};
}

/// The result is the failed one of the decoder (failedFormat), or a
/// well-formed bitmap within the side limit, of decodedFormat (-1: any) at
/// the density asked for (none: the file's own).
inline void CheckDecoded(const Detail::DecodedBitmap& bitmap, int failedFormat, int decodedFormat,
                         std::optional<unsigned int> density) {
  using Vantor::Fuzz::Check;
  const System::BitmapInfo& info = bitmap.Get<0>();
  if (Detail::IsFailed(bitmap)) {
    Check(info.height == 0 && info.density == 1 && bitmap.Get<1>().Empty(), "a failed result has no pixels");
    Check(info.format == failedFormat, "a failed result has the decoder's format");
    return;
  }
  Check(System::Common::VerifyBitmap(info, bitmap.Get<1>()), "the pixels are the bitmap described");
  Check(decodedFormat < 0 || info.format == decodedFormat, "the decoder's format");
  Check(!density || info.density == static_cast<int>(Detail::DecoderDensity(*density)), "the density asked for");
  Check(Detail::IsDecodableSide(Detail::PixelSide(info.width, info.density)) &&
            Detail::IsDecodableSide(Detail::PixelSide(info.height, info.density)),
        "within the side limit");
}

/// Whether two bitmaps are the same description and bytes.
inline bool Same(const Detail::DecodedBitmap& a, const Detail::DecodedBitmap& b) {
  const System::BitmapInfo& x = a.Get<0>();
  const System::BitmapInfo& y = b.Get<0>();
  return x.width == y.width && x.height == y.height && x.format == y.format && x.density == y.density &&
         a.Get<1>() == b.Get<1>();
}

}  // namespace Vantor::GLX::Fuzz
