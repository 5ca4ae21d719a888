/*
 * Keeps the load statistics up to date in constant time per sample. Add reads the old state with
 * relaxed loads, works out the new total and publishes each value by its own store.
 */
#include "audio/network/PerformanceInfo.h"

#include <algorithm>
#include <atomic>

namespace Nodal::Core {

namespace {

void Store(double& value, double next) noexcept { std::atomic_ref<double>(value).store(next, std::memory_order_relaxed); }

}  // namespace

double PerformanceInfo::Load(const double& value) noexcept {
  return std::atomic_ref<double>(const_cast<double&>(value)).load(std::memory_order_relaxed);
}

unsigned int PerformanceInfo::GetIndex() const noexcept {
  return std::atomic_ref<unsigned int>(const_cast<unsigned int&>(mIndex)).load(std::memory_order_relaxed);
}

void PerformanceInfo::Add(double load) noexcept {
  const unsigned int index = GetIndex();
  // The sample about to be overwritten leaves the sum: a total of 10 with 2 in the slot and a load
  // of 5 gives 13.
  const double total = GetTotal() - Load(mRing[index]) + load;
  Store(mTotal, total);
  Store(mRing[index], load);
  // The mask wraps 63 to 0 and needs a ring size that is a power of two.
  std::atomic_ref<unsigned int>(mIndex).store((index + 1) & (kRingSize - 1), std::memory_order_relaxed);
  Store(mMean, total * (1.0 / kRingSize));
  Store(mPeak, std::max(GetPeak(), load));
}

void PerformanceInfo::Clear() noexcept {
  Store(mTotal, 0);
  Store(mMean, 0);
  Store(mPeak, 0);
  for (double& sample : mRing) Store(sample, 0);
}

}  // namespace Nodal::Core
