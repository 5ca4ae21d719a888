#include "instrument/engine/Module.h"
#include "instrument/engine/ParamAddress.h"
#include "instrument/engine/ParamRef.h"

#include "audio/network/Library.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "instrument/engine/tests/EngineNetwork.h"

#include <benchmark/benchmark.h>

#include <vector>

// What the host parameters cost through their references: 128 normalised
// writes and reads in one block, against the 2.90 ms a 128-frame block
// lasts at 44.1 kHz, and the main thread's lookup of an address two modules
// below the root among 128 parameters.

namespace Plexa::Engine {
namespace {

constexpr double kBlockBudget = 128.0 / 44100.0;
constexpr unsigned int kParameters = 128;
const Class kBenchClass(1, L"Bench", Vantor::Key32("Bench"), 1, 0x3000000, L"bn");

benchmark::Counter PerItem(double items) {
  return benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

class BenchEngine final : public Module {
 public:
  explicit BenchEngine(Nodal::Network& network) : Module(network, kBenchClass) {}
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }
};

/// A root with a child (uid 1) and a grandchild (uid 2) that holds 128
/// parameters, real and discrete by turns, in one parameter component.
struct Rig : Testing::EngineNetwork {
  Rig() {
    child.SetUID(1);
    grandchild.SetUID(2);
    child.Attach(root.Edit());
    grandchild.Attach(child.Edit());
    Vantor::Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(kParameters));
    for (unsigned int i = 0; i < kParameters; ++i) {
      auto* description = i % 2 ? new (Vantor::Heap{}) Nodal::Param::Properties(L"Steps", 0, 16, 0, 0)
                                 : new (Vantor::Heap{})
                                       Nodal::Param::Properties(L"Gain", -24.0f, 24.0f, 0.0f, 0.0f, *Nodal::kAsReal, 0);
      allocation->AddParam(grandchild.Edit(), 1, Vantor::Key32(i + 1), *description);
    }
    set.Populate(grandchild.Edit(), *allocation);
  }

  BenchEngine& root = Add<BenchEngine>();
  BenchEngine& child = *new (Vantor::Heap{}) BenchEngine(*network);
  BenchEngine& grandchild = *new (Vantor::Heap{}) BenchEngine(*network);
  Nodal::Param::Component& set = *new (Vantor::Heap{}) Nodal::Param::Component(grandchild.Edit(), Vantor::Key32("Set"));
};

/// One block of host automation: every parameter written from a normal and read back.
void ParamRefBlock(benchmark::State& state) {
  Rig rig;
  std::vector<ParamRef> refs;
  for (unsigned int i = 0; i < kParameters; ++i) refs.emplace_back(rig.set, i);
  float normal = 0.0f;
  for (auto _ : state) {
    normal = normal < 1.0f ? normal + 0.001f : 0.0f;
    float sum = 0.0f;
    for (const ParamRef& ref : refs) {
      ref.SetNormalMT(normal);
      sum += ref.GetNormal();
    }
    benchmark::DoNotOptimize(sum);
    rig.set.GetAllocation().TakePendingMask();
  }
  state.counters["block_fraction"] = PerItem(kBlockBudget);
}
BENCHMARK(ParamRefBlock);

/// The lookup the assignment manager repeats for each address after the network changed.
void AddressLocate(benchmark::State& state) {
  Rig rig;
  const Vantor::Reference<ParamAddress> address = ParamAddress::Create(rig.root, rig.set, kParameters - 1);
  for (auto _ : state) {
    const ParamRef ref = address->Locate(rig.root);
    benchmark::DoNotOptimize(ref.GetValuePointer());
  }
  state.counters["per_address"] = PerItem(1);
}
BENCHMARK(AddressLocate);

}  // namespace
}  // namespace Plexa::Engine
