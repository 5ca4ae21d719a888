// A dragged object moving over 100 objects: each move offers the drag-over
// message to every one of them, once with a script handler on each (which
// copies the message's fields for the script, calls it and writes its
// answer back) and once with a native handler on each, the peer. The
// counters "heap_calls_per_move" (C heap) and "framework_calls_per_move"
// (the standard allocator) count the calls of one move: the
// message's boxes and the script copies allocate.

#include "framework/gui/library/Msg.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/script/bindings/benchmarks/ScriptedRoot.h"
#include "framework/testing/AudioThreadCounter.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Vantor;

constexpr const char* kScript =
    "Int32 seen = 0; GLX::Object root = new GLX::Object; Keep(root);\n"
    "foreach (i : 100) { GLX::Object o = new GLX::Object; o.SetParent(root);\n"
    "  o['DragOver'] = [] UInt8 (GLX::Object s, Dynamic m) { seen = seen + 1; UInt8 r = 1ub; return r; }; }\n";

/// One mouse move of the drag: every child is offered the drag-over.
unsigned int Move(GLX::Object& root, GLX::Object& dragged) {
  unsigned int accepted = 0;
  for (GLX::Core::Object* child = root.GetLast(); child; child = child->GetPrevious())
    accepted += static_cast<GLX::Object&>(*child).OnDragOver(dragged) ? 1 : 0;
  return accepted;
}

void Measure(benchmark::State& state, GLX::Object& root) {
  Reference<GLX::Object> dragged(new (Heap{}) GLX::Object);
  if (Move(root, *dragged) != 100) {
    state.SkipWithError("not every object accepted the drag");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Move(root, *dragged));
  state.SetItemsProcessed(state.iterations());
  Testing::AudioThreadCounter counter;
  Move(root, *dragged);
  counter.Stop();
  state.counters["heap_calls_per_move"] = counter.GetHeapCalls();
  state.counters["framework_calls_per_move"] = counter.GetFrameworkCalls();
}

void BM_DragOverAHundredScriptHandlers(benchmark::State& state) {
  GLX::Testing::HeadlessLibrary gui;
  GLXVM::Benchmarks::ScriptedRoot scripted(kScript);
  GLX::Object* root = scripted.Get(100);
  if (!root) {
    state.SkipWithError("the script did not build its objects");
    return;
  }
  Measure(state, *root);
}
BENCHMARK(BM_DragOverAHundredScriptHandlers)->Unit(benchmark::kMicrosecond);

/// The peer: the same move over native handlers that accept.
void BM_DragOverAHundredNativeHandlers(benchmark::State& state) {
  GLX::Testing::HeadlessLibrary gui;
  Reference<GLX::Object> root(new (Heap{}) GLX::Object);
  for (int i = 0; i < 100; ++i) {
    Reference<GLX::Object> child(new (Heap{}) GLX::Object);
    child->SetParent(*root);
    child->SetHandler(GLX::MsgID::kDragOver, [](GLX::Object&, GLX::Msg&) { return true; });
  }
  Measure(state, *root);
}
BENCHMARK(BM_DragOverAHundredNativeHandlers)->Unit(benchmark::kMicrosecond);

}  // namespace
