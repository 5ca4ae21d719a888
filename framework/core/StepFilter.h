#pragma once

#include <utility>

namespace Vantor {

/// Tells a change in a polled value: remembers the last value seen and
/// answers whether a new reading differs from it.
///
///   StepFilter<std::uint64_t> seen;       // starts at 0
///   if (seen.Step(ReadTime())) Refresh();  // only when the time moved
template <class T>
class StepFilter {
 public:
  explicit StepFilter(T initial = T()) : mLast(std::move(initial)) {}

  /// True when value differs from the last value seen, which it becomes.
  bool Step(const T& value) {
    if (value == mLast) return false;
    mLast = value;
    return true;
  }

  const T& GetValue() const noexcept { return mLast; }

 private:
  T mLast;
};

}  // namespace Vantor
