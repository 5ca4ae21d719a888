#include "audio/dsp/FindZeroX.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace DSP {

namespace {

bool IsNegative(float value) noexcept { return value < 0.0f; }

}  // namespace

int FindZeroX(const float* data, unsigned int count, int position, int before, int after) noexcept {
  const int last = static_cast<int>(count) - 1;
  position = std::clamp(position, 0, last);
  // In 64 bits: a window of any size around any position must not wrap.
  const auto first = static_cast<int>(std::max<std::int64_t>(std::int64_t{position} - before, 0));
  const auto end = static_cast<int>(std::min<std::int64_t>(std::int64_t{position} + after, last));
  if (first > end) return position;
  int best = 0;
  bool found = false;
  for (int i = first + 1; i <= end; ++i) {
    if (IsNegative(data[i]) == IsNegative(data[i - 1])) continue;
    const int offset = i - position;
    // Strictly nearer only: on a tie the crossing found first, the left one, stays.
    if (!found || std::abs(offset) < std::abs(best)) best = offset;
    found = true;
  }
  return position + best;
}

int FindZeroX(const Sample& sample, Vantor::Tuple<int, int> range, int position, int radius) noexcept {
  const int start = range.Get<0>();
  const int length = range.Get<1>();
  const int end = start + length - 1;
  position = std::clamp(position, start, std::max(start, end));
  if (position - start < radius) return start;
  if (position > end - radius) return end;
  return start + FindZeroX(sample.GetPlane(0) + start, static_cast<unsigned int>(length), position - start, radius,
                           radius);
}

}  // namespace DSP
