// DecodePNG of any file at densities 0 to 3: every result is well formed or
// failed, and what decodes comes back the same through EncodePNG, stored,
// deflated fast and deflated small.

#include "framework/gui/render/PNG.h"
#include "framework/gui/render/fuzz/BitmapFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor::GLX;
  const Fuzz::Input input = Fuzz::Split(data, size);
  const Detail::DecodedBitmap bitmap = Detail::DecodePNG(input.file, input.density);
  Fuzz::CheckDecoded(bitmap, 2, 2, input.density);
  if (Detail::IsFailed(bitmap)) return 0;
  for (const Detail::PngCompression compression :
       {Detail::PngCompression::kStored, Detail::PngCompression::kFast, Detail::PngCompression::kSmall}) {
    const Vantor::Array<unsigned char> file = Detail::EncodePNG(bitmap.Get<0>(), bitmap.Get<1>(), compression);
    Vantor::Fuzz::Check(Fuzz::Same(Detail::DecodePNG(file, input.density), bitmap), "a decoded PNG round-trips");
  }
  return 0;
}
