/*
 * Sets up the storage of an analysis, runs its steps in order and publishes its end on
 * destruction; the frame buffer regenerates spectra only when the requested frame changes.
 */
#include "audio/timestretch/Analyser.h"

namespace Chrona {

namespace {
/// Room for the longest step list, so building it never moves a step.
constexpr unsigned int kStepCapacity = 8;
}  // namespace

FftAnalysis::Analyser::Analyser(FftAnalysis& of) : analysis(of), plan(of.fft->transform), binCount(of.fft->size / 2) {
  const unsigned int records = analysis.frames.GetSize();
  markStorage = Vantor::Array<std::uint16_t>(records * binCount);
  syncInfos = Vantor::Array<SyncInfo>(records);
  for (unsigned int i = 0; i < records; ++i) {
    // Row i starts at i * binCount: with 1024 bins, record 2 begins at 2048. The gains are one
    // shared row, so a write needs WritableGains first.
    syncInfos[i].marks = markStorage.GetData() + i * binCount;
    syncInfos[i].gains = analysis.unityGains.GetData();
  }
  steps.Reserve(kStepCapacity);
}

FftAnalysis::Analyser::~Analyser() {
  analysis.progress.fraction.store(1.0f, std::memory_order_relaxed);
  // The release store comes last, so a reader that acquires finished as true also sees fraction at
  // 1.
  analysis.progress.finished.store(true, std::memory_order_release);
  while (!steps.Empty()) steps.Pop();
}

void FftAnalysis::Analyser::Run() {
  for (auto& step : steps)
    if (analysis.running.load(std::memory_order_relaxed)) step();
}

FftAnalysis::Analyser::RawFrameBuffer::RawFrameBuffer(const FftAnalysis& of, const FrameGenerator* generator)
    : analysis(&of),
      generate(generator),
      blocks(2 * of.fft->size),
      midBlock(blocks.GetData()),
      sideBlock(blocks.GetData() + of.fft->size),
      spectrum(of.fft->size * of.channelCount) {}

// The returned pointer is the same for every frame, so a request for another frame overwrites the
// earlier spectra.
const DSP::FFT::Complex* FftAnalysis::Analyser::RawFrameBuffer::Request(std::int32_t frame) noexcept {
  if (frame != cachedFrame) {
    cachedFrame = frame;
    ++generatedCount;
    if (generate)
      (*generate)(frame, midBlock, spectrum.GetData());
    else
      analysis->GenerateFrame2(frame, midBlock, spectrum.GetData());
  }
  return spectrum.GetData();
}

}  // namespace Chrona
