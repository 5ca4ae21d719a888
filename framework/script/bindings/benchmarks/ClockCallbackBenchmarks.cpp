// A frame of the desktop clock over 1,000 script objects, each with a clock
// function that adds the frame's seconds to a global, as a share of the 25 ms
// tick. "heap_calls_per_frame" counts the heap calls of one steady frame: the
// callbacks push their arguments on the context's stack and call, nothing
// more.

#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/script/bindings/benchmarks/ScriptedRoot.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Vantor;

constexpr const char* kScript =
    "Float32 total = 0f; GLX::Object root = new GLX::Object; Keep(root);\n"
    "foreach (i : 1000) { GLX::Object o = new GLX::Object; o.SetParent(root);\n"
    "  o.SetOnClock([] void (GLX::Object x, Float32 s) { total = total + s; }); }\n";

/// Every child's clock event, as the desktop's clock list delivers it.
void Tick(GLX::Object& root) {
  for (GLX::Core::Object* child = root.GetLast(); child; child = child->GetPrevious()) child->OnClock(0.025f);
}

void BM_ClockCallbacksOfAThousandScriptObjects(benchmark::State& state) {
  GLX::Testing::HeadlessLibrary gui;
  GLXVM::Benchmarks::ScriptedRoot scripted(kScript);
  GLX::Object* root = scripted.Get(1000);
  if (!root) {
    state.SkipWithError("the script did not build its objects");
    return;
  }
  Tick(*root);
  for (auto _ : state) Tick(*root);
  Testing::SetTickShare(state);
  Testing::AudioThreadCounter counter;
  Tick(*root);
  counter.Stop();
  state.counters["heap_calls_per_frame"] = counter.GetHeapCalls();
  state.counters["framework_calls_per_frame"] = counter.GetFrameworkCalls();
}
BENCHMARK(BM_ClockCallbacksOfAThousandScriptObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
