/*
 * Times the walk over a four-slot voice-effect chain and the calls through each instance's
 * function pointers. Chain registers OnePole with a map, puts it into all four slots and builds a
 * processor from them once, outside the timed loop. Each iteration then follows one voice block's
 * linked instances, where Update leaves the coefficient that ProcessStereo reads next.
 */
#include "audio/network/DocumentModule.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/network/VoiceFXMap.h"
#include "audio/network/VoiceFXProcessor.h"
#include "audio/network/benchmarks/Budget.h"
#include "audio/network/benchmarks/HeldLibraries.h"
#include "framework/core/Reference.h"

#include <benchmark/benchmark.h>

namespace Nodal {
namespace {

using VoiceFX::V4;

/// A one-pole low-pass over four voices, stereo: the shape of the cheapest
/// filter of the chain, so the benchmark measures the walk and the calls.
struct OnePole {
  OnePole(float, unsigned int, VoiceFX::Callbacks& callbacks) {
    callbacks.Update = &Update;
    callbacks.ProcessStereo = &Process;
  }
  // Indices are relative to the slot, since the caller has already added parameterBase to both
  // arrays. With a base of 2, values[0] is 0.4 for all four lanes, and modulation[0] can shift
  // each lane separately.
  static void Update(void* data, const V4&, const float* values, const V4* modulation) noexcept {
    auto& self = *static_cast<OnePole*>(data);
    self.coefficient = V4{values[0], values[0], values[0], values[0]} + modulation[0];
  }
  static void Process(void* data, DSP::Stereo<V4>* samples, unsigned int count) noexcept {
    auto& self = *static_cast<OnePole*>(data);
    for (unsigned int i = 0; i < count; ++i) {
      // The state moves towards the input by the coefficient's share: at 0.3, an input held at 1
      // gives 0.3, then 0.51.
      self.left += (samples[i].left - self.left) * self.coefficient;
      self.right += (samples[i].right - self.right) * self.coefficient;
      samples[i].left = self.left;
      samples[i].right = self.right;
    }
  }
  V4 coefficient = {};
  V4 left = {};
  V4 right = {};
};

class Chain {
 public:
  static constexpr unsigned int kBlocks = 8;

  Chain() {
    VoiceFX::Type& type = mMap->AddType();
    type.key = Vantor::Key32("OnePole");
    type.instanceSize = sizeof(OnePole);
    type.construct = &VoiceFX::Map::Construct<OnePole>;
    type.destruct = &VoiceFX::Map::Destruct<OnePole>;
    Core::Access access(*Vantor::Detail::NullInstance<Module>::instance);
    Vantor::Reference<Param::Component> parameters(new (Vantor::Heap{}) Param::Component(access, Vantor::Key32()));
    Vantor::Reference<VoiceFX::Component> slots(new (Vantor::Heap{})
                                                    VoiceFX::Component(access, *mMap, *parameters, Vantor::Key32()));
    // Room for four slots of two parameters each.
    Vantor::Reference<Param::Allocation> allocation(new (Vantor::Heap{}) Param::Allocation(8));
    slots->CreatePage(*allocation, 4);
    parameters->Populate(access, *allocation);
    for (unsigned int i = 0; i < 4; ++i) VoiceFX::SetSlot(*slots, i, VoiceFX::Slot{type.key, true, 0});
    // The slots must be filled by now, as the processor is built from them; the components are
    // detached only afterwards.
    mProcessor = new (Vantor::Heap{}) VoiceFX::Processor(access, *slots, kBlocks, 44100.0f);
    slots->Detach(access);
    static_cast<Component&>(*parameters).Detach(access);
  }

  const VoiceFX::Processor& Get() const noexcept { return *mProcessor; }

 private:
  // Members are destroyed in reverse order, so the processor goes before the map its types came
  // from, and the libraries go last.
  HeldLibraries mLibraries;
  Vantor::Reference<VoiceFX::Map> mMap{new (Vantor::Heap{}) VoiceFX::Map(2, 4)};
  Vantor::Reference<VoiceFX::Processor, false> mProcessor;
};

/// One 4-sample step of one voice block through a four-slot chain: Update,
/// then four stereo samples through each instance, as the group render and
/// the voice routines call them.
void FourSlotChainPerStep(benchmark::State& state) {
  Chain chain;
  const VoiceFX::Processor& processor = chain.Get();
  alignas(16) DSP::Stereo<V4> samples[4] = {};
  alignas(16) V4 modulation[8] = {};
  const float values[8] = {0.3f, 0.0f, 0.4f, 0.0f, 0.5f, 0.0f, 0.6f, 0.0f};
  const V4 pitch = {};
  unsigned int block = 0;
  for (auto _ : state) {
    VoiceFX::Instance* fx = processor.GetChain(block);
    // The count ends the walk, not a null link, so GetNext is also called on the last instance.
    for (unsigned int i = 0; i < processor.GetNumActive(); ++i, fx = fx->GetNext()) {
      fx->callbacks.Update(fx->GetData(), pitch, values + fx->parameterBase, modulation + fx->parameterBase);
      fx->callbacks.ProcessStereo(fx->GetData(), samples, 4);
    }
    block = (block + 1) % Chain::kBlocks;
    // Samples and filter states start at zero and would stay there without this input; filtering
    // is in place, so each iteration continues from the last one's output.
    samples[0].left[0] += 1.0f;
    benchmark::ClobberMemory();
  }
  ReportBudget(state);
}
BENCHMARK(FourSlotChainPerStep);

}  // namespace
}  // namespace Nodal
