#include "framework/core/Allocator.h"

#include <cstdio>
#include <cstdlib>

namespace Vantor::Detail {

void OutOfMemory(std::uint64_t size) noexcept {
  std::fprintf(stderr, "out of memory allocating %llu bytes\n", static_cast<unsigned long long>(size));
  std::abort();
}

}  // namespace Vantor::Detail
