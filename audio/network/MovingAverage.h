#pragma once

#include "framework/core/Array.h"

namespace DSP {

/// The mean of the last N values pushed, over a window that starts as N
/// zeros (so the first averages come out low). Push is constant time and
/// allocates nothing, so it may run on the audio thread; the window is
/// allocated once, by the constructor.
template <class T>
class MovingAverage {
 public:
  explicit MovingAverage(unsigned int length)
      : mReciprocal(T(1) / static_cast<T>(length)), mWindow(length) {}

  /// Replaces the oldest value by value (audio thread).
  void Push(T value) noexcept {
    mSum -= mWindow[mIndex];
    mWindow[mIndex] = value;
    mSum += value;
    mAverage = mSum * mReciprocal;
    mIndex = (mIndex + 1) % mWindow.GetSize();
  }

  T GetAverage() const noexcept { return mAverage; }
  unsigned int GetLength() const noexcept { return mWindow.GetSize(); }

 private:
  unsigned int mIndex = 0;
  T mReciprocal;
  T mSum = 0;
  T mAverage = 0;
  Vantor::Array<T> mWindow;
};

}  // namespace DSP
