#include "framework/core/ArrayCore.h"

#include <cstdio>
#include <cstdlib>

namespace Vantor::Detail {

void ArrayCore::TooLarge(unsigned int count) noexcept {
  std::fprintf(stderr, "array of %u elements exceeds the 2^31 limit\n", count);
  std::abort();
}

}  // namespace Vantor::Detail
