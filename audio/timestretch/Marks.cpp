/*
 * Changes the per-bin marks of a record while keeping three summaries in step: its mark count, its
 * full flag and the number of records with at least one mark. Fold sizes its reset rows by that
 * last number, so marks should be changed through these functions.
 */
#include "audio/timestretch/Analyser.h"

#include <algorithm>

namespace Chrona {

void FftAnalysis::Analyser::SetMark(SyncInfo& record, unsigned int bin) noexcept {
  // Setting a bin twice must not count it twice.
  if (record.marks[bin] != 0) return;
  if (record.markCount == 0) ++markedFrameCount;
  record.marks[bin] = 1;
  ++record.markCount;
  record.fullSync = record.markCount == binCount ? 1 : 0;
}

void FftAnalysis::Analyser::ClearMark(SyncInfo& record, unsigned int bin) noexcept {
  if (record.marks[bin] == 0) return;
  record.marks[bin] = 0;
  --record.markCount;
  record.fullSync = 0;
  if (record.markCount == 0) --markedFrameCount;
}

void FftAnalysis::Analyser::Fill(SyncInfo& record) noexcept {
  // Test the old count before it is overwritten.
  if (record.markCount == 0) ++markedFrameCount;
  std::fill_n(record.marks, binCount, std::uint16_t{1});
  record.markCount = static_cast<std::uint16_t>(binCount);
  record.fullSync = 1;
}

void FftAnalysis::Analyser::Empty(SyncInfo& record) noexcept {
  if (record.markCount != 0) --markedFrameCount;
  std::fill_n(record.marks, binCount, std::uint16_t{0});
  record.markCount = 0;
  record.fullSync = 0;
}

}  // namespace Chrona
