/*
 * Sharpens marked frames through gains per bin: the frames leading up to a mark are held down to
 * an earlier level, and the marked frame is raised in return. MonoFill first widens well marked
 * frames to full marks, which Enhance then acts on. The gain rows lie in one growing array that
 * the sync records point into. Records without a row share the unity row until WritableGains gives
 * them their own.
 */
#include "audio/timestretch/Analyser.h"
#include "audio/timestretch/Log.h"
#include "framework/core/Conversions.h"
#include "framework/system/DebugPrint.h"

#include <algorithm>
#include <cstdint>
#include <deque>

namespace Chrona {

namespace {

// Limits for the gain of a marked bin that is not silent; it is raised by half at the least, even
// when nothing was taken from the frames before it.
constexpr float kLeastTransientGain = 1.5f;
constexpr float kMostTransientGain = 8.0f;

}  // namespace

void FftAnalysis::Analyser::MonoFill(unsigned int divisor) noexcept {
  // With 2048 points and a divisor of 8, a frame needs 256 marks to be filled. The divisor must
  // not be 0; AppendPacking leaves the step out in that case.
  const unsigned int least = plan.GetSize() / divisor;
  for (std::int32_t f = 0; f < static_cast<std::int32_t>(analysis.frameEnd); ++f)
    if (Record(f).markCount >= least) Fill(Record(f));
}

// Moves the rows to a larger array and shifts the records' pointers by the same offsets. The old
// array has to stay in place until the loop is done, because the offsets are measured from its
// start. The capacity must hold at least the rows in use.
void FftAnalysis::Analyser::MoveGains(unsigned int capacity) {
  Vantor::Array<float> moved;
  moved.Reserve(capacity);
  moved.SetSizeForOverwrite(gainStorage.GetSize());
  std::copy(gainStorage.begin(), gainStorage.end(), moved.GetData());
  const float* unity = analysis.unityGains.GetData();
  for (SyncInfo& record : syncInfos)
    if (record.gains != unity) record.gains = moved.GetData() + (record.gains - gainStorage.GetData());
  gainStorage = std::move(moved);
}

// Gives a record its own row on first use and returns the existing one later. The pointer is good
// only until another record gets its first row, as that may move them all, so Enhance asks again
// for each frame.
float* FftAnalysis::Analyser::WritableGains(SyncInfo& record) {
  if (record.gains != analysis.unityGains.GetData()) return record.gains;
  const unsigned int row = plan.GetSize() * analysis.channelCount;
  const unsigned int start = gainStorage.GetSize();
  // Room is made through MoveGains before the resize, since a move must redirect the records.
  // Doubling keeps moves few: 8192 gains in use plus a row of 4096 reserve 24580.
  if (gainStorage.GetCapacity() < start + row) MoveGains((2 * (start + row)) | 4);
  gainStorage.SetSizeForOverwrite(start + row);
  float* gains = gainStorage.GetData() + start;
  // Starting at 1 leaves the bins that are not marked at their level.
  std::fill_n(gains, row, 1.0f);
  record.gains = gains;
  return gains;
}

void FftAnalysis::Analyser::Enhance(unsigned int channels) {
  const double started = DebugClock();
  const unsigned int points = plan.GetSize();
  const auto overlap = static_cast<std::int32_t>(analysis.overlap);
  const auto frameEnd = static_cast<std::int32_t>(analysis.frameEnd);
  const float step = 0.4f / static_cast<float>(frameEnd);
  const auto marked = static_cast<unsigned int>(
      std::count_if(syncInfos.begin(), syncInfos.end(), [](const SyncInfo& record) { return record.markCount != 0; }));
  // Room for 4 rows per marked frame, so the rows rarely move while they are written.
  // A reservation past what an array holds is left to the rows' own growth.
  const std::uint64_t reserve = std::uint64_t{4} * marked * analysis.channelCount * points;
  if (gainStorage.GetCapacity() < reserve && reserve <= Vantor::Detail::ArrayCore::kMaxSize)
    MoveGains(static_cast<unsigned int>(reserve));
  // Frame m goes to history buffer m - start, so the frames of one transient
  // frame are generated once for all its marked indices.
  std::deque<RawFrameBuffer> history;
  for (std::int32_t i = 0; i < overlap; ++i) history.emplace_back(analysis, FrameSource());
  RawFrameBuffer transient = MakeFrameBuffer();
  float reference[2];
  float excess[2];
  for (std::int32_t j = 0; j < frameEnd; ++j) {
    // With an overlap of 8, frame 20 looks at frames 12 to 19 in history buffers 0 to 7. Frame 0
    // has nothing before it, so its excess stays 0.
    const std::int32_t start = std::max(0, j - overlap);
    SyncInfo& record = Record(j);
    for (unsigned int k = 0; k < points; ++k) {
      // Bins from binCount up have no marks of their own and follow the record's full sync.
      if ((k < binCount ? record.marks[k] : record.fullSync) == 0) continue;
      const DSP::FFT::Complex* first = history[0].Request(start);
      for (unsigned int c = 0; c < channels; ++c) {
        // The level to hold is that of the window's earliest frame, taken for each channel on its
        // own.
        reference[c] = first[c * points + k].Get<0>();
        excess[c] = 0.0f;
      }
      for (std::int32_t m = start; m < j; ++m) {
        float* gains = WritableGains(Record(m));
        const DSP::FFT::Complex* pairs = history[m - start].Request(m);
        for (unsigned int c = 0; c < channels; ++c) {
          const unsigned int i = c * points + k;
          const float value = gains[i] * pairs[i].Get<0>();
          const float held = std::min(reference[c], value);
          gains[i] = value != 0.0f ? held / value : 0.0f;
          excess[c] += value - held;
        }
      }
      const DSP::FFT::Complex* pairs = transient.Request(j);
      float* gains = WritableGains(record);
      for (unsigned int c = 0; c < channels; ++c) {
        const unsigned int i = c * points + k;
        const float magnitude = pairs[i].Get<0>();
        // Half of what the earlier frames gave up goes into the marked one. An excess of 10 over a
        // magnitude of 2 gives about 2.5, which lies inside the limits; a silent bin gets 0.
        gains[i] =
            magnitude == 0.0f
                ? 0.0f
                : std::min(std::max((0.5f * excess[c] + 0.5f * kEpsilon) / (magnitude + kEpsilon), kLeastTransientGain),
                           kMostTransientGain);
      }
    }
    auto& fraction = analysis.progress.fraction;
    fraction.store(fraction.load(std::memory_order_relaxed) + step, std::memory_order_relaxed);
    if (!analysis.running.load(std::memory_order_relaxed)) break;
  }
  unsigned int generated = 0;
  for (const RawFrameBuffer& buffer : history) generated += buffer.generatedCount;
  namespace Debug = Vantor::Debug;
  Debug::Detail::Print(log, Debug::kLogTrace, "ngen", Vantor::ToCString(generated));
  // Cleared before the clock is read, so the printed time includes freeing the buffers.
  history.clear();
  Debug::Detail::Print(log, Debug::kLogTrace, "Enhance", Vantor::ToCString(DebugClock() - started, 3));
}

}  // namespace Chrona
