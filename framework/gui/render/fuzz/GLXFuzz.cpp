// DecodeGLX of any file (the density byte is not used: files carry their
// own): every result is well formed or failed, and what decodes comes back
// the same through EncodeGLX.

#include "framework/gui/render/GLXBitmap.h"
#include "framework/gui/render/fuzz/BitmapFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor::GLX;
  const Fuzz::Input input = Fuzz::Split(data, size);
  const Detail::DecodedBitmap bitmap = Detail::DecodeGLX(input.file);
  Fuzz::CheckDecoded(bitmap, 2, -1, std::nullopt);
  if (Detail::IsFailed(bitmap)) return 0;
  const Vantor::Array<unsigned char> file = Detail::EncodeGLX(bitmap.Get<0>(), bitmap.Get<1>());
  Vantor::Fuzz::Check(Fuzz::Same(Detail::DecodeGLX(file), bitmap), "a decoded toolkit file round-trips");
  return 0;
}
