/*
 * Times retain and release pairs on one object, and key lookup in Sequence against
 * std::lower_bound on a sorted vector. Both lookups draw their keys and probes from KeySet, so
 * they answer the same questions at each size.
 */
#include "framework/core/Allocator.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Sequence.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace Vantor {
namespace {

void RetainRelease(benchmark::State& state) {
  Object* object = new (Heap{}) Object();
  object->Retain();  // held for the whole run, so the loop never deletes it
  for (auto _ : state) {
    object->Retain();
    object->Release();
  }
  benchmark::DoNotOptimize(object->GetRetainCount());
  object->Release();
}
BENCHMARK(RetainRelease);

/// count distinct random keys and, separately, probes drawn from them.
struct KeySet {
  explicit KeySet(unsigned int count) {
    // Seeding with count gives every benchmark of one size identical keys and probes.
    std::mt19937 random(count);
    while (sorted.size() < count) sorted.push_back(Key32(static_cast<unsigned int>(random())));
    std::sort(sorted.begin(), sorted.end());
    // std::unique only drops adjacent repeats, hence the sort before it; sorted may end up shorter
    // than count.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Probes are picked from the stored keys, so each search is for a key that is present. The
    // modulo needs at least one key.
    for (unsigned int i = 0; i < 4096; ++i) probes.push_back(sorted[random() % sorted.size()]);
  }

  std::vector<Key32> sorted;
  std::vector<Key32> probes;
};

template <class S>
void SequenceSearch(benchmark::State& state) {
  const KeySet keys(static_cast<unsigned int>(state.range(0)));
  S sequence;
  // Keys go in ascending order, each with its own number as value.
  for (Key32 key : keys.sorted) sequence.Push(key, key.GetValue());
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sequence.Search(keys.probes[next]));
    // Wraps to the first probe after the last of the 4096.
    next = (next + 1) % keys.probes.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SequenceSearch<Sequence<Key32, unsigned int>>)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(SequenceSearch<Sequence<Key32, unsigned int, StandardCompare, true>>)
    ->RangeMultiplier(10)
    ->Range(10, 1000000);

void StdLowerBound(benchmark::State& state) {
  const KeySet keys(static_cast<unsigned int>(state.range(0)));
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::lower_bound(keys.sorted.begin(), keys.sorted.end(), keys.probes[next]));
    next = (next + 1) % keys.probes.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StdLowerBound)->RangeMultiplier(10)->Range(10, 1000000);

}  // namespace
}  // namespace Vantor
