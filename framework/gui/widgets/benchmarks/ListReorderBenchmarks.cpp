// One frame of a 500-item list's reorder slide: the first item was dragged
// to the end, so every item is one slot away from where it shows and moves.
// The items are put back before each frame, outside the timing. "tick_share"
// is the share of the 25 ms main-thread tick a frame takes, "heap_calls" the
// heap calls of one more frame.

#include "framework/core/Dynamic.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/List.h"
#include "framework/gui/widgets/Window.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kItems = 500;
constexpr float kItemHeight = 20;

void ReorderFrameOf500Items(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Reference<Window> window(new (Vantor::Heap{}) Window());
  Reference<List> list(new (Vantor::Heap{}) List());
  window->SetContent(*list);
  std::vector<Object*> items;
  for (unsigned int i = 0; i < kItems; ++i) {
    auto* item = new (Vantor::Heap{}) Object();  // held by the list
    SetBounds(*item, Key32("item"), {100, kItemHeight}, kLarge);
    item->SetParent(*list);
    items.push_back(item);
  }
  Core::Object::Internal::Refresh(*list);
  list->Select(0);
  items[0]->OnMouseClick(0);
  items[0]->OnMouseDrag({0, 6});
  const AbsolutePosition abs = GetAbs(*list);
  window->SetMousePosition({abs.position.x + 10, abs.position.y + kItems * kItemHeight});
  items[0]->OnMouseDrag({0, kItems * kItemHeight});
  List::ReorderContainer& reorder = *Data::Detail::Setter<List::ReorderContainer>::Get(*list, Key32());
  const auto putBack = [&] {
    for (unsigned int i = 0; i < kItems; ++i) items[i]->SetPosition({0, i * kItemHeight});
    Core::Object::Internal::Refresh(*list);
  };
  for (auto _ : state) {
    state.PauseTiming();
    putBack();
    state.ResumeTiming();
    reorder.OnClock(0.025f);
  }
  Vantor::Testing::SetTickShare(state);
  putBack();
  Vantor::Testing::AudioThreadCounter counter;
  reorder.OnClock(0.025f);
  counter.Stop();
  state.counters["heap_calls"] = counter.GetHeapCalls();
  items[0]->OnMouseRelease();
}
BENCHMARK(ReorderFrameOf500Items)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
