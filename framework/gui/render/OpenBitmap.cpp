/*
 * Turns encoded image bytes into pixels by their first bytes, and on request into a renderer
 * canvas. DecodeBitmap picks the decoder, and OpenBitmap runs it and copies the result into a new
 * canvas.
 */
#include "framework/gui/render/OpenBitmap.h"

#include "framework/core/ByteOrder.h"
#include "framework/gui/render/GLXBitmap.h"
#include "framework/gui/render/JPEG.h"
#include "framework/gui/render/MicrosoftBitmapParser.h"
#include "framework/gui/render/PNG.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"

namespace Vantor::GLX::Detail {

namespace {

/// No encoded image is shorter.
constexpr unsigned int kMinEncodedSize = 9;
/// The first four bytes of a PNG signature, read little-endian.
constexpr unsigned int kPNGStart = 0x474E5089u;

}  // namespace

DecodedBitmap DecodeBitmap(ArrayViewOfType<const unsigned char> bytes, unsigned int density) {
  // This check also covers the four-byte load and the indexing below.
  if (bytes.GetSize() < kMinEncodedSize) return FailedBitmap(2);
  const unsigned int start = Vantor::Detail::LoadLittleEndian<unsigned int>(bytes.GetData());
  if (start == kPNGStart) return DecodePNG(bytes, density);
  if (bytes[0] == 0xFF && bytes[1] == 0xD8) return DecodeJPG(bytes, density);
  if (start == kGLXMagic.GetValue()) return DecodeGLX(bytes);
  return DecodeBMP(bytes, density);
}

System::Canvas* OpenBitmap(ArrayViewOfType<const unsigned char> bytes, unsigned int density, bool mipmap) {
  System::Canvas* const nothing = Vantor::Detail::NullInstance<System::Canvas>::instance;
  // Tested before decoding, as Core::desktop is used further down.
  if (!Core::Desktop::Exists()) return nothing;
  const DecodedBitmap bitmap = DecodeBitmap(bytes, density);
  // Checked before the canvas is created, so a failed decode leaves no canvas of count 0 without
  // an owner.
  if (IsFailed(bitmap)) return nothing;
  // A reference into bitmap, which therefore has to live until Write is done.
  const System::BitmapInfo& info = bitmap.Get<0>();
  const Core::Context access;
  System::Canvas& canvas = Core::desktop->GetRenderer().CreateBitmap(true, mipmap);
  canvas.SetSize(System::Size<int>{info.width, info.height}, info.density);
  canvas.Write(info, bitmap.Get<1>());
  return &canvas;
}

}  // namespace Vantor::GLX::Detail
