// A divider drag's costs as shares of the 25 ms tick ("tick_share"): the
// search a mouse move over a split of 16 panes makes when the divider is the
// last one, and one drag step of that pane with the frame's layout after it.

#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/widgets/Split.h"
#include "framework/gui/widgets/SplitPrivate.h"
#include "framework/gui/widgets/Window.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

namespace Vantor::GLX {
namespace {

constexpr int kPanes = 16;
/// Each pane's length; the split is as long as all of them.
constexpr float kPaneLength = 50;

/// A split of resizable panes, each with one child, in a window of its own.
class Scene {
 public:
  Scene() {
    window->SetContent(*split);
    for (int i = 0; i < kPanes; ++i) {
      auto* pane = new (Vantor::Heap{}) Object();
      pane->SetParent(*split);
      (new (Vantor::Heap{}) Object())->SetParent(*pane);
      SetFlag(*pane, kResizeX, true);
      split->SetSplitSize(*pane, kPaneLength);
      last = pane;
    }
    split->SetRect({0, 0, kPanes * kPaneLength, 100});
    Detail::BringUpToDate(*split);
    window->SetMousePosition({kPanes * kPaneLength, 50});
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Reference<Window> window{new (Vantor::Heap{}) Window()};
  Reference<Split> split{new (Vantor::Heap{}) Split()};
  Object* last = nullptr;
};

void HoverOverTheLastDivider(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Scene scene;
  Core::Return answer = Core::kReturnChildren;
  for (auto _ : state) answer = scene.split->OnMouseOver(Core::kMouseOverMove, 0);
  if (answer != Core::kReturnTakeAlone) state.SkipWithError("no divider under the pointer");
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(HoverOverTheLastDivider)->Unit(benchmark::kMicrosecond);

void DragStepAndLayout(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Scene scene;
  if (scene.split->OnMouseOver(Core::kMouseOverMove, 0) != Core::kReturnTakeAlone)
    state.SkipWithError("no divider under the pointer");
  float offset = 0;
  for (auto _ : state) {
    offset = offset < 0 ? 10.0f : -10.0f;
    Split::Private::kMouseDragFns[0](*scene.split, {offset, 0});
    Detail::BringUpToDate(*scene.split);
  }
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(DragStepAndLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
