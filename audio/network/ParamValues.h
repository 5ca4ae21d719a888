#pragma once

#include "audio/network/Integral32.h"
#include "framework/core/Assert.h"

#include <atomic>

namespace Nodal::Param {

/// A run of an allocation's value cells for code that reads them in place
/// (the audio thread's parameter pages, the editor's pages of a group).
///
/// The main thread and host threads store into the cells through
/// Allocation::SetValueMT while a block runs, so every read here is an
/// atomic load. Relaxed is enough: the pending page bits, taken with acquire,
/// order what must be seen together, and on x86 a relaxed load is the plain
/// load it replaces.
class Values {
 public:
  constexpr Values() noexcept = default;
  constexpr Values(const DSP::Integral32* cells, unsigned int count) noexcept : mCells(cells), mCount(count) {}

  /// Any thread, no lock.
  DSP::Integral32 operator[](unsigned int index) const noexcept {
    VANTOR_ASSERT(index < mCount);
    // atomic_ref takes no const cell; nothing is written through it.
    return std::atomic_ref<DSP::Integral32>(const_cast<DSP::Integral32&>(mCells[index]))
        .load(std::memory_order_relaxed);
  }

  /// The count cells from start on.
  Values Slice(unsigned int start, unsigned int count) const noexcept {
    VANTOR_ASSERT(start <= mCount && count <= mCount - start);
    return {mCells + start, count};
  }
  /// The cells from start to the end.
  Values From(unsigned int start) const noexcept { return Slice(start, mCount - start); }

  /// Where the cells are, to tell them apart; never read through it.
  const DSP::Integral32* GetData() const noexcept { return mCells; }
  unsigned int GetSize() const noexcept { return mCount; }
  bool Empty() const noexcept { return mCount == 0; }

 private:
  static_assert(std::atomic_ref<DSP::Integral32>::is_always_lock_free);

  const DSP::Integral32* mCells = nullptr;
  unsigned int mCount = 0;
};

}  // namespace Nodal::Param
