// A zone's costs as shares of the 25 ms tick ("tick_share"): the hit test a
// mouse move over a fully enabled zone makes, and one drag step of its
// right edge with the layout that places it after.

#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/widgets/Window.h"
#include "framework/gui/widgets/Zone.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

namespace Vantor::GLX {
namespace {

/// A 100 x 60 zone at (50, 20) in a 400 x 300 parent, the pointer on its right edge.
class Scene {
 public:
  Scene() {
    window->SetContent(*parent);
    parent->SetRect({0, 0, 400, 300});
    zone->SetParent(*parent);
    zone->EnableMove(true, true);
    zone->EnableResize(true, true);
    zone->SetRect({50, 20, 100, 60});
    SetDelegate<TransactionMsg>(*parent, [](Object&, TransactionMsg&) { return true; });
    Detail::BringUpToDate(*parent);
    window->SetMousePosition({146, 50});
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Reference<Window> window{new (Vantor::Heap{}) Window()};
  Reference<Object> parent{new (Vantor::Heap{}) Object()};
  Reference<Zone> zone{new (Vantor::Heap{}) Zone()};
};

void HoverOverTheRightEdge(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Scene scene;
  Core::Return answer = Core::kReturnChildren;
  for (auto _ : state) answer = scene.zone->OnMouseOver(Core::kMouseOverMove, 0);
  if (answer != Core::kReturnTakeAlone || scene.zone->GetGrabbed() != 5) state.SkipWithError("not on the right edge");
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(HoverOverTheRightEdge)->Unit(benchmark::kMicrosecond);

void ResizeStepAndLayout(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Scene scene;
  scene.zone->OnMouseOver(Core::kMouseOverMove, 0);
  if (scene.zone->OnMouseClick(0) != Core::kMouseCaptureDrag) state.SkipWithError("the press did not capture");
  float offset = 0;
  for (auto _ : state) {
    offset = offset < 0 ? 10.0f : -10.0f;
    scene.zone->OnMouseDrag({offset, 0});
    Detail::BringUpToDate(*scene.parent);
  }
  scene.zone->OnMouseRelease();
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(ResizeStepAndLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
