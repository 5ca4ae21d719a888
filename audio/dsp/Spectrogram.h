#pragma once

#include "audio/dsp/FFT.h"
#include "audio/dsp/Sample.h"

#include "framework/core/Allocator.h"
#include "framework/core/ArrayView.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/system/Task.h"

namespace DSP {

/// The short-time spectrum of one channel, for spectrogram views: a row of
/// 2048-point Hann-windowed magnitudes every kHop frames, computed by one
/// background task from creation on. Views poll IsReady from their frame
/// clock and read band amplitudes at any position meanwhile; rows not yet
/// computed read as zero.
///
///   Vantor::Reference<DSP::Spectrogram> spectrum = DSP::Spectrogram::Aquire(*sample, 0);
///   spectrum->GetAmplitudes(frame, bandEdges, amplitudes);
///
/// The spectrogram lives on the sample (a child of its metadata); the
/// sample's end ends it, which stops and joins its task before the audio goes.
class Spectrogram : public Vantor::ObjectOf<Vantor::Signal<>> {
  VANTOR_OBJECT_CLASS(Spectrogram, Vantor::ObjectOf<Vantor::Signal<>>, "DSP::Spectrogram")

  static constexpr unsigned int kSize = 2048;
  static constexpr unsigned int kHop = 128;
  /// The magnitudes kept per row: bins 0 to kSize / 2; the bins above mirror
  /// those below for real input, and the phases are never read.
  static constexpr unsigned int kBins = kSize / 2 + 1;

  /// The spectrogram of channel of sample, made and started on first use and
  /// cached on the sample at the channel's index. A channel the sample has
  /// no plane for gives the null spectrogram. GUI thread.
  static Vantor::Reference<Spectrogram> Aquire(Sample& sample, unsigned int channel);

  /// True once every row is written (or when there is nothing to write).
  virtual bool IsReady() const = 0;
  virtual float GetSampleRate() const = 0;
  /// Frames of the analysed channel.
  virtual unsigned int GetSampleLength() const = 0;
  /// For each band k, up to bands[k] Hz from the previous band's upper edge
  /// (0 Hz for the first), the largest magnitude of its bins at position
  /// (frames), interpolated between the two rows around it and scaled so
  /// that a full-scale sine reads about 5.5; into out[k]. A spectrogram
  /// without rows leaves out as it is. Any thread.
  virtual void GetAmplitudes(double position, Vantor::ArrayViewOfType<const float> bands,
                             Vantor::ArrayViewOfType<float> out) const = 0;
};

namespace Detail {

/// The analysis of one channel. A channel of fewer than kSize + kHop frames
/// has no rows and no task; so has one whose rows cannot be allocated or
/// whose task cannot start. There are ceil(frames / kHop) rows: R computed
/// ones, then copies of the last so that every hop of the channel has one.
class SpectrogramImplementation final : public Spectrogram {
  VANTOR_OBJECT_CLASS(SpectrogramImplementation, Spectrogram, "DSP::Detail::SpectrogramImplementation")

  /// Starts the analysis of channel's plane; rows come from allocator.
  SpectrogramImplementation(Sample& sample, unsigned int channel,
                            Vantor::Detail::Allocator& allocator = Vantor::Detail::GetGlobalAllocator());
  /// Stops the task before its next row and waits for it.
  ~SpectrogramImplementation() override;

  bool IsReady() const override { return !mTask->IsBusy(); }
  float GetSampleRate() const override { return mRate; }
  unsigned int GetSampleLength() const override { return mFrames; }
  void GetAmplitudes(double position, Vantor::ArrayViewOfType<const float> bands,
                     Vantor::ArrayViewOfType<float> out) const override;

  /// R, the rows the task computes.
  unsigned int GetComputedRows() const noexcept { return mComputed; }
  /// The copies of the last computed row after them.
  unsigned int GetExtraRows() const noexcept { return mExtra; }

 private:
  void Analyse(const Vantor::System::Task::RunFlagStruct& running);
  /// Row index (of all rows, copies included) as a computed row's magnitudes.
  const float* Row(long long index) const noexcept;

  float mRate;
  const float* mPlane;
  unsigned int mFrames;
  Vantor::Detail::Allocator& mAllocator;
  /// mComputed rows of kBins magnitudes, or null.
  float* mMagnitudes = nullptr;
  unsigned int mComputed = 0;
  unsigned int mExtra = 0;
  Vantor::Reference<Vantor::System::Task> mTask;
};

/// The spectrogram of nothing: ready, 44100 Hz, one frame, no rows.
class NullSpectrogram final : public Spectrogram {
  VANTOR_OBJECT_CLASS(NullSpectrogram, Spectrogram, "DSP::Detail::NullSpectrogram")

  bool IsReady() const override { return true; }
  float GetSampleRate() const override { return 44100.0f; }
  unsigned int GetSampleLength() const override { return 1; }
  void GetAmplitudes(double, Vantor::ArrayViewOfType<const float>, Vantor::ArrayViewOfType<float>) const override {}
};

/// The null instance of Spectrogram.
extern NullSpectrogram g_null_spectrogram;

}  // namespace Detail

}  // namespace DSP

namespace Vantor::Detail {
template <>
DSP::Spectrogram* NullInstance<DSP::Spectrogram>::instance;
}  // namespace Vantor::Detail
