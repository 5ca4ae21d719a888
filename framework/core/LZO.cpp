#include "framework/core/Compression.h"

#include <lzo/lzo1x.h>

#include <cstddef>
#include <mutex>

namespace Vantor::Data::Detail {

/// LZO1X-1 compression and checked LZO1X decompression.
class LZO final : public CompressionAlgorithm {
 public:
  constexpr LZO() = default;

  unsigned int GetMaxCompressedSize(unsigned int size) const noexcept override {
    unsigned long long bound = size + size / 16ull + 67;
    return bound > 0xFFFFFFFFull ? 0 : static_cast<unsigned int>(bound);
  }

  unsigned int Compress(ArrayViewOfType<const unsigned char> input, unsigned char* output) const noexcept override {
    if (!IsReady()) return 0;
    lzo_uint written = 0;
    std::lock_guard<std::mutex> hold(mWorkMemoryLock);
    lzo1x_1_compress(input.GetData(), input.GetSize(), output, &written, mWorkMemory);
    return static_cast<unsigned int>(written);
  }

  bool Decompress(ArrayViewOfType<const unsigned char> input, Array<unsigned char>& output) const noexcept override {
    if (!IsReady()) return false;
    lzo_uint written = output.GetSize();
    int result = lzo1x_decompress_safe(input.GetData(), input.GetSize(), output.GetData(), &written, nullptr);
    return result == LZO_E_OK && written == output.GetSize();
  }

 private:
  // The library asks to be initialised once before use; it checks its build
  // against the compiler's types.
  static bool IsReady() noexcept {
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
  }

  // The LZO1X-1 dictionary, rebuilt by every compression: one compression at a time.
  mutable std::mutex mWorkMemoryLock;
  alignas(std::max_align_t) mutable unsigned char mWorkMemory[LZO1X_1_MEM_COMPRESS] = {};
};

constinit LZO gLZO;

}  // namespace Vantor::Data::Detail

namespace Vantor::Data {

constinit const CompressionAlgorithm& kLZO = Detail::gLZO;

}  // namespace Vantor::Data
