// One desktop frame during an in-window drag, as a share of the 25 ms tick
// ("tick_share"): the drag cursor follows the mouse and the manager tests
// whether the drag left the window. The drag's type has no file handler, the
// steady state of every drag that stays a drag. "heap_calls_per_frame"
// counts the C heap calls of 100 watched frames, per frame.

#include "framework/core/ObjectOf.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/WindowProcessor.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"
#include "instrument/ui/DragManager.h"

#include <benchmark/benchmark.h>

namespace Plexa {
namespace {

constexpr int kWatchedFrames = 100;

void DraggingFrame(benchmark::State& state) {
  Vantor::GLX::Testing::HeadlessLibrary headless;
  {
    Vantor::Reference<DragManager, false> drags(&DragManager::Aquire());
    Vantor::Reference<Vantor::GLX::Object> source(new (Vantor::Heap{}) Vantor::GLX::Object());
    Vantor::Reference<Vantor::ObjectOf<int>> payload(new (Vantor::Heap{}) Vantor::ObjectOf<int>());
    Vantor::GLX::StartDrag(*source, *payload, Vantor::System::kMouseCursorMove, Vantor::System::kMouseCursorArrow);
    if (&drags->GetCursor() == Vantor::Detail::NullInstance<Vantor::GLX::Object>::instance)
      state.SkipWithError("the drag shows no cursor");
    const auto frame = [] { Vantor::GLX::Core::Desktop::OnClock(nullptr); };
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) frame();
    Vantor::Testing::SetTickShare(state);
    Vantor::Testing::AudioThreadCounter counter;
    for (int i = 0; i < kWatchedFrames; ++i) frame();
    counter.Stop();
    state.counters["heap_calls_per_frame"] = counter.GetHeapCalls() / static_cast<double>(kWatchedFrames);
    Vantor::GLX::Core::Window::Processor::CancelDrag();
  }
}
BENCHMARK(DraggingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Plexa
