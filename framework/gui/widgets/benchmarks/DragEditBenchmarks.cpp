// A drag edit's drag step and the text it shows, as a share of the 25 ms
// tick ("tick_share"): the MouseDrag message delivered to the field, the
// perform heard by an owner, then the update pass writing the value with two
// decimals. "heap_calls_per_step" and "framework_calls_per_step" count the C
// heap calls and the standard allocator's calls of 100 watched steps, per
// step: the text adds the standard allocator's calls of a new string.

#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/widgets/DragEdit.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

namespace Vantor::GLX {
namespace {

constexpr int kWatchedSteps = 100;

/// A pressed drag edit in [0, 100] under an owner that takes its transactions.
class Scene {
 public:
  Scene() {
    edit->SetParent(*owner);
    edit->SetRange(0, 100, 0);
    edit->SetPrecision(2);
    SetDelegate<TransactionMsg>(*owner, [this](Object&, TransactionMsg&) { return ++heard > 0; });
    edit->OnMouseClick(0);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene() { edit->OnMouseRelease(); }

  /// Alternately 10 units up and back, so every step changes the value and the text.
  void Step() {
    up = !up;
    edit->OnMouseDrag({0, up ? -10.0f : 0.0f});
    edit->OnUpdate();
  }

  Reference<Object> owner{new (Vantor::Heap{}) Object()};
  Reference<DragEdit> edit{new (Vantor::Heap{}) DragEdit()};
  long heard = 0;
  bool up = false;
};

void DragAndTextStep(benchmark::State& state) {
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
BENCHMARK(DragAndTextStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
