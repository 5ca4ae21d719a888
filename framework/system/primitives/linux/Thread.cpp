/*
 * Identifies and suspends the calling thread through POSIX calls.
 */
#include "framework/system/primitives/Thread.h"

#include <pthread.h>
#include <time.h>

#include <cerrno>

namespace Vantor::System {

ThreadID GetThreadID() noexcept { return reinterpret_cast<ThreadID>(pthread_self()); }

void SuspendThread(unsigned int milliseconds) noexcept {
  if (milliseconds == 0) return;
  timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal ends nanosleep early with the remainder in left, so the loop sleeps only what
  // remains.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace Vantor::System
