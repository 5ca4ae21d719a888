/*
 * Reads the system's real-time and monotonic clocks.
 */
#include "framework/system/primitives/Clock.h"

#include <time.h>

namespace Vantor::System {

std::int64_t GetTime() noexcept {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec);
}

double GetHighResTime() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Two seconds and 500000 ns give 2000.0 + 0.5 = 2000.5 ms.
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) * 1e-6;
}

}  // namespace Vantor::System
