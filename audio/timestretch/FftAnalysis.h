#pragma once

#include "audio/timestretch/Analysis.h"
#include "audio/timestretch/Library.h"
#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/system/Profiler.h"
#include "framework/system/Task.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Chrona {

/// The result of one frame, as the player reads it.
struct AnalysisFrame {
  /// N/8 band entries (one per band of 4 bins): the frame record at which a
  /// transient last touched the band.
  const std::uint16_t* resetRow = nullptr;
  /// The latest record at or before this one whose bins were all marked.
  std::uint16_t lastFullReset = 0;
  /// channelCount rows of N/4 gains, one per band of 4 bins.
  const float* gains = nullptr;
};

/// The settings an analysis job works with, read once by Create.
struct AnalysisProperties {
  std::uint32_t hopSize = 128;
  std::uint32_t horizontalAverage = 4;
  std::uint32_t verticalAverageWidth = 8;
  float threshold = 1.5f;
  std::uint32_t snap = 4;
  std::uint32_t monoFillDivisor = 4;
  /// Carried to the job; no step reads the two poly fill values.
  std::uint32_t polyFill = 0;
  std::uint32_t polyFillDivisor = 4;
  bool desmear = true;
  bool loop = true;

  /// The ten settings of properties, each held to its definition's range.
  static AnalysisProperties Read(const Properties& properties) noexcept;
};

/// The library's working analysis: a background job brings the sample to
/// 44100 Hz, analyses it and marks itself finished.
///
/// Frame f is the N-sample block from sample f × hopSize of the working
/// planes; frames run from -overlap to overlap + hopCount, and frame f is
/// record f + overlap of frames.
class FftAnalysis final : public Analysis {
  VANTOR_OBJECT_CLASS(FftAnalysis, Analysis, "FftAnalysis")
 public:
  /// Lays out the frames of sample under properties; the job is not started.
  FftAnalysis(const Plan& plan, const Sample& sample, const AnalysisProperties& properties);
  /// Stops the job and waits for it before anything is freed.
  ~FftAnalysis() override;

  const AnalysisProgress& GetProgress() const override { return progress; }
  /// Clears running and waits for the job's thread.
  void Cancel() override;

  /// Starts the job on a task of its own.
  void Start(const AnalysisProperties& properties);

  /// Writes the spectra of frame into pairs: N (magnitude, phase) pairs of
  /// the mono or sum signal, then in stereo N of the difference signal.
  /// blocks is the caller's room for two N-float time blocks. It keeps no
  /// state, so any number of threads may generate frames of one analysis at
  /// once, each with its own buffers. Allocates nothing.
  void GenerateFrame2(std::int32_t frame, float* blocks, DSP::FFT::Complex* pairs) const noexcept;

  /// Names the working planes for the cache: the magic, frameEnd and the
  /// checksum of each channel's frameCount floats (0 for a mono one's second).
  std::array<std::uint32_t, 4> MakeFingerprint() const noexcept;
  /// The cache folder followed by the identity's four bytes in hex, least
  /// significant first.
  Vantor::WString MakeCachePath() const;

  /// Jobs that have passed their start gate and not yet ended, process-wide.
  static inline volatile unsigned int st_nactive = 0;
  /// How many jobs the gate lets run beside each other on processors:
  /// one processor is left to the rest of the program, but one job always runs.
  static unsigned int GateLimit(unsigned int processors) noexcept;
  /// The processor count the gate reads from now on; 0 gives back the system's.
  static void SetProcessorCount(unsigned int processors) noexcept;

  class Analyser;

  /// Brings the planes to 44100 Hz in resampled, unless they are at that rate already.
  void MakeWorkingPlanes();
  /// The analysis steps properties ask for, in the order they run, before
  /// FinishBG; the cache write only for a sample with an identity.
  static void AppendSteps(Analyser& analyser, const AnalysisProperties& properties);
  /// The marking steps: detection, the full marks at both ends, the gathering of nearby marks.
  static void AppendDetection(Analyser& analyser, const AnalysisProperties& properties);
  /// The steps after them: the fill of full frames, the gains, the packing
  /// and, for a sample with an identity, the cache write.
  static void AppendPacking(Analyser& analyser, const AnalysisProperties& properties);

  /// The working copy: 44100 Hz, frameCount the working length.
  Sample sample;
  /// 44100 / the source rate.
  double rateRatio;
  const Plan* fft;
  bool loop;
  /// The caller's record as it was passed in.
  Sample source;
  std::uint32_t hopSize;
  /// overlap + 1 + hopCount: one past the last frame index.
  std::uint32_t frameEnd;
  /// max(1, working length / hopSize).
  std::uint32_t hopCount;
  /// N / hopSize; the first frame index is -overlap.
  std::uint32_t overlap;
  std::uint32_t channelCount;
  /// The working planes when the job resamples.
  Vantor::Array<float> resampled;
  /// N/2 zeros: the reset row of frames before the first marked one.
  Vantor::Array<std::uint16_t> silentResetRow;
  /// channelCount × N ones: the gains of frames without gains of their own.
  Vantor::Array<float> unityGains;
  Vantor::Array<std::uint16_t> resetRows;
  Vantor::Array<float> gainRows;
  /// 2 × overlap + 1 + hopCount records.
  Vantor::Array<AnalysisFrame> frames;
  AnalysisProgress progress;
  /// Set from creation; cleared by Cancel and destruction. Every step polls it.
  std::atomic<bool> running{true};
  Vantor::Reference<Vantor::System::Task> task;
  Vantor::Debug::Profiler memoryProfiler;
  Vantor::Debug::Profiler cachedSizeProfiler;

 private:
  /// The job's body.
  void ProcessBG(const AnalysisProperties& properties);
  /// Waits while as many jobs as the gate allows are active, then counts this one.
  static void PassGate() noexcept;
  /// The last step: records the packed result's size and marks the analysis finished.
  void FinishBG();
};

}  // namespace Chrona
