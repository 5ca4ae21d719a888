#include "audio/dsp/FFT.h"

#include "framework/core/Allocator.h"
#include "framework/core/Assert.h"

#include <fftw3.h>
#include <xmmintrin.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>

namespace DSP::FFT {

static_assert(sizeof(Complex) == sizeof(fftwf_complex), "a complex value is the transform's (re, im) pair");

namespace {

using Vantor::Vec::TypeV4;

/// Every call into the planner, and the table of transforms.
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

/// Four bins (re, im) apart: their real parts and their imaginary parts.
struct FourBins {
  TypeV4 re, im;
};

FourBins LoadBins(const float* bins) noexcept {
  TypeV4 low, high;
  std::memcpy(&low, bins, sizeof low);
  std::memcpy(&high, bins + 4, sizeof high);
  return {__builtin_shufflevector(low, high, 0, 2, 4, 6), __builtin_shufflevector(low, high, 1, 3, 5, 7)};
}

TypeV4 Magnitudes(FourBins bins) noexcept { return Splat(2.0f) * SquareRoot(bins.re * bins.re + bins.im * bins.im); }

/// Four bins (re, im) in place to (2 |X|, phase / 2π + 0.5).
void ToMagnitudeAndPhase(float* bins) noexcept {
  const FourBins four = LoadBins(bins);
  const TypeV4 magnitude = Magnitudes(four);
  const TypeV4 phase = ArcTangent2(four.im, four.re) / kPI2_v4 + Splat(0.5f);
  const TypeV4 low = __builtin_shufflevector(magnitude, phase, 0, 4, 1, 5);
  const TypeV4 high = __builtin_shufflevector(magnitude, phase, 2, 6, 3, 7);
  std::memcpy(bins, &low, sizeof low);
  std::memcpy(bins + 4, &high, sizeof high);
}

/// The magnitudes 2 |X| of four bins (re, im) to out.
void ToMagnitudes(const float* bins, float* out) noexcept {
  const TypeV4 magnitude = Magnitudes(LoadBins(bins));
  std::memcpy(out, &magnitude, sizeof magnitude);
}

}  // namespace

namespace Detail {

/// The library's plans of one size. Plans read their arrays' alignment when
/// they are made: the measured ones (estimated for small sizes) run only on
/// arrays aligned as the library's allocator aligns, so any other array takes
/// the plan made for arbitrary alignment (slower, the same result).
struct Transforms {
  fftwf_plan measured[2];
  fftwf_plan unaligned[2];
  /// N real points forward, out of place, on aligned arrays.
  fftwf_plan real;

  /// The transforms of size, made by the first call for it; they are never
  /// destroyed, so every plan may keep a pointer. Takes the planner's lock.
  static const Transforms& Of(unsigned int size);

