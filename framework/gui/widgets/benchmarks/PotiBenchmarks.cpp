// A knob drag step as a share of the 25 ms tick ("tick_share"): the MouseDrag
// message delivered to the knob, the new value and its perform heard by an
// owner. "heap_calls_per_step" and "framework_calls_per_step" count the C
// heap calls (seen through operators new and delete) and the standard
// allocator's calls of 100 watched steps, per step.

#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/widgets/Poti.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

namespace Vantor::GLX {
namespace {

constexpr int kWatchedSteps = 100;

/// A pressed knob under an owner that takes its transactions.
class Scene {
 public:
  Scene() {
    poti->SetParent(*owner);
    SetDelegate<TransactionMsg>(*owner, [this](Object&, TransactionMsg&) { return ++heard > 0; });
    poti->OnMouseClick(0);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene() { poti->OnMouseRelease(); }

  /// Alternately 10 units up and back, so every step changes the value.
  void Step() {
    up = !up;
    poti->OnMouseDrag({0, up ? -10.0f : 0.0f});
  }

  Reference<Object> owner{new (Vantor::Heap{}) Object()};
  Reference<Poti> poti{new (Vantor::Heap{}) Poti(Key32("level"))};
  long heard = 0;
  bool up = false;
};

void DragStep(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Scene scene;
  for (auto _ : state) scene.Step();
  if (scene.heard < static_cast<long>(state.iterations())) state.SkipWithError("a step reported no change");
  Vantor::Testing::SetTickShare(state);
  Vantor::Testing::AudioThreadCounter counter;
  for (int i = 0; i < kWatchedSteps; ++i) scene.Step();
  counter.Stop();
  state.counters["heap_calls_per_step"] = counter.GetHeapCalls() / static_cast<double>(kWatchedSteps);
  state.counters["framework_calls_per_step"] = counter.GetFrameworkCalls() / static_cast<double>(kWatchedSteps);
}
BENCHMARK(DragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
