#pragma once

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdint>

// Benchmarks against a peer: the library a user would otherwise pick, run in
// the same program on the same data.

namespace Vantor::Benchmarks {

/// Runs ours and then the peer in every iteration, each timed on its own.
/// Our time is the iteration time (register with UseManualTime); the
/// counter "peer_ratio" is the peer's time over ours, so above 1 ours is
/// faster. bytes is what one run of either processes. With settle, each side
/// starts on a settled heap: what the other freed (a tree of a million small
/// blocks) is consolidated outside the timing, so neither pays for the
/// other's garbage.
template <class Ours, class Peer>
void RaceAgainstPeer(benchmark::State& state, std::int64_t bytes, Ours&& ours, Peer&& peer, bool settle = false) {
  using Clock = std::chrono::steady_clock;
  double oursTotal = 0;
  double peerTotal = 0;
  for (auto _ : state) {
    if (settle) malloc_trim(0);
    const Clock::time_point start = Clock::now();
    ours();
    const Clock::time_point middle = Clock::now();
    if (settle) malloc_trim(0);
    const Clock::time_point peerStart = Clock::now();
    peer();
    const Clock::time_point end = Clock::now();
    const double oursSeconds = std::chrono::duration<double>(middle - start).count();
    oursTotal += oursSeconds;
    peerTotal += std::chrono::duration<double>(end - peerStart).count();
    state.SetIterationTime(oursSeconds);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
  state.counters["peer_ratio"] = oursTotal > 0 ? peerTotal / oursTotal : 0;
}

}  // namespace Vantor::Benchmarks
