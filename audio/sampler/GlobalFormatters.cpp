#include "audio/sampler/Global.h"

#include "framework/core/Conversions.h"
#include "framework/core/StringHelpers.h"
#include "instrument/engine/ParamFactories.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Sampler {

namespace {

using DSP::Integral32;

/// The longest envelope stage in milliseconds: a value of 1.
constexpr float kMaxEnvelopeTime = 10000.0f;
/// A free LFO at value 0, in hz; each seventh of the range doubles it.
constexpr float kSlowestSpeed = 0.125f;
constexpr float kOctaves = 7.0f;

/// sqrt(x) from the processor's reciprocal-square-root estimate refined by
/// one Newton step, as the stored values were computed; 0 below the
/// smallest normal float.
float EstimatedRoot(float x) noexcept {
  if (x < std::numeric_limits<float>::min()) return 0.0f;
  const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
  return x * r * (3.0f - x * r * r) * 0.5f;
}

/// 2^f for f in -0.5..0.5, the cubic the display uses.
float Exp2Cubic(float f) noexcept { return ((0.056f * f + 0.242f) * f + 0.693f) * f + 1.0f; }

/// v in 0..1; a stored value outside it shows as the nearest end (and
/// never indexes past the labels).
float InRange(float v) noexcept { return std::fmax(0.0f, std::fmin(v, 1.0f)); }

/// hz of the free speed value v.
float FreeSpeed(float v) noexcept {
  const float y = kOctaves * InRange(v);
  const float n = std::nearbyint(y);
  return kSlowestSpeed * std::ldexp(Exp2Cubic(y - n), static_cast<int>(n));
}

/// The free speed value of hz: the display inverted, the cubic solved by
/// Newton's method from the exact logarithm.
float FreeSpeedValue(float hz) noexcept {
  if (!(hz > kSlowestSpeed)) return 0.0f;
  if (hz >= FreeSpeed(1.0f)) return 1.0f;
  const float octaves = std::log2(hz / kSlowestSpeed);
  const float n = std::nearbyint(octaves);
  const float target = hz / (kSlowestSpeed * std::ldexp(1.0f, static_cast<int>(n)));
  float f = octaves - n;
  for (int step = 0; step < 3; ++step) f -= (Exp2Cubic(f) - target) / ((0.168f * f + 0.484f) * f + 0.693f);
  return std::clamp((n + f) / kOctaves, 0.0f, 1.0f);
}

/// The synced label of v: the integer part of 7v.
unsigned int SyncedIndex(float v) noexcept { return static_cast<unsigned int>(kOctaves * InRange(v)); }

/// The value of synced label index: the smallest whose label it is.
float SyncedValue(unsigned int index) noexcept {
  float v = static_cast<float>(index) / kOctaves;
  while (SyncedIndex(v) < index) v = std::nextafter(v, 1.0f);
  return v;
}

/// The label nearest to the ratio a typed text gives ("1/8", "2", "1/1"),
/// each label half the one before; -1 when it gives no positive ratio.
int NearestSyncedLabel(Vantor::WStringView text) {
  const Vantor::Array<Vantor::WStringView> parts = Vantor::Explode(Vantor::Trim(text), L'/');
  if (parts.Empty() || parts.GetSize() > 2) return -1;
  const float numerator = Vantor::ToFloat(parts[0]);
  const float denominator = parts.GetSize() == 2 ? Vantor::ToFloat(parts[1]) : 1.0f;
  const float ratio = numerator / denominator;
  if (!(ratio > 0.0f) || !std::isfinite(ratio)) return -1;
  // "4/1" is label 0 and each label halves the ratio.
  const float index = std::nearbyint(2.0f - std::log2(ratio));
  return static_cast<int>(std::clamp(index, 0.0f, kOctaves));
}

}  // namespace

void Global::EnvelopeTimeToString(Integral32 value, Vantor::WString& text) {
  const float v = value.GetFloat();
  const float t = v * v * v * v;
  const float milliseconds = kMaxEnvelopeTime * t;
  if (milliseconds > 1000.0f) {
    text = Vantor::ToWString(10.0f * t, 2);
    text.Append(Vantor::WStringView(L" sec"));
    return;
  }
  text = Vantor::ToWString(milliseconds, 1);
  text.Append(Vantor::WStringView(L" ms"));
}

Integral32 Global::StringToEnvelopeTime(Vantor::WStringView text) {
  const float milliseconds = Plexa::Engine::StringToMilliseconds(text);
  if (!(milliseconds > 0.0f)) return Integral32(0.0f);
  return Integral32(EstimatedRoot(EstimatedRoot(std::min(milliseconds, kMaxEnvelopeTime) / kMaxEnvelopeTime)));
}

template <bool kSynced>
void Global::DisplayLfoSpeed(Integral32 value, Vantor::WString& text) {
  if constexpr (kSynced) {
    text = kSyncedSpeeds[SyncedIndex(value.GetFloat())];
  } else {
    text = Vantor::ToWString(FreeSpeed(value.GetFloat()), 2);
    text.Append(Vantor::WStringView(L" hz"));
  }
}

template <bool kSynced>
Integral32 Global::SetLfoSpeed(Vantor::WStringView text) {
  if constexpr (kSynced) {
    const int label = NearestSyncedLabel(text);
    return Integral32(label < 0 ? 0.0f : SyncedValue(static_cast<unsigned int>(label)));
  } else {
    return Integral32(FreeSpeedValue(Vantor::ToFloat(text)));
  }
}

template void Global::DisplayLfoSpeed<false>(Integral32, Vantor::WString&);
template void Global::DisplayLfoSpeed<true>(Integral32, Vantor::WString&);
template Integral32 Global::SetLfoSpeed<false>(Vantor::WStringView);
template Integral32 Global::SetLfoSpeed<true>(Vantor::WStringView);

}  // namespace Sampler
