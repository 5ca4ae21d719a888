// A knob drag step as a share of the 25 ms tick ("tick_share"): the MouseDrag
// message delivered to the knob, the new value and its perform heard by an
// owner. "heap_calls_per_step" and "framework_calls_per_step" count the C
// heap calls (seen through operators new and delete) and the standard
// allocator's calls of 100 watched steps, per step.

#include "framework/gui/library/MsgType.h"
#include "framework/gui/widgets/benchmarks/DragSteps.h"
#include "framework/gui/widgets/Poti.h"

namespace Vantor::GLX {
namespace {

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

void DragStep(benchmark::State& state) { Benchmarks::MeasureDragSteps<Scene>(state); }
BENCHMARK(DragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
