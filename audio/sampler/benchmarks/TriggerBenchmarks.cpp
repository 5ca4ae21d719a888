#include "audio/dsp/Sample.h"
#include "audio/network/EventStream.h"
#include "audio/network/Network.h"
#include "audio/network/StereoStream.h"
#include "audio/network/benchmarks/Budget.h"
#include "audio/network/benchmarks/HeldLibraries.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/ParamIDs.h"
#include "audio/sampler/Zone.h"
#include "audio/sampler/tests/TriggerReference.h"

#include <benchmark/benchmark.h>

#include <memory>

// Voice starts: 4, 32 and 128 in one 128-frame block at 44.1 kHz, by the
// table's entries 0 (the frame alone) and 255 (every feature: two recording
// effect slots, two modulation envelopes, two LFOs, random draws, a moved
// start), against the block's 2.90 ms and against the reference that tests
// its flags as it runs.

namespace Sampler {
namespace {

void ConfigureStarts(Config& config) {
  config.groupName = L"Slice";
  config.maxVoices = 16;
  config.defaultPolyphony = 16;
  config.modEnvCount = 2;
  config.lfoCount = 2;
  config.randomSourceCount = 2;
}

class StartMap final : public Map {
 public:
  explicit StartMap(Component& component) : Map(component, 0) {}
  bool CheckOwnership(const DSP::Sample*) const override { return true; }
};

class StartEngine final : public Engine {
 public:
  explicit StartEngine(Nodal::Network& network) : Engine(network, StartClass()) {}
  Map& OnCreateMap() override { return *new (Vantor::Heap{}) StartMap(GetComponent()); }
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }

 private:
  static Class& StartClass() {
    static Class engineClass(43, L"Start Sampler", Vantor::Key32("StartSampler"), 1, L"ssm", &ConfigureStarts);
    return engineClass;
  }
};

/// A group with one voice block of its own, the recording chain held and
/// the start values set.
class StartRig : public Nodal::HeldLibraries {
 public:
  StartRig() {
    engine.Attach(network->GetRoot().GetAccess(engine.Edit()));
    network->SetVariable(Engine::kSampleRate, DSP::Integral32(44100.0f));
    zone = new (Vantor::Heap{}) Zone(Component(), *new (Vantor::Heap{}) DSP::Sample(L"start", 44100.0f, 1, 2000));
    zone->SetTrim(1000, 501);
    GroupImpl& group = Group();
    group.GetMatrix().AddConnection({true, kSrcVelocity, kDstStart, 0.3f});
    group.GetMatrix().AddConnection({true, kSrcLfo[0], kDstPitch, 0.5f});
    group.GetMatrix().AddConnection({true, kSrcRandom1, kDstAmpEnvAtk, 0.2f});
    group.GetMatrix().AddConnection({true, kSrcModEnv[1], kDstModEnvDcy[0], 0.2f});
    Component().OnRefresh(function, data);
    RunBlock();
    Trigger trigger;
    trigger.velocity = 0.8f;
    block = static_cast<VoiceBlockImpl*>(group.CreateVoice(Component().GetAccess(), 1, *zone, trigger).block);
    // Every lane plays the zone, as CreateVoice would have it before a start.
    for (const DSP::Sample*& sample : block->voiceSample) sample = &zone->GetSample();
    Testing::SetStartValues(group);
    chain = std::make_unique<Testing::RecordingChain>(group);
    Nodal::VoiceFX::Processor*& held = TriggerTesting::HeldVoiceFX(group);
    chain->GetProcessor().Retain();
    held->Release();
    held = &chain->GetProcessor();
    block->fxEntries = chain->GetProcessor().GetChain(block->blockIndex);
  }

  ComponentImpl& Component() noexcept { return engine.GetComponent(); }
  GroupImpl& Group() noexcept { return GroupImpl::Of(*Component().GetGroups().begin()); }

  Vantor::Reference<Nodal::Network, false> network{new (Vantor::Heap{}) Nodal::Network(*pool)};
  StartEngine& engine = *new (Vantor::Heap{}) StartEngine(*network);
  Zone* zone = nullptr;
  std::unique_ptr<Testing::RecordingChain> chain;
  VoiceBlockImpl* block = nullptr;

 private:
  /// One block with no events: the refresh's prepare step.
  void RunBlock() {
    Nodal::EventStream input;
    Nodal::StereoStream outputs[8];
    Nodal::Core::Stream* outputPointers[8];
    for (unsigned int i = 0; i < 8; ++i) {
      outputs[i].OnSetVariable(Nodal::Core::kBufferSize, DSP::Integral32(128));
      outputPointers[i] = &outputs[i];
    }
    Nodal::Core::Stream* inputs[1] = {&input};
    Plexa::Engine::iComponent::ProcessInfo info{nullptr, inputs, 1, outputPointers, 8, 128, &Component(),
                                                function,  data.Get()};
    info.function(info);
    function = info.function;
  }

  Plexa::Engine::iComponent::ProcessFn function = nullptr;
  Vantor::Reference<Vantor::Object> data;
};

/// Arguments: the entry (0 or 255), starts per block, and 1 for the reference.
void BM_VoiceStarts(benchmark::State& state) {
  StartRig rig;
  const auto index = static_cast<unsigned int>(state.range(0));
  const auto starts = static_cast<unsigned int>(state.range(1));
  const bool reference = state.range(2) != 0;
  const GroupImpl::TriggerFn entry = GroupImpl::TriggerRoutine(index);
  Trigger trigger;
  trigger.velocity = 0.8f;
  for (auto _ : state) {
    for (unsigned int i = 0; i < starts; ++i) {
      const unsigned int lane = i % 4;
      if (reference)
        Testing::ReferenceTrigger(index, rig.Group(), *rig.block, lane, *rig.zone, trigger);
      else
        entry(rig.Group(), rig.block->voiceRefs[lane], {rig.zone, &trigger});
    }
    Testing::FxCalls().clear();
    benchmark::ClobberMemory();
  }
  Nodal::ReportBudget(state);
  state.counters["starts_per_ms"] =
      benchmark::Counter(static_cast<double>(starts) * 1e-3, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_VoiceStarts)->ArgsProduct({{0, 255}, {4, 32, 128}, {0, 1}});

}  // namespace
}  // namespace Sampler
