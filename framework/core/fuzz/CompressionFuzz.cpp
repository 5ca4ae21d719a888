// Framed LZO and LZ4. The input is tried as a frame of each algorithm:
// what decodes compresses to a frame that decodes to the same bytes. The
// input is also compressed as data and must come back unchanged.

#include "framework/core/Compression.h"
#include "framework/core/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor;
  using namespace Vantor::Data;
  const ArrayViewOfType<const unsigned char> input(data, static_cast<unsigned int>(size));
  for (const CompressionAlgorithm* algorithm : {&kLZO, &kLZ4}) {
    const Array<unsigned char> decoded = Decompress(*algorithm, input);
    if (decoded) {
      Fuzz::Check(Decompress(*algorithm, Compress(*algorithm, decoded)) == decoded, "a decoded frame round-trips");
    }
    const Array<unsigned char> frame = Compress(*algorithm, input);
    if (size == 0) {
      Fuzz::Check(Decompress(*algorithm, frame).Empty(), "an empty input has no data");
      continue;
    }
    Fuzz::Check(Decompress(*algorithm, frame) == input, "compressed data comes back unchanged");
  }
  return 0;
}
