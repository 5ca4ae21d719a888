/*
 * Reads wall-clock time in whole Unix seconds.
 */
#include "framework/system/Clock.h"

#include <time.h>

namespace Vantor::System {

std::int64_t GetTime() noexcept {
  timespec now{};
  // Can jump backwards when the clock is set.
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec);
}

}  // namespace Vantor::System
