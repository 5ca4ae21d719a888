/*
 * Runs the analysis of a sample on a background task. Create turns away samples with no working
 * length, builds the object with default frames and starts ProcessBG. That waits at a gate shared
 * by all jobs, brings the sample to the analysis rate, then queues the steps on an Analyser and
 * runs them, FinishBG last. Owner and worker share the running flag, which asks the steps to stop,
 * and the progress pair, through which the end is announced.
 */
#include "audio/timestretch/FftAnalysis.h"

#include "audio/dsp/Sample.h"
#include "audio/timestretch/Analyser.h"
#include "audio/timestretch/CacheFile.h"
#include "audio/timestretch/Log.h"
#include "audio/timestretch/Resample.h"
#include "framework/core/Checksum.h"
#include "framework/core/Conversions.h"
#include "framework/core/Hex.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/primitives/Thread.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <thread>

namespace Chrona {

namespace {

constexpr double kAnalysisRate = 44100.0;
/// The magic word that opens a cache file and its fingerprint.
constexpr std::uint32_t kCacheMagic = 0x965D8EFA;
/// How long a job at the start gate sleeps before it looks again.
constexpr unsigned int kGateSleepMs = 250;
constexpr double kMiB = 1048576.0;

// 0 means that no count was set, and the hardware is asked instead.
std::atomic<unsigned int> gProcessorCount{0};

unsigned int ProcessorCount() noexcept {
  const unsigned int set = gProcessorCount.load(std::memory_order_relaxed);
  return set ? set : std::thread::hardware_concurrency();
}

/// The length of source at the analysis rate, or 0 when it cannot be
/// analysed: a working length of at most N frames has no whole frame inside
/// the sample, so the first frames would start before the planes; a rate
/// that is not a positive number, or a length past the signed 32-bit frame
/// starts, has no working length at all.
std::uint32_t WorkingLength(const Sample& source, std::uint32_t points) noexcept {
  if (source.frameCount <= points || !(source.sampleRate > 0.0f)) return 0;
  // 4096 frames at 88200 Hz come to 2048, which is not more than 2048 points, so such a sample is
  // turned away although its source length passed the first test.
  const double length =
      static_cast<double>(source.frameCount) * (kAnalysisRate / static_cast<double>(source.sampleRate));
  // Tested before the cast, because converting a double that does not fit the integer type is
  // undefined. The negated form catches NaN too.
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
  // The property is an index into kThresholds, not the ratio itself, so it has to stay below the
  // table's size.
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
  // With 2048 points, a hop of 256 and 44100 frames, overlap is 8, hopCount 172 and frameEnd 181.
  // The frames array then has 189 entries, room for frames -8 to 180. The hop size must not be 0.
  overlap = points / hopSize;
  hopCount = std::max(1u, length / hopSize);
  frameEnd = overlap + hopCount + 1;
  unityGains = Vantor::Array<float>(channelCount * points);
  for (float& gain : unityGains) gain = 1.0f;
  silentResetRow = Vantor::Array<std::uint16_t>(points / 2);
  frames = Vantor::Array<AnalysisFrame>(2 * overlap + hopCount + 1);
  // Frames point into these two shared rows rather than copying them, so neither array may be
  // resized or replaced while a frame still uses it.
  for (AnalysisFrame& frame : frames) frame = {silentResetRow.GetData(), 0, unityGains.GetData()};
  // The planes are still those of the source here; MakeWorkingPlanes makes them match this length
  // on the worker.
  sample.frameCount = length;
}

// The task works on this object's members, so it has to end before they are destroyed.
FftAnalysis::~FftAnalysis() {
  running.store(false, std::memory_order_relaxed);
  task->Wait();
}

void FftAnalysis::Cancel() {
  running.store(false, std::memory_order_relaxed);
  task->Wait();
}

void FftAnalysis::Start(const AnalysisProperties& properties) {
  // The settings are copied into the task, as the caller's may be gone when it runs. It holds a
  // bare this, which the destructor's wait keeps valid.
  task = Vantor::System::Task::Create(
      [this, properties](const Vantor::System::Task::RunFlagStruct&) { ProcessBG(properties); },
      Vantor::System::kPriorityNormal);
}

// Leaves one processor free where there are more than two: 8 give 7, 3 give 2. An unknown count of
// 0 still lets one job through.
unsigned int FftAnalysis::GateLimit(unsigned int processors) noexcept { return processors > 2 ? processors - 1 : 1; }

void FftAnalysis::SetProcessorCount(unsigned int processors) noexcept {
  gProcessorCount.store(processors, std::memory_order_relaxed);
}

void FftAnalysis::PassGate() noexcept {
  // Test and count are two steps, so two jobs may pass together: a soft limit.
  const unsigned int limit = GateLimit(ProcessorCount());
  while (Vantor::System::AtomicLoad(st_nactive) >= limit) Vantor::System::SuspendThread(kGateSleepMs);
  // Takes the slot that ProcessBG gives back after the steps have run.
  Vantor::System::AtomicIncrement(st_nactive);
}

// A source already at the analysis rate and long enough is used in place, so its planes must stay
// valid while the worker reads them. Anything else is resampled into an array this object owns.
void FftAnalysis::MakeWorkingPlanes() {
  const std::uint32_t points = fft->size;
  if (source.sampleRate == static_cast<float>(kAnalysisRate) && source.frameCount >= points) return;
  constexpr std::uint32_t kPad = DSP::Sample::kPadding;
  // Both channels share one array, a slot each, with padding before and after the samples.
  const std::uint32_t slot = std::max(sample.frameCount, points) + 2 * kPad;
  resampled = Vantor::Array<float>(channelCount * slot);
  // Source frames per working frame: 2 for a source at 88200 Hz.
  const float step = source.sampleRate / static_cast<float>(kAnalysisRate);
  // Writing starts kPad into the slot, so this cap ends it at the slot's last entry and keeps the
  // left channel out of the right one's slot.
  const std::uint32_t count = std::min(ResampledCount(source.frameCount, step), slot - kPad);
  const float* planes[2] = {source.left, source.right};
  for (std::uint32_t channel = 0; channel < channelCount; ++channel)
    ResampleHermite(planes[channel], source.frameCount, step, resampled.GetData() + channel * slot + kPad, count);
  sample.left = resampled.GetData() + kPad;
  if (sample.stereo) sample.right = resampled.GetData() + slot + kPad;
}

// These words become the file's header as they stand, so the magic must stay first, where
// ReadCacheImage looks for it. The checksums cover the working planes, which therefore have to be
// made beforehand. Mono leaves the last word 0.
std::array<std::uint32_t, 4> FftAnalysis::MakeFingerprint() const noexcept {
  const auto plane = [this](const float* samples) {
    return Vantor::Data::CalculateChecksum32({reinterpret_cast<const unsigned char*>(samples),
                                              sample.frameCount * static_cast<unsigned int>(sizeof(float))});
  };
  return {kCacheMagic, frameEnd, plane(sample.left), sample.stereo ? plane(sample.right) : 0u};
}

Vantor::WString FftAnalysis::MakeCachePath() const {
  const std::uint32_t identity = sample.identity.GetValue();
  // The low byte comes first whatever the machine's byte order, so 0x11223344 is laid out as 44 33
  // 22 11.
  const unsigned char bytes[4] = {static_cast<unsigned char>(identity), static_cast<unsigned char>(identity >> 8),
                                  static_cast<unsigned char>(identity >> 16),
                                  static_cast<unsigned char>(identity >> 24)};
  Vantor::WString path(GetCachePath());
  // The digits follow the cache path directly, so any separator has to be part of that path.
  path.Append(Vantor::ToWString(Vantor::Data::BytesToHex({bytes, 4}, false).GetView()).GetView());
  return path;
}

void FftAnalysis::ProcessBG(const AnalysisProperties& properties) {
  namespace Debug = Vantor::Debug;
  Debug::Detail::Print(log, Debug::kLogTrace, "ProcessBG");
  const double started = DebugClock();
  PassGate();
  MakeWorkingPlanes();
  {
    // The steps refer to this local analyser, so they have to run inside its scope. Its end also
    // frees the working data before the elapsed time is taken.
    Analyser analyser(*this);
    analyser.fingerprint = MakeFingerprint();
    analyser.cachePath = MakeCachePath();
    AppendSteps(analyser, properties);
    analyser.steps.Append([this] { FinishBG(); });
    analyser.Run();
    const auto points = static_cast<double>(fft->size);
    // This size follows from the frame count, not from the packed rows: 189 mono frames of 2048
    // points record about 2.95 MiB.
    cachedSizeProfiler.Record(static_cast<double>(frames.GetSize()) * channelCount * points * 8.0 / kMiB);
    Vantor::System::AtomicDecrement(st_nactive);
  }
  const double elapsed = DebugClock() - started;
  Debug::Detail::Print(log, Debug::kLogTrace, "ProcessBG", Vantor::ToCString(elapsed, 3));
}

void FftAnalysis::AppendSteps(Analyser& analyser, const AnalysisProperties& properties) {
  AppendDetection(analyser, properties);
  AppendPacking(analyser, properties);
}

void FftAnalysis::AppendDetection(Analyser& analyser, const AnalysisProperties& properties) {
  analyser.steps.Append([&analyser, properties] {
    analyser.Detect(properties.horizontalAverage, properties.verticalAverageWidth, properties.threshold);
  });
  analyser.steps.Append([&analyser] { analyser.InsertFirst(); });
  if (properties.snap != 0)
    analyser.steps.Append([&analyser, snap = properties.snap] { analyser.HorizontalSnap(snap); });
}

// The order counts: filling comes before Enhance so that the added marks get gains too, and Fold
// comes before the cache step, which stores the packed rows.
void FftAnalysis::AppendPacking(Analyser& analyser, const AnalysisProperties& properties) {
  if (properties.monoFillDivisor != 0)
    analyser.steps.Append([&analyser, divisor = properties.monoFillDivisor] { analyser.MonoFill(divisor); });
  if (properties.desmear) analyser.steps.Append([&analyser] { analyser.Enhance(analyser.analysis.channelCount); });
  analyser.steps.Append([&analyser] { analyser.Fold(); });
  // The file is named after the identity, so a sample with the empty key is not cached.
  if (analyser.analysis.sample.identity != Vantor::Key32())
    analyser.steps.Append(
        [&analyser] { WriteCacheFile(analyser.analysis, analyser.fingerprint, analyser.cachePath.GetView()); });
}

void FftAnalysis::FinishBG() {
  const double bytes = static_cast<double>(resetRows.GetSize()) * sizeof(std::uint16_t) +
                       static_cast<double>(frames.GetSize()) * sizeof(AnalysisFrame) +
                       static_cast<double>(gainRows.GetSize()) * sizeof(float);
  memoryProfiler.Record(bytes / kMiB);
  progress.fraction.store(1.0f, std::memory_order_relaxed);
  // Stored last and with release order: a reader that sees true through an acquiring load also
  // sees the results written before it.
  progress.finished.store(true, std::memory_order_release);
}

Analysis* Analysis::Create(const Sample& sample, const Properties& properties) {
  Library& library = Detail::UseLibrary();
  // The same test gives the constructor its length, so an FftAnalysis is not built here with a
  // length of 0.
  if (WorkingLength(sample, library.sharedPlan.size) == 0) return &library.nullAnalysis;
  const AnalysisProperties settings = AnalysisProperties::Read(properties);
  auto* analysis = new (Vantor::Heap{}) FftAnalysis(library.sharedPlan, sample, settings);
  try {
    // Started only once the object is fully built, as the task may begin at once.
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
