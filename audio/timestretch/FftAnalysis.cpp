#include "audio/timestretch/FftAnalysis.h"

#include "audio/timestretch/Log.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Chrona {

namespace {

constexpr double kAnalysisRate = 44100.0;

/// The length of source at the analysis rate, or 0 when it cannot be
/// analysed: a working length of at most N frames has no whole frame inside
/// the sample, so the first frames would start before the planes; a rate
/// that is not a positive number, or a length past the signed 32-bit frame
/// starts, has no working length at all.
std::uint32_t WorkingLength(const Sample& source, std::uint32_t points) noexcept {
  if (source.frameCount <= points || !(source.sampleRate > 0.0f)) return 0;
  const double length =
      static_cast<double>(source.frameCount) * (kAnalysisRate / static_cast<double>(source.sampleRate));
  if (!(length < static_cast<double>(std::numeric_limits<std::int32_t>::max()))) return 0;
  const auto frames = static_cast<std::uint32_t>(length);
  return frames > points ? frames : 0;
}

}  // namespace

AnalysisProperties AnalysisProperties::Read(const Properties& properties) noexcept {
  using namespace Detail;
  const auto value = [&](const PropertyDef& definition) {
    return static_cast<std::uint32_t>(ReadProperty(properties, definition));
  };
  AnalysisProperties result;
  result.hopSize = value(kHopSize);
  result.horizontalAverage = value(kHorizontalAverage);
  result.verticalAverageWidth = value(kVerticalAverageWidth);
  result.threshold = kThresholds[value(kThreshold)];
  result.snap = value(kSnap);
  result.monoFillDivisor = value(kMonoFill);
  result.polyFill = value(kFill);
  result.polyFillDivisor = value(kFillDiv);
  result.desmear = value(kEnhance) != 0;
  result.loop = value(kLoop) != 0;
  return result;
}

FftAnalysis::FftAnalysis(const Plan& plan, const Sample& from, const AnalysisProperties& properties)
    : sample(from),
      rateRatio(kAnalysisRate / static_cast<double>(from.sampleRate)),
      fft(&plan),
      loop(properties.loop),
      source(from),
      hopSize(properties.hopSize),
      channelCount(from.stereo ? 2 : 1),
      memoryProfiler(log, Vantor::CStringView("Analysis/Memory"), 2),
      cachedSizeProfiler(log, Vantor::CStringView("Analysis/CachedSize"), 2) {
  sample.sampleRate = static_cast<float>(kAnalysisRate);
  const std::uint32_t length = WorkingLength(from, plan.size);
  const std::uint32_t points = plan.size;
  overlap = points / hopSize;
  hopCount = std::max(1u, length / hopSize);
  frameEnd = overlap + hopCount + 1;
  unityGains = Vantor::Array<float>(channelCount * points);
  for (float& gain : unityGains) gain = 1.0f;
  silentResetRow = Vantor::Array<std::uint16_t>(points / 2);
  frames = Vantor::Array<AnalysisFrame>(2 * overlap + hopCount + 1);
  for (AnalysisFrame& frame : frames) frame = {silentResetRow.GetData(), 0, unityGains.GetData()};
  sample.frameCount = length;
}

FftAnalysis::~FftAnalysis() {
  running.store(false, std::memory_order_relaxed);
  task->Wait();
}

void FftAnalysis::Cancel() {
  running.store(false, std::memory_order_relaxed);
  task->Wait();
}

void FftAnalysis::Start(const AnalysisProperties& properties) {
  task = Vantor::System::Task::Create(
      [this, properties](const Vantor::System::Task::RunFlagStruct&) { ProcessBG(properties); },
      Vantor::System::kPriorityNormal);
}

void FftAnalysis::ProcessBG(const AnalysisProperties&) {
  progress.fraction.store(1.0f, std::memory_order_relaxed);
  progress.finished.store(true, std::memory_order_release);
}

Analysis* Analysis::Create(const Sample& sample, const Properties& properties) {
  Library& library = Detail::UseLibrary();
  if (WorkingLength(sample, library.sharedPlan.size) == 0) return &library.nullAnalysis;
  const AnalysisProperties settings = AnalysisProperties::Read(properties);
  auto* analysis = new (Vantor::Heap{}) FftAnalysis(library.sharedPlan, sample, settings);
  try {
    analysis->Start(settings);
  } catch (...) {
    // Counted once and let go, which frees it.
    analysis->Retain();
    analysis->Release();
    throw;
  }
  return analysis;
}

}  // namespace Chrona
