#pragma once

// Locked counters and the full memory barrier. Every retain count and shared
// counter of the program goes through these; callable from any thread,
// including the audio thread (no lock, no system call).

namespace Vantor::System {

/// Adds one as one locked operation with a full barrier; returns the new value.
inline unsigned int AtomicIncrement(volatile unsigned int& counter) noexcept {
  return __atomic_add_fetch(&counter, 1u, __ATOMIC_SEQ_CST);
}

/// Subtracts one as one locked operation with a full barrier; returns the new value.
inline unsigned int AtomicDecrement(volatile unsigned int& counter) noexcept {
  return __atomic_sub_fetch(&counter, 1u, __ATOMIC_SEQ_CST);
}

/// Reads a counter that other threads change through the functions above.
inline unsigned int AtomicLoad(const volatile unsigned int& counter) noexcept {
  return __atomic_load_n(&counter, __ATOMIC_SEQ_CST);
}

/// A full memory barrier.
inline void SynchroniseThread() noexcept { __atomic_thread_fence(__ATOMIC_SEQ_CST); }

}  // namespace Vantor::System
