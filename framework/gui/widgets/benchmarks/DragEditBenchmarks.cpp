// A drag edit's drag step and the text it shows, as a share of the 25 ms
// tick ("tick_share"): the MouseDrag message delivered to the field, the
// perform heard by an owner, then the update pass writing the value with two
// decimals. "heap_calls_per_step" and "framework_calls_per_step" count the C
// heap calls and the standard allocator's calls of 100 watched steps, per
// step: the text adds the standard allocator's calls of a new string.

#include "framework/gui/library/MsgType.h"
#include "framework/gui/widgets/benchmarks/DragSteps.h"
#include "framework/gui/widgets/DragEdit.h"

namespace Vantor::GLX {
namespace {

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

void DragAndTextStep(benchmark::State& state) { Benchmarks::MeasureDragSteps<Scene>(state); }
BENCHMARK(DragAndTextStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
