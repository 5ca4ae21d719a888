#pragma once

#include "framework/system/primitives/Thread.h"

#include <atomic>
#include <cstdint>

// Set once by the core's static initialisation, read-only afterwards.

namespace Vantor {

/// The thread that ran start-up.
extern const System::ThreadID kMainThreadID;

namespace Detail {
/// The thread that drives the main loop; null while the start-up thread does.
inline constinit std::atomic<System::ThreadID> gMainLoopThread{nullptr};
}  // namespace Detail

/// Whether the calling thread drives the main loop: the one that ran
/// start-up, unless a plug-in host serves our editors from another thread
/// (SetMainLoopThread), whose calls then are the main thread's.
inline bool IsMainThread() noexcept {
  const System::ThreadID driver = Detail::gMainLoopThread.load(std::memory_order_acquire);
  return System::GetThreadID() == (driver ? driver : kMainThreadID);
}
/// Hands the main loop to thread; null gives it back to the start-up thread.
inline void SetMainLoopThread(System::ThreadID thread) noexcept {
  Detail::gMainLoopThread.store(thread, std::memory_order_release);
}
/// A NaN with every bit set.
extern const float kNanFloat32;
/// The same NaN widened to 64 bits (0xFFFFFFFFE0000000).
extern const double kNanFloat64;
/// When the program was built, seconds since 1970.
extern const std::int64_t kBuildTime;
/// When the program started, seconds since 1970.
extern const std::int64_t kStartupTime;

}  // namespace Vantor
