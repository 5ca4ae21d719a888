#include "framework/core/Compression.h"

#include <lz4.h>

namespace Vantor::Data {
namespace {

/// LZ4 block compression at acceleration 1 and the bounds-checked decoder.
class LZ4 final : public CompressionAlgorithm {
 public:
  constexpr LZ4() = default;

  unsigned int GetMaxCompressedSize(unsigned int size) const noexcept override { return LZ4_COMPRESSBOUND(size); }

  unsigned int Compress(ArrayViewOfType<const unsigned char> input, unsigned char* output) const noexcept override {
    // A state of its own on the stack keeps compressions independent.
    LZ4_stream_t state;
    int written = LZ4_compress_fast_extState(&state, reinterpret_cast<const char*>(input.GetData()),
                                             reinterpret_cast<char*>(output), static_cast<int>(input.GetSize()),
                                             static_cast<int>(GetMaxCompressedSize(input.GetSize())), 1);
    return static_cast<unsigned int>(written);
  }

  bool Decompress(ArrayViewOfType<const unsigned char> input, Array<unsigned char>& output) const noexcept override {
    int written =
        LZ4_decompress_safe(reinterpret_cast<const char*>(input.GetData()), reinterpret_cast<char*>(output.GetData()),
                            static_cast<int>(input.GetSize()), static_cast<int>(output.GetSize()));
    return written >= 0 && static_cast<unsigned int>(written) == output.GetSize();
  }
};

constinit LZ4 gLZ4;

}  // namespace

constinit const CompressionAlgorithm& kLZ4 = gLZ4;

}  // namespace Vantor::Data
