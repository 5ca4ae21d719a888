#include "framework/core/benchmarks/PeerRace.h"
#include "framework/script/ContextImpl.h"
#include "framework/script/Library.h"
#include "framework/script/benchmarks/LuaPeer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>

// The interpreter's dispatch, calls and entries from native code. The peer
// is Lua 5.4 running the same program (compiled once, outside the timing),
// so above 1 peer_ratio says the interpreter is the faster.

namespace Vantor::VM::Detail {
namespace {

using O = Opcode;

constexpr int kLoopCount = 1000000;
constexpr int kFibonacci = 20;
constexpr int kDoCalls = 1000000;
/// The blocks of the budget's race, of 128 frames each.
constexpr int kBlocks = 20000;
constexpr int kFrames = 128;

Instruction Make(Opcode opcode, unsigned int a = 0, std::uint64_t b = 0) { return {1, 0, opcode, a, b}; }

Instruction Naming(Opcode opcode, const void* pointer, unsigned int a = 0) {
  Instruction instruction = Make(opcode, a);
  instruction.SetPointer(pointer);
  return instruction;
}

std::uint64_t Local(int offset) { return static_cast<std::uint32_t>(offset); }

/// An executable with 8 bytes of globals, linked; code is set afterwards as
/// the optimiser would leave it, jump operands given as indices.
class Program {
 public:
  Program() {
    mGlobals.image.SetSize(8);
    mExecutable->GetSourcePaths().Append(WString(L"bench.txt"));
  }

  ScriptFunction& Function(const char* name, std::initializer_list<const Type*> parameters) {
    ScriptFunction& function = mExecutable->AddScriptFunction(kGlobalNamespace, Key32(name));
    function.result = {mRegistry->GetInt32()};
    for (const Type* parameter : parameters) function.parameters.Append(Argument(parameter));
    function.variant = ScriptFunction::kFrameWithoutObjects;
    mFunctions.push_back({&function, &mFrame});
    return function;
  }

  void Link(std::initializer_list<Instruction> main) {
    mExecutable->Link(mGlobals, {mFunctions.data(), static_cast<unsigned int>(mFunctions.size())});
    SetCode(mExecutable->GetMainCode(), main);
    mExecutable->GetMainCode().Append(Make(O::Quit));
  }

  static void SetCode(Code& code, std::initializer_list<Instruction> instructions) {
    code.Clear();
    code.Reserve(static_cast<unsigned int>(instructions.size()) + 1);
    for (const Instruction& instruction : instructions) code.Append(instruction);
    for (Instruction& instruction : code)
      if (instruction.opcode >= O::Jump && instruction.opcode <= O::JumpIfTrue32)
        instruction.SetPointer(code.GetData() + instruction.b);
  }

  ContextImpl& NewContext() {
    mContext = mExecutable->CreateContext();
    return static_cast<ContextImpl&>(*mContext);
  }
  const Bindings& GetRegistry() const { return *mRegistry; }

