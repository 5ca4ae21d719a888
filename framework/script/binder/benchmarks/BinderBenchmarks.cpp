#include "framework/core/benchmarks/PeerRace.h"
#include "framework/script/Library.h"
#include "framework/script/benchmarks/LuaPeer.h"
#include "framework/script/binder/Allocation.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/binder/BuiltIns.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/testing/ScriptHarness.h"

#include <benchmark/benchmark.h>

// A native call through its stack binder against the direct call, so
// peer_ratio is the share of a plain call the binder keeps; a script loop of
// native calls against Lua 5.4 calling a C function; an object argument of a
// class counted atomically against one counted plainly; reads and writes of
// an Allocation, through the binders and from a script, against a Lua table;
// and "Join".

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

/// Two Int32 added with wrapping: the native of the script loop.
int AddWrapping(int x, int y) noexcept {
  return static_cast<int>(static_cast<unsigned int>(x) + static_cast<unsigned int>(y));
}

int LuaAddWrapping(lua_State* state) {
  const auto x = static_cast<int>(lua_tointeger(state, 1));
  const auto y = static_cast<int>(lua_tointeger(state, 2));
  lua_pushinteger(state, AddWrapping(x, y));
  return 1;
}

void ScriptLoopOfNativeCalls(benchmark::State& state) {
  Testing::ScriptHarness harness;
  VM::Bind<&AddWrapping>(harness.GetEnvironment(), kGlobalNamespace, "AddWrapping");
  harness.Source(L"loop.txt",
                 "Int32 n = 0;\n"
                 "for (Int32 i = 0; i < 1000000; i++) n = AddWrapping(n, i);\n");
  Executable& executable = harness.Build(L"loop.txt");
  if (!executable) {
    state.SkipWithError("the loop does not compile");
    return;
  }
  // The peer calls a C function from a Lua loop, the counter a local.
  LuaPeer lua("return function(add) local n = 0 for i = 0, 999999 do n = add(n, i) end return n end");
  Benchmarks::RaceAgainstPeer(
      state, kCalls,
      [&] {
        Reference<Context> context = executable.CreateContext();
        context->Run();
        benchmark::DoNotOptimize(context->IsValid());
      },
      [&] {
        lua_State* peer = lua.PushFunction();
        lua_pushcfunction(peer, &LuaAddWrapping);
        lua_call(peer, 1, 1);
        benchmark::DoNotOptimize(lua_tointeger(peer, -1));
        lua_pop(peer, 1);
      });
}
BENCHMARK(ScriptLoopOfNativeCalls)->UseManualTime()->Unit(benchmark::kMillisecond);

/// A class of each counting mode.
class SharedThing : public Object {
  VANTOR_OBJECT_CLASS(SharedThing, Object, "SharedThing")
};
class LocalThing : public Object {
  VANTOR_OBJECT_CLASS(LocalThing, Object, "LocalThing")
 public:
  static constexpr bool kPlainCounting = true;
};

template <class T>
int Touch(T& thing, int x) noexcept {
  return x + thing.GetFlags();
}

/// One object argument a call: the stack's count taken before, given back by the binder.
template <class T>
void CallsWithAnObject(ValueStack& stack, T& thing) {
  for (int i = 0; i < kCalls; ++i) {
    RetainAs<T>(thing);
    Push(stack, static_cast<Object*>(&thing));
    Push(stack, i);
    FastBinder<&Touch<T>>::Call(stack);
    benchmark::DoNotOptimize(Pop<int>(stack));
  }
}

void AtomicAgainstPlainCounts(benchmark::State& state) {
  Reference<Object> library(&AquireLibrary());
  Reference<SharedThing> shared(new (Heap{}) SharedThing());
  Reference<LocalThing> local(new (Heap{}) LocalThing());
  ValueStack stack;
  stack.Reserve(64);
  Benchmarks::RaceAgainstPeer(
      state, kCalls, [&] { CallsWithAnObject(stack, *shared); }, [&] { CallsWithAnObject(stack, *local); });
}
BENCHMARK(AtomicAgainstPlainCounts)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int kElementSteps = 10000000;
constexpr int kElements = 1000;

