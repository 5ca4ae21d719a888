#pragma once

#include "audio/dsp/Sample.h"

#include "framework/core/ArrayView.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"

namespace DSP {

/// What a waveform view draws of one channel: the frames themselves and, for
/// long samples, a peak table of kPeaks (maximum, minimum) pairs that is
/// computed once and shared by every view of the sample.
///
///   Vantor::Reference<DSP::Waveform> source = DSP::Waveform::Aquire(*sample, 0);
///   if (source->GetPeaks().Empty()) ... draw source->GetSample() frame by frame
///
/// The source lives on the sample (a child of its metadata) and points at its
/// plane, so it dies with the sample; a view retains it, and the sample,
/// while it draws.
class Waveform : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Waveform, Vantor::Object, "DSP::Waveform")

  /// (maximum, minimum) of one bucket, both counted from 0.
  using Peak = Vantor::Tuple<float, float>;
  static constexpr unsigned int kPeaks = 8192;

  /// The source of channel of sample, built on first use (a peak table from
  /// kPeaks frames on) and cached on the sample. Channels 0 and 1 are cached
  /// at the keys of "x" and "y", later ones at their index. A channel the
  /// sample has no plane for gives the null source. The calling thread pays
  /// for the pass over the channel.
  static Vantor::Reference<Waveform> Aquire(Sample& sample, unsigned int channel);

  virtual float GetSampleRate() const noexcept = 0;
  /// The channel's frames.
  virtual Vantor::ArrayViewOfType<const float> GetSample() const noexcept = 0;
  /// The peak table, or an empty view for a short sample.
  virtual Vantor::ArrayViewOfType<const Peak> GetPeaks() const noexcept = 0;
};

namespace Detail {

/// A channel without peaks: views draw its frames directly.
class SampleWaveform : public Waveform {
  VANTOR_OBJECT_CLASS(SampleWaveform, Waveform, "DSP::Detail::SampleWaveform")

  SampleWaveform(float rate, const float* plane, unsigned int frames) noexcept
      : mRate(rate), mPlane(plane), mFrames(frames) {}

  float GetSampleRate() const noexcept override { return mRate; }
  Vantor::ArrayViewOfType<const float> GetSample() const noexcept override { return {mPlane, mFrames}; }
  Vantor::ArrayViewOfType<const Peak> GetPeaks() const noexcept override { return {}; }

 private:
  float mRate;
  const float* mPlane;
  unsigned int mFrames;
};

/// A channel of at least kPeaks frames with its peak table. Bucket i starts
/// at a single-precision accumulator of i steps of frames / kPeaks and spans
/// (int)(frames / kPeaks) frames, so for long samples neighbouring buckets
/// may overlap or skip a frame.
class PeakTableImplementation final : public SampleWaveform {
  VANTOR_OBJECT_CLASS(PeakTableImplementation, SampleWaveform, "DSP::Detail::PeakTableImplementation")

  PeakTableImplementation(float rate, const float* plane, unsigned int frames) noexcept;

  Vantor::ArrayViewOfType<const Peak> GetPeaks() const noexcept override { return {mPeaks, kPeaks}; }

 private:
  Peak mPeaks[kPeaks];
};

/// The source of nothing: one zero frame at rate 1.0, no peaks.
class NullPeakTable final : public Waveform {
  VANTOR_OBJECT_CLASS(NullPeakTable, Waveform, "DSP::Detail::NullPeakTable")

  constexpr NullPeakTable() noexcept = default;

  float GetSampleRate() const noexcept override { return 1.0f; }
  Vantor::ArrayViewOfType<const float> GetSample() const noexcept override { return {&mZero, 1}; }
  Vantor::ArrayViewOfType<const Peak> GetPeaks() const noexcept override { return {}; }

 private:
  float mZero = 0.0f;
};

/// What views show when they show nothing; the null instance of Waveform.
extern NullPeakTable g_null_peaktable;

}  // namespace Detail

}  // namespace DSP

namespace Vantor::Detail {
template <>
DSP::Waveform* NullInstance<DSP::Waveform>::instance;
}  // namespace Vantor::Detail
