#pragma once

#include "framework/core/ArrayView.h"

#include <cstdint>
#include <cstring>

namespace Sampler {

/// The context of a record of a sampler edit, which the sampler
/// component's transaction hooks dispatch by: the 32-bit key of its
/// handler, then, for an edit of one zone or group, its 16-bit index
/// (little-endian, as the framework's argument encoding writes them).
class RecordContext {
 public:
  explicit RecordContext(std::uint32_t key) noexcept : mSize(4) { std::memcpy(mBytes, &key, 4); }
  RecordContext(std::uint32_t key, std::uint16_t index) noexcept : mSize(6) {
    std::memcpy(mBytes, &key, 4);
    std::memcpy(mBytes + 4, &index, 2);
  }

  Vantor::ArrayViewOfType<const unsigned char> GetView() const noexcept { return {mBytes, mSize}; }

 private:
  unsigned char mBytes[6];
  unsigned int mSize;
};

}  // namespace Sampler
