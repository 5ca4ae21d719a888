#pragma once

#include <atomic>

namespace DSP {

/// A value that several threads read and write whole, the last write
/// winning: a relaxed atomic that can be copied (the copy takes the value),
/// so that it can live in tables the main thread copies and the audio
/// thread reads. No lock, no allocation.
template <class T>
class Atomic {
 public:
  static_assert(std::atomic<T>::is_always_lock_free, "read and written whole, without a lock");

  constexpr Atomic(T value = T()) noexcept : mValue(value) {}
  Atomic(const Atomic& other) noexcept : mValue(other.Load()) {}
  Atomic& operator=(const Atomic& other) noexcept {
    Store(other.Load());
    return *this;
  }

  T Load() const noexcept { return mValue.load(std::memory_order_relaxed); }
  void Store(T value) noexcept { mValue.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<T> mValue;
};

}  // namespace DSP
