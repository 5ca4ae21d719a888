// Command+A on a 1,000-item list in multi mode: 1,000 ListSelect requests,
// each answered by the owner, and 1,000 items marked selected. The items
// are deselected before each run, outside the timing. "tick_share" is the
// share of the 25 ms main-thread tick a select-all takes, "heap_calls" the
// heap calls of one more.

#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/widgets/List.h"
#include "framework/gui/widgets/Window.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kItems = 1000;

void SelectAllOf1000Items(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Reference<Window> window(new (Vantor::Heap{}) Window());
  Reference<Object> owner(new (Vantor::Heap{}) Object());
  window->SetContent(*owner);
  unsigned int asked = 0;
  owner->SetHandler(MsgID::kListSelect, [&](Object&, Msg&) { return ++asked, true; });
  Reference<List> list(new (Vantor::Heap{}) List());
  list->SetParent(*owner);
  list->SetSelectionMode(AbstractList::kMulti);
  std::vector<Object*> items;
  for (unsigned int i = 0; i < kItems; ++i) {
    auto* item = new (Vantor::Heap{}) Object();  // held by the list
    item->SetParent(*list);
    items.push_back(item);
  }
  const auto deselect = [&] {
    for (Object* item : items) item->ClearState(kSelected);
  };
  for (auto _ : state) {
    state.PauseTiming();
    deselect();
    state.ResumeTiming();
    list->SelectAll();
  }
  Vantor::Testing::SetTickShare(state);
  deselect();
  asked = 0;
  Vantor::Testing::AudioThreadCounter counter;
  list->SelectAll();
  counter.Stop();
  state.counters["heap_calls"] = counter.GetHeapCalls();
  state.counters["requests"] = asked;
  if (!items.back()->CheckState(kSelected)) state.SkipWithError("the last item was not selected");
}
BENCHMARK(SelectAllOf1000Items)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
