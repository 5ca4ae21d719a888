#pragma once

#include "framework/core/Array.h"

namespace DSP {

/// The mean of the last N values pushed, over a window that starts as N
/// zeros (so the first averages come out low). Push is constant time and
/// allocates nothing, so it may run on the audio thread; the window is
/// allocated by the constructor and by SetSize only.
template <class T>
class MovingAverage {
 public:
  /// A window of one zero, as an array of averages grows them.
  MovingAverage() : MovingAverage(1) {}
  explicit MovingAverage(unsigned int length)
      : mReciprocal(T(1) / static_cast<T>(length)), mWindow(length) {}

  /// Restarts over a window of size values, all initial (size at least 1).
  void SetSize(unsigned int size, T initial) {
    mWindow.SetSize(size);
    for (T& value : mWindow) value = initial;
    mReciprocal = T(1) / static_cast<T>(size);
    mSum = static_cast<T>(size) * initial;
    mAverage = initial;
    mIndex = 0;
  }

  /// Replaces the oldest value by value (audio thread).
  void Push(T value) noexcept {
    mSum -= mWindow[mIndex];
    mWindow[mIndex] = value;
    mSum += value;
    mAverage = mSum * mReciprocal;
    mIndex = (mIndex + 1) % mWindow.GetSize();
  }

  T GetAverage() const noexcept { return mAverage; }
  T GetSum() const noexcept { return mSum; }
  T GetReciprocal() const noexcept { return mReciprocal; }
  /// The slot the next Push replaces.
  unsigned int GetPosition() const noexcept { return mIndex; }
  unsigned int GetLength() const noexcept { return mWindow.GetSize(); }
  const Vantor::Array<T>& GetWindow() const noexcept { return mWindow; }

 private:
  unsigned int mIndex = 0;
  T mReciprocal;
  T mSum = 0;
  T mAverage = 0;
  Vantor::Array<T> mWindow;
};

}  // namespace DSP
