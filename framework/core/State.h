#pragma once

#include "framework/system/primitives/Atomic.h"

namespace Vantor {

/// A change counter: the owner counts every change, observers keep the last
/// value they saw and compare. Counting is atomic, so changes may come from
/// several threads.
class State {
 public:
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

}  // namespace Vantor
