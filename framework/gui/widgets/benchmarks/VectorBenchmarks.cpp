// One frame of a virtual list of 1,000,000 items 20 long in a scroller 300 ×
// 200, scrolled on by one item: the view moves, the refresh realigns the
// scroller, and the list drops its window and has the callback make the new
// one. "tick_share" is the share of the 25 ms main-thread tick a frame takes;
// "made_per_frame" the most objects one of 1,000 counted frames made;
// "framework_calls" the allocations and frees of those frames on the
// standard allocator (each made object is one, and so is its end);
// "heap_calls" the C heap calls the counter sees besides; "heap_growth" the
// bytes in use after them less those before: the dropped objects are freed.

#include "framework/core/Dynamic.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/ScrollerType.h"
#include "framework/gui/widgets/Vector.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kItems = 1000000;
constexpr float kItemSize = 20;
constexpr unsigned int kCountedFrames = 1000;

void ScrollAMillionItemsOneItemAFrame(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Reference<Style> style(new (Vantor::Heap{}) Style(1.0f, Key32("List")));
  Data::Detail::Setter<Array<float>>::Set(*style, Key32("item-size"), Array<float>({kItemSize}));
  Reference<ScrollerType<Vector>> scroller(new (Vantor::Heap{}) ScrollerType<Vector>());
  Vector& list = scroller->GetScrolled();
  unsigned int made = 0;
  list.SetCreateCallback([&made](unsigned int) -> Object& {
    ++made;
    return *new (Vantor::Heap{}) Object();
  });
  list.SetStyle(*style);
  list.SetNumItem(kItems);
  scroller->SetSize({300, 200});
  Core::Object::Internal::Refresh(*scroller);

  const float last = kItems * kItemSize - 200;
  float offset = 0;
  const auto frame = [&] {
    offset = offset + kItemSize > last ? 0 : offset + kItemSize;
    scroller->GetView().SetOffset({0, offset});
    Core::Object::Internal::Refresh(*scroller);
  };
  for (auto _ : state) frame();
  Vantor::Testing::SetTickShare(state);

  unsigned int mostMade = 0;
  const size_t before = mallinfo2().uordblks;
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int i = 0; i < kCountedFrames; ++i) {
    made = 0;
    frame();
    mostMade = std::max(mostMade, made);
  }
  counter.Stop();
  state.counters["made_per_frame"] = mostMade;
  state.counters["framework_calls"] = counter.GetFrameworkCalls();
  state.counters["heap_calls"] = counter.GetHeapCalls();
  state.counters["heap_growth"] = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
}
BENCHMARK(ScrollAMillionItemsOneItemAFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
