// Dispatch costs: a stack message bubbling through 20 ancestors that take
// nothing, and the enter and leave of a leaf 20 levels deep, which mark and
// clear "hover" on 21 objects each.

#include "framework/gui/library/Msg.h"
#include "framework/gui/library/benchmarks/ObjectChain.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"

#include <benchmark/benchmark.h>

namespace Vantor::GLX {
namespace {

constexpr int kDepth = 20;

using Chain = Benchmarks::ObjectChain<kDepth>;

void EmitThroughAncestors(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Chain chain;
  Event msg(Key32("Ping"));
  for (auto _ : state) benchmark::DoNotOptimize(&chain.leaf->Emit(msg));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EmitThroughAncestors)->Unit(benchmark::kNanosecond);

void MouseEnterAndLeave(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Chain chain;
  for (auto _ : state) {
    chain.leaf->OnMouseEnter();
    chain.leaf->OnMouseLeave();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MouseEnterAndLeave)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