/// "opGet" and "opSet" of an Allocation of Int32 through their binders, as a
/// script's index expressions call them (10^7 of each), against a Lua loop
/// over a table of the same size.
void AllocationGetAndSet(benchmark::State& state) {
  Reference<Object> library(&AquireLibrary());
  Reference<TBindings> environment = TBindings::Create();
  BindCore(*environment);
  Bindings& registry = *environment;
  const Type* const arguments[] = {registry.GetInt32()};
  const Type* type = environment->InstantiateTemplateType({kGlobalNamespace, Key32("Allocation")}, ViewOf(arguments));
  FastBinderEntry get = nullptr, set = nullptr;
  for (const auto& item : registry.GetExternalFunctions({type->nameSpace, Key32("opGet")}, 1))
    if (item.value.parameters[0].type == type) get = reinterpret_cast<FastBinderEntry>(item.value.binder);
  for (const auto& item : registry.GetExternalFunctions({type->nameSpace, Key32("opSet")}, 1))
    if (item.value.parameters[0].type == type) set = reinterpret_cast<FastBinderEntry>(item.value.binder);
  Reference<ExecutableImpl> executable = Executable::Create(registry);
  executable->GetSourcePaths().Append(WString(L"main.txt"));
  executable->Link({}, {});
  Reference<Context> context = executable->CreateContext();
  Reference<Object> allocation(
      &AllocationImpl<IntegralOfSize<4>>::Make(*context, *type, type->defaultValue.GetView(), kElements));
  ValueStack& stack = context->GetStack();
  LuaPeer lua(
      "return function() local t = {} for i = 0, 999 do t[i] = 0 end "
      "for i = 0, 9999999 do local k = i % 1000 t[(k + 1) % 1000] = t[k] + 1 end return t[0] end");
  Benchmarks::RaceAgainstPeer(
      state, kElementSteps,
      [&] {
        for (int i = 0; i < kElementSteps; ++i) {
          allocation->Retain();
          Push(stack, allocation.Get());
          Push(stack, i);
          get(stack);
          const int value = Pop<int>(stack);
          allocation->Retain();
          Push(stack, allocation.Get());
          Push(stack, i + 1);
          Push(stack, value + 1);
          set(stack);
        }
      },
      [&] { benchmark::DoNotOptimize(lua.CallForInteger()); });
}
BENCHMARK(AllocationGetAndSet)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The same 10^7 reads and writes from a script loop, the index expressions
/// compiled to "opGet" and "opSet" and reduced modulo the count by them,
/// against the Lua loop reducing its indices itself.
void ScriptAllocationGetAndSet(benchmark::State& state) {
  Testing::ScriptHarness harness;
  harness.Source(L"loop.txt",
                 "Allocation@Int32 t(1000);\n"
                 "for (Int32 i = 0; i < 10000000; i++) t[i + 1] = t[i] + 1;\n");
  Executable& executable = harness.Build(L"loop.txt");
  if (!executable) {
    state.SkipWithError("the loop does not compile");
    return;
  }
  LuaPeer lua(
      "return function() local t = {} for i = 0, 999 do t[i] = 0 end "
      "for i = 0, 9999999 do t[(i + 1) % 1000] = t[i % 1000] + 1 end return t[0] end");
  Benchmarks::RaceAgainstPeer(
      state, kElementSteps,
      [&] {
        Reference<Context> context = executable.CreateContext();
        context->Run();
        benchmark::DoNotOptimize(context->IsValid());
      },
      [&] { benchmark::DoNotOptimize(lua.CallForInteger()); });
}
BENCHMARK(ScriptAllocationGetAndSet)->UseManualTime()->Unit(benchmark::kMillisecond);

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
