#pragma once

// Identity and sleeping of the calling thread.

namespace Vantor::System {

/// Opaque identifier of the calling thread; compare it with kMainThreadID.
using ThreadID = const void*;

ThreadID GetThreadID() noexcept;

/// Sleeps the calling thread; 0 returns at once.
void SuspendThread(unsigned int milliseconds) noexcept;

}  // namespace Vantor::System
