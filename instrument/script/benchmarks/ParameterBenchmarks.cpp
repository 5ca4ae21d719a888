#include "audio/network/Library.h"
#include "framework/core/Library.h"
#include "framework/core/benchmarks/PeerRace.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/script/Executable.h"
#include "framework/script/ScriptFunction.h"
#include "framework/script/Stack.h"
#include "framework/script/testing/ScriptHarness.h"
#include "instrument/engine/ParamRef.h"
#include "instrument/script/ParameterVM.h"

#include <benchmark/benchmark.h>

// A processor script setting and reading one parameter in normalised form,
// 2 × 10^5 calls a run, against the same ParamRef calls made from C++ on the
// same parameter. peer_ratio is the C++ loop's time over the script's: how
// much of the script's time the calls themselves would take natively.

namespace {

using Vantor::Key32;
using Vantor::Reference;

constexpr int kCalls = 200000;

/// The network library, the script library and a processor script with the
/// two loops, each taking the parameter.
struct Rig {
  Rig() {
    NodalVM::Bind(NodalVM::kDomainProcessor, harness.GetEnvironment());
    harness.Source(L"main.txt",
                   "void Set(Nodal::Parameter p) {\n"
                   "  for (Int32 i = 0; i < 100000; i++) { p.SetNormalised(0.25f); p.SetNormalised(0.75f); }\n"
                   "}\n"
                   "Float32 Get(Nodal::Parameter p) {\n"
                   "  Float32 sum = 0f;\n"
                   "  for (Int32 i = 0; i < 200000; i++) sum = sum + p.GetNormalised();\n"
                   "  return sum;\n"
                   "}\n");
    context = harness.BuildAndRun(L"main.txt");
    set = Find("Set");
    get = Find("Get");
  }
  ~Rig() { scriptLibrary.Release(); }

  const Vantor::VM::Detail::ScriptFunction* Find(const char* name) const {
    for (const auto& entry :
         context->GetExecutable().GetScriptFunctions({Vantor::VM::Detail::kGlobalNamespace, Key32(name)}))
      return &entry.value;
    return nullptr;
  }

  void Call(const Vantor::VM::Detail::ScriptFunction& function) {
    Vantor::VM::Detail::ValueStack& stack = context->GetStack();
    const unsigned int size = stack.GetSize();
    parameter->Retain();
    Vantor::VM::Detail::Push(stack, static_cast<Vantor::Object*>(parameter.Get()));
    benchmark::DoNotOptimize(context->DoCall(function));
    stack.SetSizeForOverwrite(size);
  }

  Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Reference<Vantor::File::FileSystem> fileSystem = Vantor::File::FileSystem::Create(true);
  Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create(Vantor::CStringView("Samples"), *fileSystem);
  Reference<Nodal::Library> network{&Nodal::AquireLibrary(*pool)};
  Vantor::Object& scriptLibrary = [] () -> Vantor::Object& {
    Vantor::Object& library = NodalVM::AquireLibrary();
    library.Retain();
    return library;
  }();
  Vantor::VM::Testing::ScriptHarness harness;
  Reference<Vantor::VM::Context> context;
  const Vantor::VM::Detail::ScriptFunction* set = nullptr;
  const Vantor::VM::Detail::ScriptFunction* get = nullptr;
  // Both sides on the same parameter: the placeholder block's only one.
  Reference<NodalVM::Parameter> parameter{new (Vantor::Heap{}) NodalVM::Parameter};
  Plexa::Engine::ParamRef reference;
};

void ScriptSetNormalised(benchmark::State& state) {
  Rig rig;
  if (!rig.set) {
    state.SkipWithError("the script does not compile");
    return;
  }
  Vantor::Benchmarks::RaceAgainstPeer(
      state, kCalls, [&] { rig.Call(*rig.set); },
      [&] {
        for (int i = 0; i < kCalls / 2; ++i) {
          benchmark::DoNotOptimize(rig.reference.SetNormalMT(0.25f));
          benchmark::DoNotOptimize(rig.reference.SetNormalMT(0.75f));
        }
      });
}
BENCHMARK(ScriptSetNormalised)->UseManualTime()->Unit(benchmark::kMillisecond);

void ScriptGetNormalised(benchmark::State& state) {
  Rig rig;
  if (!rig.get) {
    state.SkipWithError("the script does not compile");
    return;
  }
  Vantor::Benchmarks::RaceAgainstPeer(
      state, kCalls, [&] { rig.Call(*rig.get); },
      [&] {
        float sum = 0.0f;
        for (int i = 0; i < kCalls; ++i) {
          sum += rig.reference.GetNormal();
          benchmark::DoNotOptimize(sum);
        }
      });
}
BENCHMARK(ScriptGetNormalised)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
