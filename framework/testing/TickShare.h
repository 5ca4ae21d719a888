#pragma once

#include <benchmark/benchmark.h>

// The budget the GUI's benchmarks report against: one 25 ms main-thread tick.

namespace Vantor::Testing {

inline constexpr double kTickSeconds = 0.025;

/// "tick_share": the share of the tick one iteration takes, in the benchmark's time.
inline void SetTickShare(benchmark::State& state) {
  state.counters["tick_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTickSeconds,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace Vantor::Testing
