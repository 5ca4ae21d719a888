#pragma once

#include "framework/system/primitives/Thread.h"

#include <cstdint>

// Set once by the core's static initialisation, read-only afterwards.

namespace Vantor {

/// The thread that ran start-up.
extern const System::ThreadID kMainThreadID;
/// Whether the calling thread is the one that ran start-up.
inline bool IsMainThread() noexcept { return System::GetThreadID() == kMainThreadID; }
/// A NaN with every bit set.
extern const float kNanFloat32;
/// The same NaN widened to 64 bits (0xFFFFFFFFE0000000).
extern const double kNanFloat64;
/// When the program was built, seconds since 1970.
extern const std::int64_t kBuildTime;
/// When the program started, seconds since 1970.
extern const std::int64_t kStartupTime;

}  // namespace Vantor
