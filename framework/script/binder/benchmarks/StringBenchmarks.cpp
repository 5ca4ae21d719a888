#include "framework/core/benchmarks/PeerRace.h"
#include "framework/script/benchmarks/LuaPeer.h"
#include "framework/script/testing/ScriptHarness.h"

#include <benchmark/benchmark.h>

// Text built from 10^4 pieces by a script calling "Join" in a loop, each step
// a new String of the text so far and the piece, against Lua 5.4 building the
// same text with `..` (also a new string each step) and with table.concat
// (one string at the end).

namespace Vantor::VM::Detail {
namespace {

constexpr int kPieces = 10000;

/// The script that appends one piece a step to a text.
Executable* BuildJoinLoop(Testing::ScriptHarness& harness) {
  harness.Source(L"join.txt",
                 "String s = \"\";\n"
                 "for (Int32 i = 0; i < 10000; i++) s = Join(s, \"piece\");\n");
  Executable& executable = harness.Build(L"join.txt");
  return executable ? &executable : nullptr;
}

template <class Peer>
void RaceJoinLoop(benchmark::State& state, Peer&& peer) {
  Testing::ScriptHarness harness;
  Executable* executable = BuildJoinLoop(harness);
  if (!executable) {
    state.SkipWithError("the loop does not compile");
    return;
  }
  Benchmarks::RaceAgainstPeer(
      state, kPieces,
      [&] {
        Reference<Context> context = executable->CreateContext();
        context->Run();
        benchmark::DoNotOptimize(context->IsValid());
      },
      peer);
}

void ScriptJoinLoopAgainstLuaConcatenation(benchmark::State& state) {
  LuaPeer lua("return function() local s = '' for i = 1, 10000 do s = s .. 'piece' end return #s end");
  RaceJoinLoop(state, [&] { benchmark::DoNotOptimize(lua.CallForInteger()); });
}
BENCHMARK(ScriptJoinLoopAgainstLuaConcatenation)->UseManualTime()->Unit(benchmark::kMillisecond);

void ScriptJoinLoopAgainstLuaTableConcat(benchmark::State& state) {
  LuaPeer lua("return function() local t = {} for i = 1, 10000 do t[i] = 'piece' end return #table.concat(t) end",
              true);
  RaceJoinLoop(state, [&] { benchmark::DoNotOptimize(lua.CallForInteger()); });
}
BENCHMARK(ScriptJoinLoopAgainstLuaTableConcat)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantor::VM::Detail
