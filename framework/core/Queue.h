#pragma once

#include "framework/system/primitives/Atomic.h"

#include <utility>

namespace Vantor {

/// A fixed ring carrying values from one writing thread to one reading thread
/// without a lock. Write refuses a value while N are unread, so nothing is
/// ever overwritten; Read leaves an empty value in the slot it empties.
template <class T, unsigned int N = 32>
class Queue {
  static_assert(N && (N & (N - 1)) == 0, "the slot count is a power of two");

 public:
  Queue() = default;
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  /// Writing thread: false when the queue is full (the value is dropped).
  bool Write(T value) {
    if (mWriteCount - System::AtomicLoad(mReadCount) >= N) return false;
    mSlots[mWriteCount & (N - 1)] = std::move(value);
    System::AtomicIncrement(mWriteCount);
    return true;
  }

  /// Reading thread: takes the oldest unread value; false when there is none.
  bool Read(T& value) {
    if (mReadCount == System::AtomicLoad(mWriteCount)) return false;
    T& slot = mSlots[mReadCount & (N - 1)];
    value = std::move(slot);
    slot = T();
    System::AtomicIncrement(mReadCount);
    return true;
  }

  /// Reading thread: the oldest unread value, or an empty value.
  T Read() {
    T value{};
    Read(value);
    return value;
  }

  unsigned int GetWriteCount() const noexcept { return System::AtomicLoad(mWriteCount); }
  unsigned int GetReadCount() const noexcept { return System::AtomicLoad(mReadCount); }

 private:
  T mSlots[N]{};
  unsigned int mWriteCount = 0;
  // Written by the reader only; the writer reads it to refuse a full ring.
  unsigned int mReadCount = 0;
};

}  // namespace Vantor
