#include "instrument/script/DisplayTime.h"

#include "framework/core/Conversions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PlexaVM {

namespace {

/// Quarters of a bar: the beats the labels count.
constexpr int kBeatsPerBar = 4;

/// x truncated toward zero; converting a float beyond int's range is
/// undefined, so such positions stop at its ends.
int Truncate(float x) noexcept {
  if (std::isnan(x)) return 0;
  constexpr float kLow = static_cast<float>(std::numeric_limits<int>::min());
  // The largest float below 2^31: int's maximum itself rounds up to 2^31.
  constexpr float kHigh = 2147483520.0f;
  return static_cast<int>(std::clamp(x, kLow, kHigh));
}

}  // namespace

int DisplayTimeUnit(int ticks) noexcept { return std::max(ticks, kBeatsPerBar) / kBeatsPerBar; }

Vantor::WString DisplayTimeLabel(float x, int unit) {
  const int beat = Truncate(x) / std::max(unit, 1);
  const int bar = beat / kBeatsPerBar + 1;
  int within = beat % kBeatsPerBar;
  if (within < 0) within += kBeatsPerBar;
  Vantor::WString label = Vantor::ToWString(bar);
  label.Append(L':');
  label.Append(Vantor::ToWString(within + 1).GetView());
  return label;
}

void DisplayTime(Vantor::GLX::Grid& grid, int ticks) {
  const int unit = DisplayTimeUnit(ticks);
  grid.SetUnit(static_cast<float>(unit),
               Vantor::GLX::Grid::LabelFunction([unit](float x) { return DisplayTimeLabel(x, unit); }));
}

}  // namespace PlexaVM
