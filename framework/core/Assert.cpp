#include "framework/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace Vantor::Detail {

void AssertionFailed(const char* condition, const char* file, int line) noexcept {
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
  std::abort();
}

}  // namespace Vantor::Detail
