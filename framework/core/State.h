#pragma once

#include "framework/system/primitives/Atomic.h"

namespace Vantor {

/// A change counter: the owner counts every change, observers keep the last
/// value they saw and compare. Counting is atomic, so changes may come from
/// several threads.
class State {
 public:
  class Monitor;

  constexpr State() noexcept = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  unsigned int GetChangeCount() const noexcept { return System::AtomicLoad(mChanges); }
  void CountChange() noexcept { System::AtomicIncrement(mChanges); }

 protected:
  ~State() = default;

 private:
  unsigned int mChanges = 0;
};

/// An observer's view of one State: the count it last saw and the counter
/// it watches. Idle, it watches its own last value, so it never sees a
/// change and nobody needs to test for a state. Not copyable: an idle copy
/// would watch the original.
///
///   if (mSeen.Check()) Update();  // once per batch of changes
class State::Monitor {
 public:
  /// Idle.
  Monitor() noexcept : mWatched(&mLast) {}
  /// Watching state, as it is now.
  explicit Monitor(const State& state) noexcept : mLast(state.GetChangeCount()), mWatched(&state.mChanges) {}
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;

  /// Watches state from last on: a last below the current count makes the
  /// next Check see a change even when nothing changed.
  void Watch(const State& state, unsigned int last) noexcept {
    mLast = last;
    mWatched = &state.mChanges;
  }
  void Watch(const State& state) noexcept { Watch(state, state.GetChangeCount()); }
  void Unwatch() noexcept { mWatched = &mLast; }

  bool HasChanged() const noexcept { return System::AtomicLoad(*mWatched) != mLast; }
  /// Whether the count moved since last seen; it is seen from now on.
  bool Check() noexcept {
    const unsigned int now = System::AtomicLoad(*mWatched);
    if (now == mLast) return false;
    mLast = now;
    return true;
  }

 private:
  unsigned int mLast = 0;
  const unsigned int* mWatched;
};

}  // namespace Vantor