  fftwf_plan For(fftwf_complex* data, FftDirection direction) const noexcept {
    const bool aligned = fftwf_alignment_of(reinterpret_cast<float*>(data)) == 0;
    return aligned && measured[direction] ? measured[direction] : unaligned[direction];
  }
};

namespace {

/// From the library's allocator, which aligns as its measured transforms
/// need; like every allocation of the framework, a failure ends the program.
void* Allocate(std::size_t bytes) {
  void* block = fftwf_malloc(bytes);
  if (!block) Vantor::Detail::OutOfMemory(bytes);
  return block;
}

/// An array from the library's allocator, freed at the scope's end.
struct Scratch {
  explicit Scratch(std::size_t size) : bytes(Allocate(size)) {}
  ~Scratch() { fftwf_free(bytes); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  void* bytes;
};

/// Sizes from which plans are measured. Below, a transform takes well under
/// a microsecond, and measuring one (tens of milliseconds) would take longer
/// than any use of it could gain back; those plans are estimated.
constexpr unsigned int kMeasuredFrom = 512;

/// The plan planner makes for flags, left without the library's buffered
/// algorithms where the size has a plan without them. Those take their
/// buffer from the heap on every run, and measuring picks them often when
/// the heap is fast, so the audio thread's transforms would allocate. Real
/// transforms of odd sizes have no plan without a buffer.
template <class Planner>
fftwf_plan Unbuffered(Planner planner, unsigned int flags) {
  if (const fftwf_plan plan = planner(flags | FFTW_NO_BUFFERING)) return plan;
  return planner(flags);
}

Transforms Make(unsigned int size) {
  const int n = static_cast<int>(size);
  const unsigned int planning = size >= kMeasuredFrom ? FFTW_MEASURE : FFTW_ESTIMATE;
  // Measuring runs the transforms on these arrays, so they are scratch.
  Scratch complex(sizeof(fftwf_complex) * size);
  Scratch block(sizeof(float) * size);
  Scratch bins(sizeof(fftwf_complex) * (size / 2 + 1));
  auto* values = static_cast<fftwf_complex*>(complex.bytes);
  Transforms made{};
  for (const FftDirection direction : {kForward, kBackward}) {
    const int sign = direction == kForward ? FFTW_FORWARD : FFTW_BACKWARD;
    const auto complexPlanner = [&](unsigned int flags) { return fftwf_plan_dft_1d(n, values, values, sign, flags); };
    made.measured[direction] = Unbuffered(complexPlanner, planning);
    made.unaligned[direction] = Unbuffered(complexPlanner, FFTW_ESTIMATE | FFTW_UNALIGNED);
  }
  const auto realPlanner = [&](unsigned int flags) {
    return fftwf_plan_dft_r2c_1d(n, static_cast<float*>(block.bytes), static_cast<fftwf_complex*>(bins.bytes), flags);
  };
  made.real = Unbuffered(realPlanner, planning);
  return made;
}

}  // namespace

const Transforms& Transforms::Of(unsigned int size) {
  const std::lock_guard lock(gPlannerLock);
  // Node-based, so a reference stays valid while the table grows; never
  // destroyed, so the plans stay reachable until the process ends.
  static auto& table = *new std::map<unsigned int, Transforms>();
  auto found = table.find(size);
  if (found == table.end()) found = table.emplace(size, Make(size)).first;
  return found->second;
}

}  // namespace Detail

Plan::Plan(unsigned int size) : mSize(size) {
  if (size != 0) mTransforms = &Detail::Transforms::Of(size);
}

Buffer::Buffer(unsigned int size)
    : mSize(size), mData(static_cast<Complex*>(Detail::Allocate(sizeof(Complex) * (size == 0 ? 1 : size)))) {}

Buffer::~Buffer() {
  if (mData) fftwf_free(mData);
}

Buffer::Buffer(Buffer&& source) noexcept : mSize(source.mSize), mData(source.mData) {
  source.mSize = 0;
  source.mData = nullptr;
}

Buffer& Buffer::operator=(Buffer&& source) noexcept {
  if (this != &source) {
    fftwf_free(mData);
    mSize = source.mSize;
    mData = source.mData;
    source.mSize = 0;
    source.mData = nullptr;
  }
  return *this;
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
  if (!plan.mTransforms) return;
  fftwf_complex* values = reinterpret_cast<fftwf_complex*>(data);
  fftwf_execute_dft(plan.mTransforms->For(values, direction), values, values);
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

RealSpectrum::RealSpectrum(const Plan& plan)
    : mSize(plan.GetSize()), mBins(mSize == 0 ? 0 : mSize / 2 + 1), mTransforms(plan.mTransforms) {
  if (mSize == 0) return;
  mBlock = static_cast<float*>(Detail::Allocate(sizeof(float) * mSize));
  mSpectrum = static_cast<Complex*>(Detail::Allocate(sizeof(Complex) * mBins));
}

RealSpectrum::~RealSpectrum() {
  fftwf_free(mBlock);
  fftwf_free(mSpectrum);
}

void RealSpectrum::TimeToMagnitudes(const Window& window, const float* time, float* magnitudes) noexcept {
  if (mSize == 0) return;
  VANTOR_ASSERT(window.GetSize() == mSize);
  const float* values = window.GetValues().GetData();
  float* block = mBlock;
  for (unsigned int k = 0; k < mSize; ++k) block[k] = time[k] * values[k];
  fftwf_execute_dft_r2c(mTransforms->real, mBlock, reinterpret_cast<fftwf_complex*>(mSpectrum));

  const float* bins = reinterpret_cast<const float*>(mSpectrum);
  const unsigned int whole = mBins & ~3u;
  for (unsigned int k = 0; k < whole; k += 4) ToMagnitudes(bins + 2 * k, magnitudes + k);
  if (whole == mBins) return;
  float tail[8] = {};
  float out[4];
  std::memcpy(tail, bins + 2 * whole, sizeof(float) * 2 * (mBins - whole));
  ToMagnitudes(tail, out);
  std::memcpy(magnitudes + whole, out, sizeof(float) * (mBins - whole));
}

}  // namespace DSP::FFT
