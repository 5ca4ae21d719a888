#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/core/Tuple.h"
#include "framework/system/Vec.h"

// FFTs for the sample analysis: a plan of one size, the window tables for
// that size, the in-place complex transform, the analysis step that turns a
// block of time samples into (magnitude, phase) pairs, and the spectrum step
// that keeps only the magnitudes of a real block's N/2 + 1 bins.
//
//   DSP::FFT::Plan plan(2048);
//   DSP::FFT::Window window(plan, true);
//   DSP::FFT::TimeToFrequency(plan, window, block, spectrum);
//
//   DSP::FFT::RealSpectrum steps(plan);
//   steps.TimeToMagnitudes(window, block, magnitudes);
//
// Transforms are ordered, in place and unscaled: a forward and a backward
// transform in a row multiply the data by N. They run fastest on a Buffer,
// aligned as the library's widest kernels load (32 bytes for AVX): a
// buffer aligned to 16 bytes only (std::vector, the framework's arrays)
// runs the same transform about 6 % slower at 2048 points; any other
// buffer takes a slower transform of the same result.

namespace DSP::FFT {

namespace Detail {
/// The transforms of one size, made once per process (see Plan).
struct Transforms;
}  // namespace Detail

/// One complex value: (real, imaginary). Buffers hold N of them.
using Complex = Vantor::Tuple<float, float>;

enum FftDirection : unsigned int { kForward = 0, kBackward = 1 };

/// 2π in each lane; the analysis step divides phases by it.
inline constexpr Vantor::Vec::TypeV4 kPI2_v4 = {6.2831853f, 6.2831853f, 6.2831853f, 6.2831853f};

/// The transforms of N complex points, both directions, and of N real
/// points forward. The first plan of a size from 512 points on in a process
/// measures which of the library's algorithms runs fastest here (for 2048
/// points a few tenths of a second, so not on the GUI thread); every later
/// plan of that size shares what it found, so making one is a lookup.
/// Making a plan takes one process-wide lock (the planner is not
/// thread-safe and background analyses make plans); running one needs no
/// lock, so one plan may serve several threads at once. Not for the audio
/// thread.
class Plan : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Plan, Vantor::Object, "DSP::FFT::Plan")

  /// Plans N points; N = 0 gives a plan that transforms nothing.
  explicit Plan(unsigned int size);

  Plan(const Plan&) = delete;
  Plan& operator=(const Plan&) = delete;

  unsigned int GetSize() const noexcept { return mSize; }

 private:
  friend void Process(const Plan& plan, Complex* data, FftDirection direction) noexcept;
  friend class RealSpectrum;

  unsigned int mSize;
  /// Null for N = 0.
  const Detail::Transforms* mTransforms = nullptr;
};

/// N complex values from the library's allocator, aligned as its fastest
/// transforms load them; the values start undefined. A default buffer holds
/// none (a null GetData) until one of a size is moved into it.
class Buffer {
 public:
  Buffer() noexcept : mSize(0), mData(nullptr) {}
  explicit Buffer(unsigned int size);
  ~Buffer();

  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  /// The values move with their storage; source is left empty.
  Buffer(Buffer&& source) noexcept;
  Buffer& operator=(Buffer&& source) noexcept;

  unsigned int GetSize() const noexcept { return mSize; }
  Complex* GetData() const noexcept { return mData; }

 private:
  unsigned int mSize;
  Complex* mData;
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
/// For a power of two N it takes nothing from the heap and no lock: the
/// time-stretch players run it on the audio thread.
void Process(const Plan& plan, Complex* data, FftDirection direction) noexcept;

/// Windows the N time samples with the analysis table, transforms them and
/// writes, per bin, (2 |X|, atan2(im, re) / 2π + 0.5) to result: a phase of
/// 0.5 is phase 0. Magnitudes are not normalised: a full-scale sine at a bin
/// centre gives about N/2. Works four bins at a time with the fast
/// approximations.
void TimeToFrequency(const Plan& plan, const Window& window, const float* time, Complex* result) noexcept;

/// The spectrum step of real blocks, for spectrograms: only the bins a real
/// block has (0 to N/2; those above mirror them) by the real-input
/// transform, and only their magnitudes. Holds the aligned buffers it
/// transforms in, so one object serves one thread at a time.
class RealSpectrum {
 public:
  explicit RealSpectrum(const Plan& plan);
  ~RealSpectrum();

  RealSpectrum(const RealSpectrum&) = delete;
  RealSpectrum& operator=(const RealSpectrum&) = delete;

  /// N/2 + 1, the magnitudes a step writes; 0 for a plan of no points.
  unsigned int GetBins() const noexcept { return mBins; }

  /// Windows the N time samples with window's values (a window of the
  /// plan's size), transforms them and writes 2 |X[k]| for each of the
  /// GetBins() bins to magnitudes: the magnitudes TimeToFrequency gives the
  /// same bins, by the same square root. For a power of two N it takes
  /// nothing from the heap and no lock.
  void TimeToMagnitudes(const Window& window, const float* time, float* magnitudes) noexcept;

 private:
  unsigned int mSize;
  unsigned int mBins;
  /// The plan's; they live as long as the process.
  const Detail::Transforms* mTransforms;
  /// N windowed samples and the N/2 + 1 complex bins, aligned for the
  /// measured transform.
  float* mBlock = nullptr;
  Complex* mSpectrum = nullptr;
};

}  // namespace DSP::FFT
