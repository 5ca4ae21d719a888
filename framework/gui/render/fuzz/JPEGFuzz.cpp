// DecodeJPG of any file at densities 0 to 3: every result is well formed or
// failed, and the same input decodes the same way twice.

#include "framework/gui/render/JPEG.h"
#include "framework/gui/render/fuzz/BitmapFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor::GLX;
  const Fuzz::Input input = Fuzz::Split(data, size);
  const Detail::DecodedBitmap bitmap = Detail::DecodeJPG(input.file, input.density);
  Fuzz::CheckDecoded(bitmap, 0, 0, input.density);
  Vantor::Fuzz::Check(Fuzz::Same(Detail::DecodeJPG(input.file, input.density), bitmap), "decoding keeps no state");
  return 0;
}
