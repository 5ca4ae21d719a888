#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/core/Tuple.h"
#include "framework/system/Vec.h"

struct fftwf_plan_s;

// Complex FFTs for the sample analysis: a plan of one size, the window tables
// for that size, the in-place transform and the analysis step that turns a
// block of time samples into (magnitude, phase) pairs.
//
//   DSP::FFT::Plan plan(2048);
//   DSP::FFT::Window window(plan, true);
//   DSP::FFT::TimeToFrequency(plan, window, block, spectrum);
//
// Transforms are ordered, in place and unscaled: a forward and a backward
// transform in a row multiply the data by N.

namespace DSP::FFT {

/// One complex value: (real, imaginary). Buffers hold N of them.
using Complex = Vantor::Tuple<float, float>;

enum FftDirection : unsigned int { kForward = 0, kBackward = 1 };

/// 2π in each lane; the analysis step divides phases by it.
inline constexpr Vantor::Vec::TypeV4 kPI2_v4 = {6.2831853f, 6.2831853f, 6.2831853f, 6.2831853f};

/// The transforms of N complex points, both directions. Making and ending a
/// plan takes one process-wide lock (the planner is not thread-safe and
/// background analyses make plans); running one needs no lock, so one plan may
/// serve several threads at once. Not for the audio thread: an in-place
/// transform takes a work buffer from the heap.
class Plan : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Plan, Vantor::Object, "DSP::FFT::Plan")

  /// Plans N points; N = 0 gives a plan that transforms nothing.
  explicit Plan(unsigned int size);
  ~Plan() override;

  Plan(const Plan&) = delete;
  Plan& operator=(const Plan&) = delete;

  unsigned int GetSize() const noexcept { return mSize; }

 private:
  friend void Process(const Plan& plan, Complex* data, FftDirection direction) noexcept;

  unsigned int mSize;
  fftwf_plan_s* mSetup[2] = {};
};

/// The window tables of a plan's size: the window w[k], and the (w[k], 0)
/// and (w[k], 1) pairs the analysis and the synthesis multiply with.
class Window : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Window, Vantor::Object, "DSP::FFT::Window")

  /// The periodic Hann window 0.5 - 0.5 cos(2πk / N) when hann is set
  /// (w[0] = 0, w[N/2] = 1), otherwise 1.0 everywhere with (1, 1) pairs.
  Window(const Plan& plan, bool hann);

  unsigned int GetSize() const noexcept { return mSize; }
  const Vantor::Array<float>& GetValues() const noexcept { return mValues; }
  const Vantor::Array<Complex>& GetAnalysis() const noexcept { return mAnalysis; }
  const Vantor::Array<Complex>& GetSynthesis() const noexcept { return mSynthesis; }

 private:
  unsigned int mSize;
  Vantor::Array<float> mValues;
  Vantor::Array<Complex> mAnalysis;
  Vantor::Array<Complex> mSynthesis;
};

/// The ordered complex transform of the plan's N values at data, in place.
void Process(const Plan& plan, Complex* data, FftDirection direction) noexcept;

/// Windows the N time samples with the analysis table, transforms them and
/// writes, per bin, (2 |X|, atan2(im, re) / 2π + 0.5) to result: a phase of
/// 0.5 is phase 0. Magnitudes are not normalised: a full-scale sine at a bin
/// centre gives about N/2. Works four bins at a time with the fast
/// approximations.
void TimeToFrequency(const Plan& plan, const Window& window, const float* time, Complex* result) noexcept;

}  // namespace DSP::FFT
