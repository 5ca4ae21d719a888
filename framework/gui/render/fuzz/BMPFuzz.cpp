// DecodeBMP of any file at densities 0 to 3: every result is well formed or
// failed, and a decoded 24-bit image comes back the same through EncodeBMP.

#include "framework/gui/render/MicrosoftBitmapParser.h"
#include "framework/gui/render/fuzz/BitmapFuzzCheck.h"

#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor::GLX;
  const Fuzz::Input input = Fuzz::Split(data, size);
  const Detail::DecodedBitmap bitmap = Detail::DecodeBMP(input.file, input.density);
  Fuzz::CheckDecoded(bitmap, 2, -1, input.density);
  const Vantor::System::BitmapInfo& info = bitmap.Get<0>();
  Vantor::Fuzz::Check(Detail::IsFailed(bitmap) || info.format == 1 || info.format == 3, "BGR or BGRA");
  if (info.format != 1) return 0;
  // What the writer takes is RGB.
  Vantor::Array<unsigned char> rgb = bitmap.Get<1>();
  for (unsigned int i = 0; i + 2 < rgb.GetSize(); i += 3) std::swap(rgb[i], rgb[i + 2]);
  const Vantor::Array<unsigned char> file = Detail::EncodeBMP({info.width, info.height, 0, info.density}, rgb);
  Vantor::Fuzz::Check(Fuzz::Same(Detail::DecodeBMP(file, input.density), bitmap), "a decoded BMP round-trips");
  return 0;
}