 private:
  Reference<Library, false> mLibrary{&AquireLibrary()};
  Reference<Bindings> mRegistry = Bindings::Create();
  Reference<ExecutableImpl> mExecutable = Executable::Create(*mRegistry);
  LinkLayout mGlobals;
  LinkLayout mFrame;
  std::vector<FunctionLayout> mFunctions;
  Reference<Context> mContext;
};

/// for (i = 0; i < kLoopCount; ++i) in the globals.
void CountingLoop(benchmark::State& state) {
  Program program;
  program.Link({Make(O::Marker), Make(O::PushGlobalByAdr, 0, 0), Make(O::intrinsicPreIncInt32),
                Make(O::optimisationPushConst32, 4, kLoopCount), Make(O::intrinsicInt32LessThan),
                Make(O::JumpIfTrue32, 0, 0)});
  // The counter is a local, Lua's fastest variable, as the globals' slot is a fixed address here.
  LuaPeer lua("return function() local i = 0 repeat i = i + 1 until i >= 1000000 end");
  Benchmarks::RaceAgainstPeer(
      state, kLoopCount,
      [&] {
        ContextImpl& context = program.NewContext();
        context.Run();
        benchmark::DoNotOptimize(context.IsValid());
      },
      [&] { lua_call(lua.PushFunction(), 0, 0); });
}
BENCHMARK(CountingLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Fibonacci(n) = n < 2 ? n : Fibonacci(n - 1) + Fibonacci(n - 2), called
/// recursively, entered once from native code.
void RecursiveCallAndReturn(benchmark::State& state) {
  Program program;
  ScriptFunction& fib = program.Function("Fibonacci", {program.GetRegistry().GetInt32()});
  program.Link({});
  Program::SetCode(fib.code, {Make(O::optimisationPushLocalByValue32, 4, Local(-28)),
                              Make(O::optimisationPushConst32, 4, 2), Make(O::intrinsicInt32LessThan),
                              Make(O::JumpIfFalse32, 0, 6), Make(O::optimisationPushLocalByValue32, 4, Local(-28)),
                              Naming(O::optimisationReturn32, &fib),
                              Make(O::optimisationPushLocalByValue32, 4, Local(-28)),
                              Make(O::optimisationPushConst32, 4, 0xFFFFFFFF), Make(O::intrinsicAddInt32Pair),
                              Naming(O::optimisationCallFnOfValues, &fib, 4 << 8),
                              Make(O::optimisationPushLocalByValue32, 4, Local(-28)),
                              Make(O::optimisationPushConst32, 4, 0xFFFFFFFE), Make(O::intrinsicAddInt32Pair),
                              Naming(O::optimisationCallFnOfValues, &fib, 4 << 8), Make(O::intrinsicAddInt32Pair),
                              Naming(O::optimisationReturn32, &fib)});
  ContextImpl& context = program.NewContext();
  context.Run();
  LuaPeer lua(
      "local function fibonacci(n) if n < 2 then return n end return fibonacci(n - 1) + fibonacci(n - 2) end "
      "return fibonacci");
  Benchmarks::RaceAgainstPeer(
      state, 1,
      [&] {
        Push(context.GetStack(), kFibonacci);
        context.DoCall(fib);
        benchmark::DoNotOptimize(Pop<int>(context.GetStack()));
      },
      [&] {
        lua_State* peer = lua.PushFunction();
        lua_pushinteger(peer, kFibonacci);
        lua_call(peer, 1, 1);
        benchmark::DoNotOptimize(lua_tointeger(peer, -1));
        lua_pop(peer, 1);
      });
}
BENCHMARK(RecursiveCallAndReturn)->UseManualTime()->Unit(benchmark::kMillisecond);

/// kDoCalls calls of Add(a, b) from native code.
void DoCallsFromNative(benchmark::State& state) {
  Program program;
  const Type* int32 = program.GetRegistry().GetInt32();
  ScriptFunction& add = program.Function("Add", {int32, int32});
  program.Link({});
  Program::SetCode(add.code, {Make(O::optimisationPushLocalByValue32, 4, Local(-32)),
                              Make(O::optimisationPushLocalByValue32, 4, Local(-28)), Make(O::intrinsicAddInt32Pair),
                              Naming(O::optimisationReturn32, &add)});
  ContextImpl& context = program.NewContext();
  context.Run();
  LuaPeer lua("return function(a, b) return a + b end");
  Benchmarks::RaceAgainstPeer(
      state, kDoCalls,
      [&] {
        int sum = 0;
        for (int i = 0; i < kDoCalls; ++i) {
          Push(context.GetStack(), i);
          Push(context.GetStack(), sum);
          context.DoCall(add);
          sum = Pop<int>(context.GetStack());
        }
        benchmark::DoNotOptimize(sum);
      },
      [&] {
        lua_Integer sum = 0;
        for (int i = 0; i < kDoCalls; ++i) {
          lua_State* peer = lua.PushFunction();
          lua_pushinteger(peer, i);
          lua_pushinteger(peer, sum);
          lua_call(peer, 2, 1);
          sum = lua_tointeger(peer, -1);
          lua_pop(peer, 1);
        }
        benchmark::DoNotOptimize(sum);
      });
}
BENCHMARK(DoCallsFromNative)->UseManualTime()->Unit(benchmark::kMillisecond);

/// A processor's block as the audio thread runs it: Block(frames) steps a
/// counter once a frame, 128 frames, entered from native code kBlocks times,
/// each under a budget (Budget.h) it never spends, as the script
/// component's blocks run, and then without one. budget_ratio is the time
/// without the budget over the time with it (1 when the check costs
/// nothing); share_of_block is what the budget adds to a block over the
/// block's length at 44.1 kHz (2.90 ms).
void BlockWithAndWithoutItsBudget(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Program program;
  ScriptFunction& block = program.Function("Block", {program.GetRegistry().GetInt32()});
  program.Link({});
  // i = 0; do ++i; while (i < frames); return i;
  Program::SetCode(block.code, {Make(O::optimisationPushConst32, 4, 0), Make(O::optimisationAssignGlobal32, 4, 0),
                                Make(O::Marker), Make(O::PushGlobalByAdr, 0, 0), Make(O::intrinsicPreIncInt32),
                                Make(O::optimisationPushLocalByValue32, 4, Local(-28)), Make(O::intrinsicInt32LessThan),
                                Make(O::JumpIfTrue32, 0, 2), Make(O::optimisationPushGlobalByValue32, 4, 0),
                                Naming(O::optimisationReturn32, &block)});
  ContextImpl& context = program.NewContext();
  context.Run();
  const auto blocks = [&context, &block](double budget) {
    const Clock::time_point start = Clock::now();
    int sum = 0;
    for (int i = 0; i < kBlocks; ++i) {
      context.SetBudget(budget);
      Push(context.GetStack(), kFrames);
      context.DoCall(block);
      sum += Pop<int>(context.GetStack());
    }
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  double with = 0;
  double without = 0;
  for (auto _ : state) {
    const double seconds = blocks(1e9);
    with += seconds;
    without += blocks(0);
    state.SetIterationTime(seconds);
  }
  const double count = static_cast<double>(state.iterations()) * kBlocks;
  state.counters["budget_ratio"] = with > 0 ? without / with : 0;
  state.counters["share_of_block"] = (with - without) / count / (kFrames / 44100.0);
  if (!context.IsValid()) state.SkipWithError("a block was stopped");
}
BENCHMARK(BlockWithAndWithoutItsBudget)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantor::VM::Detail
