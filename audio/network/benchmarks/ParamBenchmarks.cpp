#include "audio/network/DocumentModule.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamProperties.h"
#include "audio/network/benchmarks/Budget.h"
#include "audio/network/benchmarks/HeldLibraries.h"
#include "framework/core/Reference.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

namespace Nodal {
namespace {

/// A sampler group's worth of parameters: 64 over 8 pages.
constexpr unsigned int kParameters = 64;

class Parameters {
 public:
  Parameters() {
    Core::Access access(*Vantor::Detail::NullInstance<Module>::instance);
    for (unsigned int i = 0; i < kParameters; ++i)
      mAllocation->AddParam(access, static_cast<std::uint8_t>(1u << (i % 8)), Vantor::Key32(i), *mDescription);
    mAllocation->TakePendingMask();
  }

  Param::Allocation& Get() noexcept { return *mAllocation; }

 private:
  HeldLibraries mLibraries;
  Vantor::Reference<Param::Properties> mDescription{new (Vantor::Heap{}) Param::Properties()};
  Vantor::Reference<Param::Allocation> mAllocation{new (Vantor::Heap{}) Param::Allocation(kParameters)};
};

/// One block of host automation on the audio thread: every parameter set
/// to a new value, then the pages taken once, as the sampler takes them.
void SetEveryValueAndTakeThePages(benchmark::State& state) {
  Parameters parameters;
  const Param::Allocation& allocation = parameters.Get();
  float value = 0.0f;
  for (auto _ : state) {
    value += 1.0f;
    for (unsigned int i = 0; i < kParameters; ++i) allocation.SetValueMT(i, DSP::Integral32(value));
    benchmark::DoNotOptimize(allocation.TakePendingMask());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kParameters);
  ReportBudget(state);
}
BENCHMARK(SetEveryValueAndTakeThePages);

/// The peer: the same stores and mask without any atomic operation, which
/// is what the hand-over would cost if it could lose pages.
void PlainStoresAndMask(benchmark::State& state) {
  DSP::Integral32 values[kParameters] = {};
  std::uint8_t pages[kParameters];
  for (unsigned int i = 0; i < kParameters; ++i) pages[i] = static_cast<std::uint8_t>(1u << (i % 8));
  std::uint8_t pending = 0;
  unsigned int changes = 0;
  float value = 0.0f;
  for (auto _ : state) {
    value += 1.0f;
    for (unsigned int i = 0; i < kParameters; ++i) {
      if (values[i] == DSP::Integral32(value)) continue;
      values[i] = DSP::Integral32(value);
      pending |= pages[i];
      ++changes;
      benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(pending);
    pending = 0;
  }
  benchmark::DoNotOptimize(changes);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kParameters);
  ReportBudget(state);
}
BENCHMARK(PlainStoresAndMask);

}  // namespace
}  // namespace Nodal
