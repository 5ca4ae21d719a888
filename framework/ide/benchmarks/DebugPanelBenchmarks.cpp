// The debug panel's log view at its busiest frame: 512 lines arrived since the
// last tick (a whole ring), all read through a filter of one namespace, and
// the rows trimmed from 768 to the newest 256. The lines are logged outside
// the timed part; "tick_share" is the share of the 25 ms tick one clock call
// takes.

#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/ide/DebugPanel.h"
#include "framework/system/DebugPrint.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace Vantor::IDE {
namespace {

Debug::Namespace gBenchmarkLog("DebugPanelBenchmark", Debug::kRingOutput);

void LogClockOf512NewLines(benchmark::State& state) {
  GLX::Testing::HeadlessLibrary headless;
  Object owner;
  Reference<Debug::Library> log(&Debug::Enable(owner, Reference<System::File>()));
  Data::Dynamic settings;
  Reference<DebugPanel::LogView> view(new (Heap{}) DebugPanel::LogView(settings));
  const unsigned int filter[2] = {1, gBenchmarkLog.GetKey().GetValue()};
  view->SetFilter(
      Detail::DecodeLogFilter(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(filter), 8)));
  // A full list to start from, so every timed call trims.
  for (unsigned int i = 0; i < Debug::kRingSize; ++i) Debug::Detail::Print(gBenchmarkLog, 0, "voice", i);
  view->OnClock(0.025f);
  for (auto _ : state) {
    for (unsigned int i = 0; i < Debug::kRingSize; ++i)
      Debug::Detail::Print(gBenchmarkLog, 0, "voice", i, "started at", 0.5 * i);
    const auto start = std::chrono::steady_clock::now();
    view->OnClock(0.025f);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  Vantor::Testing::SetTickShare(state);
  if (view->GetRows().GetSize() != DebugPanel::LogView::kKeptRows)
    state.SkipWithError("the rows were not trimmed to 256");
}
BENCHMARK(LogClockOf512NewLines)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::IDE
