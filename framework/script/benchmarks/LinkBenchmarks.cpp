/*
 * Times linking a large generated program against merely copying it. MakeProgram builds the code
 * once, ahead of the race. The first lambda then assigns it to a new executable and links that,
 * while the second only copies it, so the gap between them is the cost of creating and linking.
 */
#include "framework/core/benchmarks/PeerRace.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"

#include <benchmark/benchmark.h>

namespace Vantor::VM::Detail {
namespace {

constexpr unsigned int kInstructions = 100000;
constexpr unsigned int kLabels = 10000;

/// Main code of kInstructions: kLabels markers evenly spread, a jump to a
/// pseudo-random label after each, and between them the pushes, stores and
/// comparisons the optimiser rewrites.
Code MakeProgram() {
  Code code;
  // The fixed seed yields the same program on every run, which keeps timings comparable.
  unsigned int state = 0x13579BDFu;
  const unsigned int stride = kInstructions / kLabels;
  for (unsigned int i = 0; code.GetSize() < kInstructions; ++i) {
    const unsigned int slot = code.GetSize() % stride;
    const unsigned short line = static_cast<unsigned short>(i);
    state = state * 1664525u + 1013904223u;
    // With a stride of 10, slots 3, 6 and 9 push, 4 and 7 store, and 2, 5 and 8 compare. The
    // marker at position 2500 gets label 250; labels run from 0 to 9999, so every jump target
    // exists.
    if (slot == 0)
      code.Append({line, 0, Opcode::Marker, 0, code.GetSize() / stride});
    else if (slot == 1)
      code.Append({line, 0, Opcode::JumpIfFalse8, 0, state % kLabels});
    else if (slot % 3 == 0)
      code.Append({line, 0, Opcode::PushConst, 4, state});
    else if (slot % 3 == 1)
      code.Append({line, 0, Opcode::AssignLocal, 4, 8});
    else
      code.Append({line, 0, Opcode::intrinsicValueEqual, 0, 4});
  }
  return code;
}

void LinkAgainstCopy(benchmark::State& state) {
  const Reference<Library, false> library(&AquireLibrary());
  const Reference<Bindings> registry = Bindings::Create();
  const Code program = MakeProgram();
  const auto bytes = static_cast<std::int64_t>(sizeof(Instruction)) * program.GetSize();
  Benchmarks::RaceAgainstPeer(
      state, bytes,
      [&] {
        const Reference<ExecutableImpl> executable = Executable::Create(*registry);
        executable->GetMainCode() = program;
        executable->Link({}, {});
        benchmark::DoNotOptimize(executable->GetMainCode().GetData());
      },
      [&] {
        Code copy(program);
        benchmark::DoNotOptimize(copy.GetData());
      });
}

BENCHMARK(LinkAgainstCopy)->UseManualTime();

}  // namespace
}  // namespace Vantor::VM::Detail
