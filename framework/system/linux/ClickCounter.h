#pragma once

#include "framework/system/Geometry.h"

#include <cstdint>

namespace Vantor::System::Linux {

/// Counts the clicks of a run, which the X server does not: a press of the
/// same button soon after the previous one and near it continues the run.
class ClickCounter {
 public:
  static constexpr std::uint32_t kIntervalMilliseconds = 500;
  /// Pixels the pointer may drift either way between the clicks of a run.
  static constexpr int kDistance = 4;

  /// A press of button at server time (milliseconds, wrapping at 2^32) and
  /// position; returns its place in the run, 1 for a first click.
  unsigned int OnPress(unsigned int button, unsigned long time, const Point<int>& where) noexcept {
    const bool continues = mCount && button == mButton &&
                           static_cast<std::uint32_t>(time - mTime) <= kIntervalMilliseconds &&
                           Near(where.x, mWhere.x) && Near(where.y, mWhere.y);
    mCount = continues ? mCount + 1 : 1;
    mButton = button;
    mTime = time;
    mWhere = where;
    return mCount;
  }

  /// The next press starts a new run.
  void Reset() noexcept { mCount = 0; }

 private:
  static bool Near(int a, int b) noexcept { return a - b <= kDistance && b - a <= kDistance; }

  unsigned int mCount = 0;
  unsigned int mButton = 0;
  unsigned long mTime = 0;
  Point<int> mWhere;
};

}  // namespace Vantor::System::Linux
