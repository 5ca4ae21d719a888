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
    const float* gains = nullptr;
    std::uint16_t markCount = 0;
  };

  /// One consumer's frame: the spectra of the frame asked for last, made
  /// again only when another frame is asked for. Not shared between threads.
  class RawFrameBuffer {
   public:
    static constexpr std::int32_t kNoFrame = 0x7FFFFFFF;

    explicit RawFrameBuffer(const FftAnalysis& analysis);

    /// The N × channelCount pairs of frame.
    const DSP::FFT::Complex* Request(std::int32_t frame) noexcept;

    const FftAnalysis* analysis;
    std::int32_t cachedFrame = kNoFrame;
    /// The mono or sum block, then the difference block, one after the other.
    Vantor::Array<float> blocks;
    float* midBlock;
    float* sideBlock;
    Vantor::Array<DSP::FFT::Complex> spectrum;
    std::uint32_t generatedCount = 0;
  };

  explicit Analyser(FftAnalysis& analysis);
  /// Marks the analysis finished, then ends the steps from the last.
  ~Analyser();

  Analyser(const Analyser&) = delete;
  Analyser& operator=(const Analyser&) = delete;

  /// Runs the steps in order, each only while the analysis is still running.
  void Run();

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
};

}  // namespace Chrona
