#pragma once

#include "audio/dsp/FFT.h"
#include "audio/timestretch/FftAnalysis.h"
#include "framework/core/Array.h"
#include "framework/core/Function.h"

#include <array>
#include <cstdint>

namespace Chrona {

/// The working state of one analysis job and its list of steps. It lives on
/// the job's stack for the length of the job; its end marks the analysis
/// finished, whether the steps ran or were cancelled.
class FftAnalysis::Analyser {
 public:
  /// The marks of one frame record while the job runs.
  struct SyncInfo {
    /// binCount marks, each 0 or 1.
    std::uint16_t* marks = nullptr;
    /// 1 when every bin of the frame is marked.
    std::uint16_t fullSync = 0;
    /// channelCount × N factors: the analysis's unityGains, or a private row of gainStorage.
    float* gains = nullptr;
    std::uint16_t markCount = 0;
  };

  /// Makes the pairs of a frame, as GenerateFrame2 does: frame, room for two
  /// time blocks, N × channelCount pairs.
  using FrameGenerator = Vantor::FnOfType<void(std::int32_t, float*, DSP::FFT::Complex*)>;

  /// One consumer's frame: the spectra of the frame asked for last, made
  /// again only when another frame is asked for. Not shared between threads.
  class RawFrameBuffer {
   public:
    static constexpr std::int32_t kNoFrame = 0x7FFFFFFF;

    /// Generates with generate when it is set, else with the analysis's GenerateFrame2.
    explicit RawFrameBuffer(const FftAnalysis& analysis, const FrameGenerator* generate = nullptr);

    /// The N × channelCount pairs of frame.
    const DSP::FFT::Complex* Request(std::int32_t frame) noexcept;

    const FftAnalysis* analysis;
    const FrameGenerator* generate;
    std::int32_t cachedFrame = kNoFrame;
    /// The mono or sum block, then the difference block, one after the other.
    Vantor::Array<float> blocks;
    float* midBlock;
    float* sideBlock;
    Vantor::Array<DSP::FFT::Complex> spectrum;
    std::uint32_t generatedCount = 0;
  };

  /// 1/65535 in single precision: keeps silence from dividing by zero.
  static constexpr float kEpsilon = 1.0f / 65535.0f;

  explicit Analyser(FftAnalysis& analysis);
  /// Marks the analysis finished, then ends the steps from the last.
  ~Analyser();

  Analyser(const Analyser&) = delete;
  Analyser& operator=(const Analyser&) = delete;

  /// Runs the steps in order, each only while the analysis is still running.
  void Run();

  /// The record of frame f (f from -overlap).
  SyncInfo& Record(std::int32_t frame) noexcept {
    return syncInfos[frame + static_cast<std::int32_t>(analysis.overlap)];
  }
  /// A frame buffer of the steps, over generateFrame when it is set.
  RawFrameBuffer MakeFrameBuffer() const { return RawFrameBuffer(analysis, FrameSource()); }
  /// generateFrame when it is set, else null: the analysis's own frames.
  const FrameGenerator* FrameSource() const noexcept { return generateFrame ? &generateFrame : nullptr; }

  // The only writers of the marks: each keeps markCount, fullSync and
  // markedFrameCount true to the marks.
  void SetMark(SyncInfo& record, unsigned int bin) noexcept;
  void ClearMark(SyncInfo& record, unsigned int bin) noexcept;
  void Fill(SyncInfo& record) noexcept;
  void Empty(SyncInfo& record) noexcept;

  /// Marks bin k of frame j where the mean magnitude of the band k - width ..
  /// k + width is above threshold times the mean of that band over the
  /// horizontalAverage frames before; of the marks of one bin within that many
  /// frames only the last stays. Stops after the frame in hand on a cancel.
  void Detect(unsigned int horizontalAverage, unsigned int verticalWidth, float threshold);
  /// A full mark on the frame centred on the sample's first sample and on the
  /// one centred on the end of its last whole hop, with the other marks of
  /// the block after each cleared.
  void InsertFirst() noexcept;
  /// Gathers the marks within snap frames of a marked frame into the frame
  /// of the window with the most marks.
  void HorizontalSnap(unsigned int snap) noexcept;

  /// Makes every frame from 0 on with at least N / divisor marked bins full.
  void MonoFill(unsigned int divisor) noexcept;
  /// The record's private gain row, made of ones at the end of gainStorage
  /// on its first use.
  float* WritableGains(SyncInfo& record);
  /// Gives every marked index gains: in the block before the transient the
  /// index is held to its magnitude one block earlier; in the transient frame
  /// it takes half of what was taken away, 1.5 to 8 times its own magnitude.
  /// Over channels 0 .. channels - 1 (1: mono or sum, 2: and difference).
  void Enhance(unsigned int channels);
  /// Packs the marks and gains into the analysis's frames, resetRows and
  /// gainRows, in groups of 4 bins, marked frames only.
  void Fold();

  FftAnalysis& analysis;
  const DSP::FFT::Plan& plan;
  /// binCount marks per frame record.
  Vantor::Array<std::uint16_t> markStorage;
  Vantor::Array<float> gainStorage;
  Vantor::Array<SyncInfo> syncInfos;
  std::uint32_t binCount;
  std::uint32_t markedFrameCount = 0;
  Vantor::Array<Vantor::FnOfType<void()>> steps;
  /// What the cache file is written under and opens with.
  std::array<std::uint32_t, 4> fingerprint = {};
  Vantor::WString cachePath;
  /// Where the steps' frames come from when set; the analysis's frames otherwise.
  FrameGenerator generateFrame;

 private:
  /// gainStorage moved to a buffer of capacity, the private rows pointed at
  /// their new places.
  void MoveGains(unsigned int capacity);
};

}  // namespace Chrona
