#pragma once

#include <benchmark/benchmark.h>

namespace Nodal {

/// One 128-frame block at 44.1 kHz, in seconds: the budget of a block.
inline constexpr double kBlockBudget = 128.0 / 44100.0;

/// Reports how many iterations fit in the block budget; its inverse is the
/// fraction of a block one iteration takes.
inline void ReportBudget(benchmark::State& state) {
  state.counters["per_block"] = benchmark::Counter(kBlockBudget, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace Nodal
