#include "audio/dsp/FFT.h"

#include "framework/core/Assert.h"

#include <fftw3.h>
#include <xmmintrin.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <vector>

namespace DSP::FFT {

static_assert(sizeof(Complex) == sizeof(fftwf_complex), "a complex value is the transform's (re, im) pair");

namespace {

using Vantor::Vec::TypeV4;

/// Every call into the planner, creation and destruction alike.
std::mutex gPlannerLock;

constexpr TypeV4 Splat(float value) noexcept { return TypeV4{value, value, value, value}; }

/// 1 / d from the reciprocal estimate refined by one Newton step; d must be normal.
TypeV4 Reciprocal(TypeV4 d) noexcept {
  const TypeV4 estimate = _mm_rcp_ps(d);
  return estimate * (Splat(2.0f) - d * estimate);
}

/// √s from the reciprocal square-root estimate refined by one Newton step,
/// 0 where s is below the smallest normal float.
TypeV4 SquareRoot(TypeV4 s) noexcept {
  const TypeV4 estimate = _mm_rsqrt_ps(s);
  const TypeV4 refined = estimate * (Splat(1.5f) - Splat(0.5f) * s * estimate * estimate);
  return s < Splat(FLT_MIN) ? Splat(0.0f) : s * refined;
}

/// atan(t) for t in [0, 1]: the single-precision polynomial of the vector
/// math constants after the reduction at tan(π/8). The caller folds the
/// octants, so the reduction at tan(3π/8) has nothing left to do.
TypeV4 ArcTangent01(TypeV4 t) noexcept {
  const auto reduce = t > Splat(0.41421356f);
  const TypeV4 x = reduce ? (t - Splat(1.0f)) * Reciprocal(t + Splat(1.0f)) : t;
  const TypeV4 y = reduce ? Splat(std::numbers::pi_v<float> / 4) : Splat(0.0f);
  const TypeV4 z = x * x;
  const TypeV4 polynomial =
      ((Splat(8.05374449538e-2f) * z - Splat(1.38776856032e-1f)) * z + Splat(1.99777106478e-1f)) * z -
      Splat(3.33329491539e-1f);
  return y + polynomial * z * x + x;
}

/// atan2(im, re) in [-π, π], from the ratio of the smaller to the larger
/// absolute part and the quadrant.
TypeV4 ArcTangent2(TypeV4 im, TypeV4 re) noexcept {
  const TypeV4 ax = re < Splat(0.0f) ? -re : re;
  const TypeV4 ay = im < Splat(0.0f) ? -im : im;
  const auto steep = ay > ax;
  const TypeV4 larger = steep ? ay : ax;
  const TypeV4 smaller = steep ? ax : ay;
  // Where both parts vanish the angle is 0; a denormal divisor has no estimate.
  const TypeV4 divisor = larger < Splat(FLT_MIN) ? Splat(1.0f) : larger;
  TypeV4 angle = ArcTangent01(smaller * Reciprocal(divisor));
  angle = steep ? Splat(std::numbers::pi_v<float> / 2) - angle : angle;
  angle = re < Splat(0.0f) ? Splat(std::numbers::pi_v<float>) - angle : angle;
  return im < Splat(0.0f) ? -angle : angle;
}

/// Four bins (re, im) in place to (2 |X|, phase / 2π + 0.5).
void ToMagnitudeAndPhase(float* bins) noexcept {
  TypeV4 low, high;
  std::memcpy(&low, bins, sizeof low);
  std::memcpy(&high, bins + 4, sizeof high);
  const TypeV4 re = __builtin_shufflevector(low, high, 0, 2, 4, 6);
  const TypeV4 im = __builtin_shufflevector(low, high, 1, 3, 5, 7);
  const TypeV4 magnitude = Splat(2.0f) * SquareRoot(re * re + im * im);
  const TypeV4 phase = ArcTangent2(im, re) / kPI2_v4 + Splat(0.5f);
  low = __builtin_shufflevector(magnitude, phase, 0, 4, 1, 5);
  high = __builtin_shufflevector(magnitude, phase, 2, 6, 3, 7);
  std::memcpy(bins, &low, sizeof low);
  std::memcpy(bins + 4, &high, sizeof high);
}

}  // namespace

Plan::Plan(unsigned int size) : mSize(size) {
  if (size == 0) return;
  // Planned in place on a scratch buffer; FFTW_ESTIMATE leaves its contents
  // alone and FFTW_UNALIGNED lets the plans run on any buffer of the size.
  std::vector<fftwf_complex> scratch(size);
  const std::lock_guard lock(gPlannerLock);
  for (const int direction : {FFTW_FORWARD, FFTW_BACKWARD})
    mSetup[direction == FFTW_FORWARD ? kForward : kBackward] = fftwf_plan_dft_1d(
        static_cast<int>(size), scratch.data(), scratch.data(), direction, FFTW_ESTIMATE | FFTW_UNALIGNED);
}

Plan::~Plan() {
  const std::lock_guard lock(gPlannerLock);
  for (fftwf_plan_s* setup : mSetup)
    if (setup) fftwf_destroy_plan(setup);
}

Window::Window(const Plan& plan, bool hann)
    : mSize(plan.GetSize()), mValues(mSize), mAnalysis(mSize), mSynthesis(mSize) {
  for (unsigned int k = 0; k < mSize; ++k) {
    const double w = hann ? 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * k / mSize) : 1.0;
    mValues[k] = static_cast<float>(w);
    mAnalysis[k] = Complex(mValues[k], hann ? 0.0f : 1.0f);
    mSynthesis[k] = Complex(mValues[k], 1.0f);
  }
}

void Process(const Plan& plan, Complex* data, FftDirection direction) noexcept {
  fftwf_plan_s* setup = plan.mSetup[direction];
  if (!setup) return;
  fftwf_complex* values = reinterpret_cast<fftwf_complex*>(data);
  fftwf_execute_dft(setup, values, values);
}

void TimeToFrequency(const Plan& plan, const Window& window, const float* time, Complex* result) noexcept {
  const unsigned int size = plan.GetSize();
  VANTOR_ASSERT(window.GetSize() == size);
  const Complex* analysis = window.GetAnalysis().GetData();
  for (unsigned int k = 0; k < size; ++k)
    result[k] = Complex(time[k] * analysis[k].Get<0>(), time[k] * analysis[k].Get<1>());
  Process(plan, result, kForward);

  float* bins = reinterpret_cast<float*>(result);
  const unsigned int whole = size & ~3u;
  for (unsigned int k = 0; k < whole; k += 4) ToMagnitudeAndPhase(bins + 2 * k);
  if (whole == size) return;
  // The last one to three bins go through the same lanes, padded with zeros.
  float tail[8] = {};
  std::memcpy(tail, bins + 2 * whole, sizeof(float) * 2 * (size - whole));
  ToMagnitudeAndPhase(tail);
  std::memcpy(bins + 2 * whole, tail, sizeof(float) * 2 * (size - whole));
}

}  // namespace DSP::FFT
