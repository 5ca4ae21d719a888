#include "framework/core/benchmarks/PeerRace.h"
#include "framework/script/benchmarks/LuaPeer.h"
#include "framework/script/testing/ScriptHarness.h"

#include <benchmark/benchmark.h>

#include <string>

// Script programs compiled once and run per iteration, and the compiler
// itself, each raced with the same program in Lua 5.4 (above 1 peer_ratio
// says the script is the faster). The heap is glibc's as a user's process
// has it: its mmap and trim thresholds move with what earlier races freed, so
// a race after others may pay page faults, for regrowing a trimmed heap, that
// it does not pay alone. Fixed for both sides, they are
// GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072:glibc.malloc.trim_threshold=268435456.

namespace Vantor::VM::Detail {
namespace {

/// A context of executable run once per call.
void RunOnce(Executable& executable) {
  Reference<Context> context = executable.CreateContext();
  context->Run();
  benchmark::DoNotOptimize(context->IsValid());
}

/// The Lua function of peer called without arguments, its result dropped.
void CallPeer(LuaPeer& peer) {
  lua_State* state = peer.PushFunction();
  lua_call(state, 0, 1);
  benchmark::DoNotOptimize(lua_type(state, -1));
  lua_pop(state, 1);
}

/// Races the script text against the Lua chunk (which returns the function
/// to call) over bytes of work per run.
void RaceProgram(benchmark::State& state, const char* script, const char* chunk, std::int64_t bytes) {
  Testing::ScriptHarness harness;
  harness.Source(L"bench.txt", CStringView(script));
  Executable& executable = harness.Build(L"bench.txt");
  if (!executable) {
    state.SkipWithError("the program does not compile");
    return;
  }
  LuaPeer lua(chunk, true);
  Benchmarks::RaceAgainstPeer(
      state, bytes, [&] { RunOnce(executable); }, [&] { CallPeer(lua); });
}

/// Fibonacci(n) called recursively, n the benchmark's argument.
void RecursiveFibonacci(benchmark::State& state) {
  const std::string n = std::to_string(state.range(0));
  RaceProgram(state,
              ("Int32 Fib(Int32 n) { if (n < 2) { return n; } return Fib(n - 1) + Fib(n - 2); }\n"
               "Int32 r = Fib(" + n + ");\n").c_str(),
              ("local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
               "return function() return fib(" + n + ") end").c_str(),
              0);
}
BENCHMARK(RecursiveFibonacci)->Arg(24)->Arg(27)->UseManualTime()->Unit(benchmark::kMillisecond);

void SummingLoop(benchmark::State& state) {
  RaceProgram(state,
              "Int32 s = 0;\n"
              "for (Int32 i = 0; i < 1000000; i++) s += i;\n",
              "return function() local s = 0 for i = 0, 999999 do s = s + i end return s end", 0);
}
BENCHMARK(SummingLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

void ArithmeticLoop(benchmark::State& state) {
  RaceProgram(state,
              "Int32 s = 0;\n"
              "for (Int32 i = 0; i < 1000000; i++) s = s + i * 3 - 7;\n",
              "return function() local s = 0 for i = 0, 999999 do s = s + i * 3 - 7 end return s end", 0);
}
BENCHMARK(ArithmeticLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

/// A text of the numbers 0 to n - 1, n the benchmark's argument.
void StringBuilding(benchmark::State& state) {
  const std::string n = std::to_string(state.range(0));
  RaceProgram(state,
              ("String s = \"\";\n"
               "for (Int32 i = 0; i < " + n + "; i++) s = Join(s, ToString(i));\n").c_str(),
              ("return function() local s = '' for i = 0, " + n + " - 1 do s = s .. tostring(i) end return s end")
                  .c_str(),
              0);
}
BENCHMARK(StringBuilding)->Arg(2000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

/// 100 functions of 100 lines each, in the script's and in Lua's words.
std::string GeneratedProgram(bool lua) {
  std::string text;
  for (int f = 0; f < 100; ++f) {
    // Appended piece by piece: GCC 12 warns (-Wrestrict) of a literal put before a temporary string.
    const std::string name = std::string(1, 'f').append(std::to_string(f));
    text.append(lua ? "function " : "Int32 ").append(name).append(lua ? "(x)\n" : "(Int32 x) {\n");
    for (int line = 0; line < 98; ++line)
      text.append("  x = x * 3 + ").append(std::to_string(line)).append(lua ? "\n" : ";\n");
    text += lua ? "  return x\nend\n" : "  return x;\n}\n";
  }
  return text;
}

void CompileTenThousandLines(benchmark::State& state) {
  const std::string script = GeneratedProgram(false);
  const std::string chunk = GeneratedProgram(true);
  Testing::ScriptHarness harness;
  // In memory before the race, as the peer's text is: each build still opens
  // and reads it.
  harness.Source(L"bench.txt", CStringView(script.c_str()));
  lua_State* lua = luaL_newstate();
  Benchmarks::RaceAgainstPeer(
      state, static_cast<std::int64_t>(script.size()),
      [&] { benchmark::DoNotOptimize(static_cast<bool>(harness.Build(L"bench.txt"))); },
      [&] {
        const int loaded = luaL_loadbuffer(lua, chunk.data(), chunk.size(), "bench");
        benchmark::DoNotOptimize(loaded);
        lua_pop(lua, 1);
      });
  lua_close(lua);
}
BENCHMARK(CompileTenThousandLines)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantor::VM::Detail
