/*
 * Reads and writes the toolkit's bitmap format. Decoding goes from the magic to the description,
 * then to the byte count this implies, and only then to the payload, so a wrong header is refused
 * before any pixels are unpacked. Each refusal gives the same failed bitmap. Encoding always
 * packs, so the raw branch serves only files written elsewhere.
 */
#include "framework/gui/render/GLXBitmap.h"

#include "framework/core/ByteOrder.h"
#include "framework/core/Compression.h"

#include <cstring>

namespace Vantor::GLX::Detail {

namespace {

using Vantor::Detail::LoadLittleEndian;
using Vantor::Detail::StoreLittleEndian;

/// The header's description, or a failed one (width 0) when the header
/// names no bitmap a decoder may make.
System::BitmapInfo ReadDescription(const unsigned char* header) {
  // The sides are stored as 32 bits and read as signed, so 0xFFFFFFFF becomes -1 and fails the
  // range check below.
  const System::BitmapInfo info{static_cast<int>(LoadLittleEndian<unsigned int>(header + 8)),
                                static_cast<int>(LoadLittleEndian<unsigned int>(header + 12)), header[16],
                                static_cast<int>(DecoderDensity(header[17]))};
  // The format must pass here because DecodeGLX later uses it as an index into kBPP. The sides are
  // checked in device pixels, which bounds the size computed from them.
  if (!IsPixelFormat(info.format) || !IsDecodableSide(PixelSide(info.width, info.density)) ||
      !IsDecodableSide(PixelSide(info.height, info.density)))
    return {0, 0, 2, 1};
  return info;
}

/// Unpacks or copies the payload into pixels, which must come out exactly
/// size bytes long.
bool ReadPayload(ArrayViewOfType<const unsigned char> payload, bool packed, unsigned int size,
                 Array<unsigned char>& pixels) {
  if (!packed) {
    // Trailing bytes are refused as well as missing ones.
    if (payload.GetSize() != size) return false;
    pixels = payload;
    return true;
  }
  // The frame's own size must be the header's before anything is unpacked.
  if (payload.GetSize() < 4 || LoadLittleEndian<unsigned int>(payload.GetData()) != size) return false;
  // The payload goes in whole, its leading size included, since that size is part of the frame.
  return Data::Decompress(Data::kLZO, payload, pixels);
}

}  // namespace

DecodedBitmap DecodeGLX(ArrayViewOfType<const unsigned char> bytes) {
  if (bytes.GetSize() <= kGLXHeaderSize || LoadLittleEndian<unsigned int>(bytes.GetData()) != kGLXMagic.GetValue())
    return FailedBitmap(2);
  DecodedBitmap bitmap(ReadDescription(bytes.GetData()), Array<unsigned char>());
  const System::BitmapInfo& info = bitmap.Get<0>();
  // Past this point the byte count can be trusted to fit: 100 by 50 units at density 2 and 4 bytes
  // a pixel make 4 × 5000 × 4 = 80000.
  if (IsFailed(bitmap)) return FailedBitmap(2);
  // At most 16384² pixels of 4 bytes, so the size fits.
  const unsigned int size = System::kBPP[info.format] * static_cast<unsigned int>(info.width * info.height) *
                            static_cast<unsigned int>(info.density * info.density);
  const bool packed = LoadLittleEndian<unsigned short>(bytes.GetData() + 6) != 0;
  const ArrayViewOfType<const unsigned char> payload(bytes.GetData() + kGLXHeaderSize,
                                                     bytes.GetSize() - kGLXHeaderSize);
  if (!ReadPayload(payload, packed, size, bitmap.Get<1>())) return FailedBitmap(2);
  return bitmap;
}

Array<unsigned char> EncodeGLX(const System::BitmapInfo& info, ArrayViewOfType<const unsigned char> pixels) {
  const Array<unsigned char> frame = Data::Compress(Data::kLZO, pixels);
  // An empty frame means packing failed, and no header is written for it.
  if (frame.Empty()) return {};
  // The reserved bytes at 4 and 18 are not stored below, so they rely on the array starting out
  // zeroed.
  Array<unsigned char> file(kGLXHeaderSize);
  unsigned char* header = file.GetData();
  StoreLittleEndian<unsigned int>(header, kGLXMagic.GetValue());
  StoreLittleEndian<unsigned short>(header + 6, 1);
  StoreLittleEndian<unsigned int>(header + 8, static_cast<unsigned int>(info.width));
  StoreLittleEndian<unsigned int>(header + 12, static_cast<unsigned int>(info.height));
  header[16] = static_cast<unsigned char>(info.format);
  header[17] = static_cast<unsigned char>(info.density);
  // The header is filled before this, since appending may move the array and leave the pointer
  // dangling.
  file.Append(frame.GetView());
  return file;
}

}  // namespace Vantor::GLX::Detail
