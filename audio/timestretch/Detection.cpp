/*
 * Finds the bins where a frame is suddenly louder than its recent past and marks them in the
 * frames' sync records. Detect sets the marks, InsertFirst then replaces those near both ends of
 * the sample with full marks, and HorizontalSnap gathers what neighbouring frames hold into one of
 * them. All three work on the same records, so their order matters.
 */
#include "audio/network/MovingAverage.h"
#include "audio/timestretch/Analyser.h"

#include <algorithm>
#include <cstdint>

namespace Chrona {

namespace {

/// The mean magnitude of bins lo .. hi - 1 of the first channel.
float BandMean(const DSP::FFT::Complex* pairs, unsigned int lo, unsigned int hi) noexcept {
  float sum = 0.0f;
  for (unsigned int i = lo; i < hi; ++i) sum += pairs[i].Get<0>();
  return sum / static_cast<float>(hi - lo);
}

}  // namespace

void FftAnalysis::Analyser::Detect(unsigned int horizontalAverage, unsigned int verticalWidth, float threshold) {
  const auto overlap = static_cast<std::int32_t>(analysis.overlap);
  const auto frameEnd = static_cast<std::int32_t>(analysis.frameEnd);
  const auto history = static_cast<std::int32_t>(horizontalAverage);
  const unsigned int points = plan.GetSize();
  RawFrameBuffer buffer = MakeFrameBuffer();
  Vantor::Array<DSP::MovingAverage<float>> averages(binCount);
  const DSP::FFT::Complex* first = buffer.Request(-overlap);
  // Frame -overlap only seeds the averages, which is why the loop starts one frame later.
  for (unsigned int k = 0; k < binCount; ++k) averages[k].SetSize(horizontalAverage, first[k].Get<0>());
  const float step = 0.6f / static_cast<float>(frameEnd);
  for (std::int32_t j = 1 - overlap; j < frameEnd - 1; ++j) {
    const DSP::FFT::Complex* pairs = buffer.Request(j);
    // A new mark clears the same bin in the frames just before it, so the latest of a close run
    // survives. With a history of 4, a mark in frame 10 clears frames 7 to 9. Frames before 0 are
    // left alone.
    const std::int32_t clearFrom = j - history < 0 ? 0 : j - history + 1;
    SyncInfo& record = Record(j);
    for (unsigned int k = 0; k < binCount; ++k) {
      // The band is cut at the edges and averaged over what is left: with a width of 2, bin 1 uses
      // bins 0 to 3.
      const unsigned int lo = k > verticalWidth ? k - verticalWidth : 0;
      const unsigned int hi = std::min(k + verticalWidth + 1, points);
      const float band = BandMean(pairs, lo, hi);
      // A NaN ratio fails the comparison and marks nothing.
      if ((band + kEpsilon) / (averages[k].GetAverage() + kEpsilon) > threshold) {
        SetMark(record, k);
        for (std::int32_t m = clearFrom; m < j; ++m) ClearMark(Record(m), k);
      }
      // Pushed after the test, so a frame does not weigh in the average it is compared with.
      averages[k].Push(band);
    }
    auto& fraction = analysis.progress.fraction;
    fraction.store(fraction.load(std::memory_order_relaxed) + step, std::memory_order_relaxed);
    if (!analysis.running.load(std::memory_order_relaxed)) return;
  }
}

// Empties one overlap's worth of frames around each end and fully marks the first of them. With an
// overlap of 8 and 100 hops, frames -4 to 3 and 96 to 103 are emptied, then -4 and 96 filled.
void FftAnalysis::Analyser::InsertFirst() noexcept {
  const auto block = static_cast<std::int32_t>(analysis.overlap);
  const std::int32_t half = block / 2;
  const auto fullMarkAt = [&](std::int32_t from) {
    for (std::int32_t f = from; f < from + block; ++f) Empty(Record(f));
    Fill(Record(from));
  };
  fullMarkAt(-half);
  fullMarkAt(static_cast<std::int32_t>(analysis.hopCount) - half);
}

void FftAnalysis::Analyser::HorizontalSnap(unsigned int snap) noexcept {
  const auto reach = static_cast<std::int32_t>(snap);
  const auto frameEnd = static_cast<std::int32_t>(analysis.frameEnd);
  for (std::int32_t c = reach; c < frameEnd - reach;) {
    if (Record(c).markCount == 0) {
      ++c;
      continue;
    }
    // The search starts at c and needs a strictly higher count, so c wins a tie with any
    // neighbour.
    std::int32_t best = c;
    for (std::int32_t m = c - reach; m <= c + reach; ++m)
      if (Record(m).markCount > Record(best).markCount) best = m;
    SyncInfo& target = Record(best);
    for (std::int32_t m = c - reach; m <= c + reach; ++m) {
      if (m == best) continue;  // Clearing and setting its own marks changes nothing.
      SyncInfo& from = Record(m);
      for (unsigned int k = 0; k < binCount && from.markCount != 0; ++k) {
        if (from.marks[k] == 0) continue;
        ClearMark(from, k);
        SetMark(target, k);
      }
    }
    // With a snap of 2, frame 10 gathers frames 8 to 12 and the scan goes on at 13, whose own
    // window reaches back to 11.
    c += reach + 1;
  }
}

}  // namespace Chrona
