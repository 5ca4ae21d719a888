#include "framework/core/benchmarks/PeerRace.h"
#include "framework/script/benchmarks/LuaPeer.h"
#include "framework/script/testing/ScriptHarness.h"

#include <benchmark/benchmark.h>

// Script arrays raced with Lua 5.4 tables, each program written in both
// languages: an insertion sort of 2,000 Int32, 10^6 pushes, a foreach over
// 10^6 Int32 against a numeric loop over a table, and Float32 arithmetic on
// each of 10^6 elements.

namespace Vantor::VM::Detail {
namespace {

/// Builds the script once and races a run of its context against the Lua function.
void RaceScript(benchmark::State& state, std::int64_t items, const char* script, const char* lua) {
  Testing::ScriptHarness harness;
  harness.Source(L"array.txt", CStringView(script));
  Executable& executable = harness.Build(L"array.txt");
  if (!executable) {
    state.SkipWithError("the script does not compile");
    return;
  }
  LuaPeer peer(lua);
  Benchmarks::RaceAgainstPeer(
      state, items,
      [&] {
        Reference<Context> context = executable.CreateContext();
        context->Run();
        benchmark::DoNotOptimize(context->IsValid());
      },
      [&] { benchmark::DoNotOptimize(peer.CallForInteger()); });
}

// The language has no logical operators and no break in loops: the inner
// loop ends through a flag.
constexpr char kSortScript[] =
    "Array@Int32 a;\n"
    "for (Int32 i = 0; i < 2000; i++) a.Push(Modulo(i * 7919, 2003));\n"
    "for (Int32 i = 1; i < 2000; i++) {\n"
    "  Int32 v = a[i];\n"
    "  Int32 j = i - 1;\n"
    "  UInt8 moving = true;\n"
    "  while (moving) {\n"
    "    if (j < 0) { moving = false; } else {\n"
    "      if (a[j] <= v) { moving = false; } else { a[j + 1] = a[j]; j--; }\n"
    "    }\n"
    "  }\n"
    "  a[j + 1] = v;\n"
    "}\n";
constexpr char kSortLua[] =
    "return function() local a = {} for i = 0, 1999 do a[i] = (i * 7919) % 2003 end "
    "for i = 1, 1999 do local v = a[i] local j = i - 1 "
    "while j >= 0 and a[j] > v do a[j + 1] = a[j] j = j - 1 end a[j + 1] = v end return a[0] end";

void InsertionSortOf2000(benchmark::State& state) { RaceScript(state, 2000, kSortScript, kSortLua); }
BENCHMARK(InsertionSortOf2000)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr char kPushScript[] = "Array@Int32 a;\nfor (Int32 i = 0; i < 1000000; i++) a.Push(i);\n";
constexpr char kPushLua[] = "return function() local t = {} for i = 1, 1000000 do t[#t + 1] = i end return #t end";

void MillionPushes(benchmark::State& state) { RaceScript(state, 1000000, kPushScript, kPushLua); }
BENCHMARK(MillionPushes)->UseManualTime()->Unit(benchmark::kMillisecond);

// The array is made by one "SetSize" (a zero-filled block) inside the run;
// the Lua table is built once outside it, so only its loop is timed.
constexpr char kForeachScript[] =
    "Array@Int32 a;\na.SetSize(1000000);\nInt32 sum = 0;\nforeach (x : a) sum += x;\n";
constexpr char kForeachLua[] =
    "local t = {} for i = 1, 1000000 do t[i] = 0 end "
    "return function() local sum = 0 for i = 1, #t do sum = sum + t[i] end return sum end";

void ForeachOverAMillion(benchmark::State& state) { RaceScript(state, 1000000, kForeachScript, kForeachLua); }
BENCHMARK(ForeachOverAMillion)->UseManualTime()->Unit(benchmark::kMillisecond);

// Float32 arithmetic over each element of a million, read and written by
// index. The language groups to the right, so the script's sum comes
// first to do the same two operations as the Lua line.
constexpr char kScaleScript[] =
    "Array@Float32 a;\na.SetSize(1000000);\n"
    "for (Int32 i = 0; i < 1000000; i++) a[i] = 0.25f + a[i] * 0.5f;\n";
constexpr char kScaleLua[] =
    "local t = {} for i = 1, 1000000 do t[i] = 0.0 end "
    "return function() for i = 1, 1000000 do t[i] = t[i] * 0.5 + 0.25 end return 0 end";

void Float32ArithmeticOverAMillion(benchmark::State& state) { RaceScript(state, 1000000, kScaleScript, kScaleLua); }
BENCHMARK(Float32ArithmeticOverAMillion)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantor::VM::Detail
