#include "audio/timestretch/Resample.h"

#include <algorithm>

namespace Chrona {

namespace {

/// One output of the interpolator between y0 and y1 at fraction t.
inline float Hermite(float ym, float y0, float y1, float y2, float t) noexcept {
  const float c1 = 0.5f * (y1 - ym);
  const float v = y0 - y1;
  const float w = c1 + v;
  const float a = w + v + 0.5f * (y2 - y0);
  const float b = w + a;
  return ((a * t - b) * t + c1) * t + y0;
}

}  // namespace

std::uint32_t ResampledCount(std::uint32_t frames, float step) noexcept {
  return static_cast<std::uint32_t>(static_cast<float>(frames) / step);
}

void ResampleHermite(const float* source, std::uint32_t frames, float step, float* out, std::uint32_t count) noexcept {
  const auto at = [source, frames](std::uint64_t i) { return i < frames ? source[i] : 0.0f; };
  double x = 0.0;
  for (std::uint32_t j = 0; j < count; ++j, x += step) {
    const auto i = static_cast<std::uint64_t>(x);
    const auto t = static_cast<float>(x - static_cast<double>(i));
    // Inside the source, the four reads need no test.
    if (i >= 1 && i + 2 < frames)
      out[j] = Hermite(source[i - 1], source[i], source[i + 1], source[i + 2], t);
    else
      out[j] = Hermite(at(std::max<std::uint64_t>(i, 1) - 1), at(i), at(i + 1), at(i + 2), t);
  }
}

}  // namespace Chrona
