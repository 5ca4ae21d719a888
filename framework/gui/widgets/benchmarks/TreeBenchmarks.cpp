// One Down key's worth of selection in a tree of 10,000 nodes, 100 open
// top-level nodes of 100 children each, laid out in a window: the step
// asks the owner to deselect and select, moves the "selected" state and
// starts the smooth scroll to the new node. Each iteration is one step and
// the steps walk on through the whole tree, wrapping at its end.
// "tick_share" is the share of the 25 ms tick one step takes, "heap_calls"
// the heap calls of one more.

#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/widgets/Tree.h"
#include "framework/gui/widgets/TreeMessages.h"
#include "framework/gui/widgets/Window.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kTopLevel = 100;
constexpr unsigned int kChildren = 100;

void SelectNextIn10000Nodes(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Reference<Window> window(new (Vantor::Heap{}) Window());
  Reference<Tree> tree(new (Vantor::Heap{}) Tree());
  window->SetContent(*tree);
  unsigned int asked = 0;
  SetDelegate<NodeSelectMsg>(*tree, [&asked](Object&, NodeSelectMsg&) { return ++asked, true; });
  SetDelegate<NodeDeselectMsg>(*tree, [&asked](Object&, NodeDeselectMsg&) { return ++asked, true; });
  for (unsigned int i = 0; i < kTopLevel; ++i) {
    Tree::Node& node = tree->GetRoot().AddNode();
    for (unsigned int j = 0; j < kChildren; ++j) node.AddNode();
    node.Accordion::Open(false, false);
  }
  Detail::BringUpToDate(*tree);
  for (auto _ : state) tree->SelectNext();
  Vantor::Testing::SetTickShare(state);
  asked = 0;
  Vantor::Testing::AudioThreadCounter counter;
  tree->SelectNext();
  counter.Stop();
  state.counters["heap_calls"] = counter.GetHeapCalls();
  state.counters["requests"] = asked;
  if (tree->GetSelection().GetSize() != 1) state.SkipWithError("not one node selected");
  window->SetContent(*Vantor::Detail::NullInstance<Object>::instance);
}
BENCHMARK(SelectNextIn10000Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
