/*
 * Keeps each parameter's key, description, page mask and value in parallel arrays under one index,
 * and passes value changes between threads. A change is stored first and then marked, so the
 * release on mPending, paired with the acquire in TakePendingMask, orders the relaxed value
 * writes.
 */
#include "audio/network/ParamAllocation.h"

#include "framework/core/Assert.h"

namespace Nodal::Param {

namespace {

using Cell = std::atomic_ref<DSP::Integral32>;
static_assert(Cell::is_always_lock_free, "values are handed to the audio thread without a lock");

}  // namespace

Allocation::Allocation(unsigned int count) : mOwner(Vantor::Detail::NullInstance<Component>::instance) {
  mKeys.Reserve(count);
  mDescriptions.Reserve(count);
  mPageMasks.Reserve(count);
  mValues.Reserve(count);
}

void Allocation::AddParam(Core::Access&, std::uint8_t pageMask, Vantor::Key32 key, Properties& description) {
  ++mCount;
  mKeys.Append(key);
  mDescriptions.Append(Vantor::Reference<Properties>(description));
  mPageMasks.Append(pageMask);
  // Appending may move the values: the audio side reads them only through
  // a processor built after the allocation is complete.
  mValues.Append(description.GetDefault());
  mAllPages |= pageMask;
  // A plain store loses no pending bit, because mAllPages already contains the pages of every
  // parameter so far: masks 0x01 and then 0x04 leave 0x05 pending.
  mPending.store(mAllPages, std::memory_order_release);
}

bool Allocation::SetValueMT(unsigned int index, DSP::Integral32 value) const noexcept {
  VANTOR_ASSERT(index < mCount);
  if (GetValue(index) == value) return false;
  Store(index, value);
  Mark(mPageMasks[index]);
  return true;
}

void Allocation::UpdateMT(unsigned int index) const noexcept {
  VANTOR_ASSERT(index < mCount);
  Mark(mPageMasks[index]);
}

void Allocation::UpdateMT() const noexcept { Mark(mAllPages); }

std::uint8_t Allocation::TakePendingMask() const noexcept { return mPending.exchange(0, std::memory_order_acquire); }

DSP::Integral32 Allocation::GetValue(unsigned int index) const noexcept {
  VANTOR_ASSERT(index < mCount);
  // The array holds plain cells, so an access that may run beside a write has to go through an
  // atomic_ref.
  return Cell(mValues[index]).load(std::memory_order_relaxed);
}

void Allocation::SetDescription(unsigned int index, Properties& description) {
  VANTOR_ASSERT(index < mCount);
  mDescriptions[index] = &description;
}

void Allocation::Store(unsigned int index, DSP::Integral32 value) const noexcept {
  VANTOR_ASSERT(index < mCount);
  Cell(mValues[index]).store(value, std::memory_order_relaxed);
}

void Allocation::Mark(std::uint8_t pages) const noexcept {
  // Release: whoever takes these bits sees the value stored before them.
  mPending.fetch_or(pages, std::memory_order_release);
  // Advanced after the bits are set: a reader that acquires the new count finds them in mPending,
  // unless they were already taken.
  mChangeCounter.fetch_add(1, std::memory_order_release);
}

}  // namespace Nodal::Param
