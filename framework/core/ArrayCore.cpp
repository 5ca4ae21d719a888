#include "framework/core/ArrayCore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Vantor::Detail {

void ArrayCore::TooLarge(unsigned int count) noexcept {
  std::fprintf(stderr, "array of %u elements exceeds the 2^31 limit\n", count);
  std::abort();
}

void ArrayCore::TakeBuffer(unsigned int capacity, unsigned int extra, std::size_t elementSize) {
  mData = capacity + extra ? AllocateBuffer(*mAllocator, capacity + extra, elementSize) : nullptr;
  mCapacity = capacity;
  mSize = 0;
}

void ArrayCore::ReallocateBytes(unsigned int capacity, unsigned int extra, std::size_t elementSize) {
  void* buffer = AllocateBuffer(*mAllocator, capacity + extra, elementSize);
  if (mSize) std::memcpy(buffer, mData, elementSize * mSize);
  FreeBuffer();
  mData = buffer;
  mCapacity = capacity;
}

}  // namespace Vantor::Detail
