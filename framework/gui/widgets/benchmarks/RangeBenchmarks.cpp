// 100 ranges realigned, as when a view scrolls and every bar follows: each
// pass moves every range's offset and brings the tree up to date, which
// places 100 thumbs and 100 bar objects. "tick_share" is the share of the
// 25 ms main-thread tick a pass takes, "aligned" its align steps,
// "heap_calls" its heap calls.
//
// A thumb drag step: the thumb moves, its Perform reaches the range, which
// snaps, sets its values and emits its own "Transaction"; the tree is then
// brought up to date as the next frame would.

#include "framework/gui/layout/benchmarks/LayoutBenchmarking.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Range.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kRanges = 100;

void HundredRangesRealigned(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Reference<Object> root(new (Vantor::Heap{}) Object());
  std::vector<Range*> ranges;
  for (unsigned int i = 0; i < kRanges; ++i) {
    auto* range = new (Vantor::Heap{}) Range();  // held by the root
    range->SetParent(*root);
    range->Core::Object::SetSize({400, 12});
    ranges.push_back(range);
  }
  Core::Object::Internal::Refresh(*root);
  float offset = 0;
  const auto scroll = [&] {
    offset = offset == 0 ? 133.5f : 0;
    for (Range* range : ranges) range->SetRange(10000, offset, 900);
  };
  const auto pass = [&] { Core::Object::Internal::Refresh(*root); };
  Benchmarking::Repeat(state, scroll, pass, true, "aligned", Core::Desktop::st_onaligncount);
}
BENCHMARK(HundredRangesRealigned)->Unit(benchmark::kMicrosecond);

void ThumbDragStep(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Reference<Object> root(new (Vantor::Heap{}) Object());
  root->Core::Object::SetSize({400, 12});
  auto* range = new (Vantor::Heap{}) Range();  // held by the root
  range->SetParent(*root);
  EnableFlex(*range, true);
  range->SetRange(10000, 0, 900);
  range->SetSnap(100);
  Core::Object::Internal::Refresh(*root);
  Zone& thumb = range->GetThumb();
  TransactionMsg::Emit(thumb, kTransactionBegin, 4);
  float x = 0;
  const auto move = [&] {
    x = x >= 300 ? 0 : x + 1.5f;
    thumb.SetRect({x, 0, 36, 12});
  };
  const auto step = [&] {
    TransactionMsg::Emit(thumb, kTransactionPerform, 4);
    Core::Object::Internal::Refresh(*root);
  };
  Benchmarking::Repeat(state, move, step, false, "aligned", Core::Desktop::st_onaligncount);
  TransactionMsg::Emit(thumb, kTransactionEnd, 4);
}
BENCHMARK(ThumbDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
