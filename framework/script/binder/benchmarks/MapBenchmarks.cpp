#include "framework/core/benchmarks/PeerRace.h"
#include "framework/script/benchmarks/LuaPeer.h"
#include "framework/script/testing/ScriptHarness.h"

#include <benchmark/benchmark.h>

#include <string>

// A script filling a Map@(Int32, Int32) with n entries and then reading each
// back, against Lua 5.4 doing the same with a table. Keys come in ascending
// order (a run of consecutive keys, which Lua keeps in its array part), or
// scrambled as (i * 7919) mod n (through the map's index and Lua's hash).

namespace Vantor::VM::Detail {
namespace {

void ScriptMapInsertsThenLookups(benchmark::State& state) {
  const std::string n = std::to_string(state.range(0));
  const bool scrambled = state.range(1) != 0;
  const std::string scriptKey = scrambled ? "Modulo(i * 7919, " + n + ")" : "i";
  const std::string luaKey = scrambled ? "(i * 7919) % " + n : "i";
  const std::string script = "Map@(Int32, Int32) m;\nInt32 s = 0;\n"
                             "for (Int32 i = 0; i < " + n + "; i++) m[" + scriptKey + "] = i;\n"
                             "for (Int32 i = 0; i < " + n + "; i++) s = s + m[" + scriptKey + "];\n";
  Testing::ScriptHarness harness;
  harness.Source(L"map.txt", CStringView(script.c_str()));
  Executable& executable = harness.Build(L"map.txt");
  if (!executable) {
    state.SkipWithError("the loop does not compile");
    return;
  }
  const std::string chunk = "return function() local t = {} for i = 0, " + n + " - 1 do t[" + luaKey +
                            "] = i end local s = 0 for i = 0, " + n + " - 1 do s = s + t[" + luaKey +
                            "] end return s end";
  LuaPeer lua(chunk.c_str());
  Benchmarks::RaceAgainstPeer(
      state, state.range(0),
      [&] {
        Reference<Context> context = executable.CreateContext();
        context->Run();
        benchmark::DoNotOptimize(context->IsValid());
      },
      [&] { benchmark::DoNotOptimize(lua.CallForInteger()); });
}
BENCHMARK(ScriptMapInsertsThenLookups)
    ->ArgNames({"n", "scrambled"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantor::VM::Detail
