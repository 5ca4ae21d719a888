#include "framework/core/benchmarks/PeerRace.h"
#include "framework/script/Library.h"
#include "framework/script/binder/BuiltIns.h"
#include "framework/script/binder/CoreLibrary.h"

#include <benchmark/benchmark.h>

// A native call through its stack binder against the direct call, so
// peer_ratio is the share of a plain call the binder keeps; and "Join".

namespace Vantor::VM::Detail {
namespace {

constexpr int kCalls = 1000000;
constexpr unsigned int kParts = 100;

int Add(int x, int y) noexcept { return static_cast<int>(static_cast<unsigned int>(x) + static_cast<unsigned int>(y)); }

void FastBinderAdd(benchmark::State& state) {
  Reference<Object> library(&AquireLibrary());
  Reference<Bindings> registry = Bindings::Create();
  RegisterBuiltIns(*registry);
  const Argument ints[] = {Argument(registry->GetInt32()), Argument(registry->GetInt32())};
  FastBinderEntry add = nullptr;
  for (const auto& item : registry->GetExternalFunctions({kGlobalNamespace, Key32("opAdd")}, 1))
    if (item.value.parameters.GetSize() == 2 && item.value.parameters[0].type == ints[0].type)
      add = reinterpret_cast<FastBinderEntry>(item.value.binder);
  ValueStack stack;
  stack.Reserve(64);
  Benchmarks::RaceAgainstPeer(
      state, kCalls,
      [&] {
        for (int i = 0; i < kCalls; ++i) {
          Push(stack, i);
          Push(stack, 1);
          add(stack);
          benchmark::DoNotOptimize(Pop<int>(stack));
        }
      },
      [] {
        auto* volatile call = &Add;
        for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(call(i, 1));
      });
}
BENCHMARK(FastBinderAdd)->UseManualTime()->Unit(benchmark::kMillisecond);

void JoinHundredStrings(benchmark::State& state) {
  Reference<Object> library(&AquireLibrary());
  Reference<TBindings> environment = TBindings::Create();
  BindCore(*environment);
  Bindings& registry = *environment;
  const ExternalFunction* join = nullptr;
  for (const auto& item : registry.GetExternalFunctions({kGlobalNamespace, Key32("Join")}, 1))
    if (item.value.result.type == registry.GetString()) join = &item.value;
  Reference<ExecutableImpl> executable = Executable::Create(registry);
  executable->GetSourcePaths().Append(WString(L"main.txt"));
  executable->Link({}, {});
  Reference<Context> context = executable->CreateContext();
  Reference<String> part(new (Heap{}) String(WStringView(L"part")));
  ValueStack& stack = context->GetStack();
  for (auto _ : state) {
    for (unsigned int i = 0; i < kParts; ++i) {
      part->Retain();
      Push(stack, static_cast<Object*>(part.Get()));
    }
    Push(stack, static_cast<int>(kParts));
    reinterpret_cast<ContextBinderEntry>(join->binder)(*join, *context);
    Pop<Object*>(stack)->Release();
  }
}
BENCHMARK(JoinHundredStrings);

}  // namespace
}  // namespace Vantor::VM::Detail
