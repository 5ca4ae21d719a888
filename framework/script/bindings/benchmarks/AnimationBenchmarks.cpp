// A frame of the animation player over 1,000 playing script animations, each
// with a clock function that adds the frame's seconds to a global and keeps
// running, as a share of the 25 ms tick. "heap_calls_per_frame" counts the
// heap calls of one steady frame.

#include "framework/gui/library/Library.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/bindings/GLXVM.h"
#include "framework/script/testing/ScriptHarness.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Vantor;

unsigned int gPlaying = 0;

void Count(GLX::Animation&) { ++gPlaying; }

constexpr const char* kScript =
    "Float32 total = 0f; Array@GLX::Animation all;\n"
    "foreach (i : 1000) { GLX::Animation a = new GLX::Animation([] void () { },\n"
    "  [] UInt8 (Float32 s) { total = total + s; return 1ub; }, [] void () { });\n"
    "  all.Push(a.Play()); Count(a); }\n";

void BM_AThousandScriptAnimationsTickedForOneFrame(benchmark::State& state) {
  GLX::Testing::HeadlessLibrary gui;
  gPlaying = 0;
  {
    VM::Testing::ScriptHarness harness;
    VM::TBindings& environment = harness.GetEnvironment();
    GLXVM::Bind(environment);
    VM::Detail::Bindings& registry = environment;
    VM::Bind<&Count>(registry, VM::kGlobal, "Count");
    harness.Source(L"main.txt", kScript);
    Reference<VM::Context> context = harness.BuildAndRun(L"main.txt");
    GLX::Detail::GlobalPlayer& player = GLX::Detail::GetPlayer();
    if (!context->IsValid() || gPlaying != 1000 || player.GetActive().GetSize() != 1000) {
      state.SkipWithError("the script did not start its animations");
      return;
    }
    player.Tick(0.025f);
    for (auto _ : state) player.Tick(0.025f);
    Testing::SetTickShare(state);
    Testing::AudioThreadCounter counter;
    player.Tick(0.025f);
    counter.Stop();
    state.counters["heap_calls_per_frame"] = counter.GetHeapCalls();
    player.ReleaseAll();
  }
}
BENCHMARK(BM_AThousandScriptAnimationsTickedForOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
