// A clone view's frame over a 1,000-node source: its clock hook (an
// immediate refresh of the source and a redraw request), its own refresh and
// its draw, as a share of the 25 ms tick ("tick_share"). The source draws
// through the renderer its style gives; here, below the style renderers,
// that is the do-nothing one, so the figure is the clone view's own cost.

#include "framework/gui/library/CloneView.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

namespace Vantor::GLX {
namespace {

/// A root with 9 rows of 110 leaves: 1,000 nodes.
Reference<Object> MakeSource() {
  Reference<Object> root(new (Vantor::Heap{}) Object());
  for (int row = 0; row < 9; ++row) {
    Object& line = *new (Vantor::Heap{}) Object();
    line.SetParent(*root);
    for (int leaf = 0; leaf < 110; ++leaf) (new (Vantor::Heap{}) Object())->SetParent(line);
  }
  return root;
}

void CloneViewFrame(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  const Reference<Object> source = MakeSource();
  const Reference<Object> clone(Detail::CreateCloneView(*source));
  Core::Object::Internal::Refresh(*clone);
  Core::Matrix matrix;
  for (auto _ : state) {
    clone->OnClock(0.025f);
    Core::Object::Internal::Refresh(*clone);
    clone->GetRenderer().OnDraw(matrix, *clone, true);
  }
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(CloneViewFrame);

}  // namespace
}  // namespace Vantor::GLX
