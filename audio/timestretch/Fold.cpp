/*
 * Packs the per-bin marks and gains of the analysis records into rows a quarter as wide, then
 * publishes the row pointers in the analysis's frames. A reset row holds, for each band, the index
 * of the latest record that marked it, so unmarked records can share the row before them. This
 * runs after marking is finished: it repoints each record's marks at packed indices, which the
 * per-bin mark functions can't work on.
 */
#include "audio/timestretch/Analyser.h"
#include "audio/timestretch/Log.h"
#include "framework/core/Conversions.h"
#include "framework/system/DebugPrint.h"

#include <algorithm>
#include <cstdint>

namespace Chrona {

namespace {

/// Bins, and gains, are packed in groups of this many.
constexpr unsigned int kBand = 4;

}  // namespace

void FftAnalysis::Analyser::Fold() {
  const double started = DebugClock();
  const unsigned int points = plan.GetSize();
  const unsigned int resetWidth = points / (2 * kBand);
  const unsigned int gainWidth = points / kBand;
  const unsigned int channels = analysis.channelCount;
  // One row per marked record, so markedFrameCount must be exact; 2048 points give 256 entries a
  // row.
  analysis.resetRows = Vantor::Array<std::uint16_t>(markedFrameCount * resetWidth);
  analysis.gainRows = Vantor::Array<float>(gainStorage.GetSize() / kBand);
  const float* unity = analysis.unityGains.GetData();
  std::uint16_t* previous = analysis.silentResetRow.GetData();
  std::uint16_t* resetRow = analysis.resetRows.GetData();
  float* gainRow = analysis.gainRows.GetData();
  std::uint16_t lastFull = 0;
  for (unsigned int i = 0; i < syncInfos.GetSize(); ++i) {
    SyncInfo& record = syncInfos[i];
    // Record indices from 65536 on wrap: the rows and the cache keep 16 bits.
    const auto index = static_cast<std::uint16_t>(i);
    if (record.markCount != 0) {
      for (unsigned int e = 0; e < resetWidth; ++e) {
        const std::uint16_t* band = record.marks + kBand * e;
        // In record 7, band marks 0, 0, 1, 0 store 7; an unmarked band keeps its earlier index,
        // say 3.
        resetRow[e] =
            std::any_of(band, band + kBand, [](std::uint16_t mark) { return mark != 0; }) ? index : previous[e];
      }
      previous = resetRow;
      record.marks = resetRow;
      resetRow += resetWidth;
      // Read the flag before it is overwritten below with the index of the last full record, 0
      // until there is one.
      if (record.fullSync != 0) lastFull = index;
    } else {
      record.marks = previous;
    }
    record.fullSync = lastFull;
    // Records on the shared unity gains keep that pointer and use up no row.
    if (record.gains != unity) {
      for (unsigned int c = 0; c < channels; ++c)
        for (unsigned int e = 0; e < gainWidth; ++e) {
          const float* group = record.gains + c * points + kBand * e;
          gainRow[c * gainWidth + e] = (group[0] + group[1] + group[2] + group[3]) * 0.25f;
        }
      record.gains = gainRow;
      gainRow += channels * gainWidth;
    }
  }
  for (unsigned int i = 0; i < syncInfos.GetSize(); ++i)
    analysis.frames[i] = {syncInfos[i].marks, syncInfos[i].fullSync, syncInfos[i].gains};
  namespace Debug = Vantor::Debug;
  Debug::Detail::Print(log, Debug::kLogTrace, "Fold", Vantor::ToCString(DebugClock() - started, 3));
}

}  // namespace Chrona
