// A drag step's cost: the perform of a value transaction, a typed message
// bubbling from a leaf 20 levels deep to the owner's typed delegate, and a
// message handed to a behaviour through its delegate, which holds the
// behaviour and its target for the call. "tick_share" is the share of the
// 25 ms main-thread tick one step takes, "heap_calls" the C heap calls of
// one step (the typed message boxes its two arguments in its bag).

#include "framework/gui/library/AbstractBehaviour.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/TransactionState.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

namespace Vantor::GLX {
namespace {

constexpr int kDepth = 20;

/// A root with a chain of kDepth objects below it; the deepest is the leaf.
struct Chain {
  Chain() {
    Object* parent = root.Get();
    for (int i = 0; i < kDepth; ++i) {
      Object* child = new (Vantor::Heap{}) Object();
      child->SetParent(*parent);
      parent = child;
    }
    leaf = parent;
  }
  Reference<Object> root{new (Vantor::Heap{}) Object()};
  Object* leaf = nullptr;
};

/// Takes every message.
class TakingBehaviour final : public Detail::AbstractBehaviour {
 public:
  explicit TakingBehaviour(GLX::Object& target) : AbstractBehaviour(Key32("Taking"), target) {}
  bool OnMessage(GLX::Object&, Msg&) override { return true; }
};

void ReportPerStep(benchmark::State& state, const Vantor::Testing::AudioThreadCounter& counter) {
  state.counters["heap_calls"] = static_cast<double>(counter.GetHeapCalls()) / static_cast<double>(state.iterations());
  Vantor::Testing::SetTickShare(state);
}

void TransactionPerformStep(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Chain chain;
  unsigned int performs = 0;
  SetDelegate<TransactionMsg>(*chain.root, [&performs](Object&, TransactionMsg& msg) {
    performs += msg.GetStage() == kTransactionPerform ? 1u : 0u;
    return true;
  });
  Detail::BeginTransaction(*chain.leaf, 0);
  Vantor::Testing::AudioThreadCounter counter;
  for (auto _ : state) Detail::PerformTransaction(*chain.leaf, 0);
  counter.Stop();
  benchmark::DoNotOptimize(performs);
  ReportPerStep(state, counter);
}
BENCHMARK(TransactionPerformStep)->Unit(benchmark::kMicrosecond);

void MessageToBehaviour(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Chain chain;
  new (Vantor::Heap{}) TakingBehaviour(*chain.leaf);
  Event msg(Key32("Ping"));
  Vantor::Testing::AudioThreadCounter counter;
  for (auto _ : state) benchmark::DoNotOptimize(&chain.leaf->Emit(msg));
  counter.Stop();
  ReportPerStep(state, counter);
}
BENCHMARK(MessageToBehaviour)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace Vantor::GLX
