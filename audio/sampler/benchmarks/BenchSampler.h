#pragma once

#include "audio/dsp/Sample.h"
#include "audio/dsp/WavWriter.h"
#include "audio/network/EventStream.h"
#include "audio/network/MatrixComponent.h"
#include "audio/network/Network.h"
#include "audio/network/StereoStream.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/network/benchmarks/HeldLibraries.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/ParamIDs.h"
#include "audio/sampler/Zone.h"

#include <cmath>
#include <string>
#include <vector>

// What the sampler's benchmarks share: a class of 128 voices, an engine
// whose map spreads notes over the groups, and a looped tone to play.

namespace Sampler::Bench {

/// Two of each modulation source and kVoices voices.
template <unsigned int kVoices = 128>
void Configure(Config& config) {
  config.groupName = L"Slice";
  config.maxVoices = kVoices;
  config.defaultPolyphony = kVoices;
  config.modEnvCount = 2;
  config.lfoCount = 2;
  config.randomSourceCount = 2;
}

inline Class& BenchClass() {
  static Class engineClass(42, L"Bench Sampler", Vantor::Key32("BenchSampler"), 1, L"bsm", &Configure<>);
  return engineClass;
}

/// Note k plays the zone in group k mod the groups.
class SpreadMap final : public Map {
 public:
  SpreadMap(Component& component, Zone& zone) : Map(component, 0), mZone(&zone) {}
  bool CheckOwnership(const DSP::Sample*) const override { return true; }
  void OnNoteOn(Groups groups, const Nodal::ControlEvent& event) noexcept override {
    Group& group = *groups[event.number % groups.GetSize()];
    Trigger trigger;
    trigger.velocity = event.value;
    group.CreateVoice(group.GetComponent().GetAccess(), event.id, *mZone, trigger);
  }

 private:
  Vantor::Reference<Zone> mZone;
};

class BenchEngine final : public Engine {
 public:
  explicit BenchEngine(Nodal::Network& network) : Engine(network, BenchClass()) {}
  Map& OnCreateMap() override {
    Zone* zone = GetComponent().GetZones().GetLast();
    return *new (Vantor::Heap{}) SpreadMap(GetComponent(), *zone);
  }
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }
};

/// A looped one-second sine at 44.1 kHz in a temporary file.
inline std::wstring WriteTone() {
  const std::string path = "/tmp/kerf-sampler-bench-tone.wav";
  const std::wstring wide(path.begin(), path.end());
  Vantor::Reference<Vantor::File::Detail::RIFF_Writer> writer = DSP::CreateWavWriter(wide.c_str(), 1, 44100.0f, 16);
  {
    Vantor::Reference<Vantor::File::Detail::RIFF_Writer::Chunk> data = DSP::CreateWavDataWriter(*writer);
    std::vector<float> samples(44100);
    for (unsigned int i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(6.2831853f * 440.0f * i / 44100.0f);
    DSP::GetWavWriteSamplesFn(16, false)(*data, 1.0f, {samples.data(), static_cast<unsigned int>(samples.size())});
  }
  writer->Finish();
  return wide;
}

/// A bench engine in a network of its own at 44.1 kHz with its streams
/// of 128 frames, its component run by hand.
class EngineRig : public Nodal::HeldLibraries {
 public:
  EngineRig() {
    engine.Attach(network->GetRoot().GetAccess(engine.Edit()));
    network->SetVariable(Engine::kSampleRate, DSP::Integral32(44100.0f));
    input.OnSetVariable(Nodal::Core::kBufferSize, DSP::Integral32(128));
    for (unsigned int i = 0; i < 8; ++i) {
      outputs[i].OnSetVariable(Nodal::Core::kBufferSize, DSP::Integral32(128));
      outputPointers[i] = &outputs[i];
    }
  }

  ComponentImpl& Component() noexcept { return engine.GetComponent(); }
  void Refresh() { Component().OnRefresh(function, data); }
  /// One block of the component's routine with the input's events.
  void Run() noexcept {
    Nodal::Core::Stream* inputs[1] = {&input};
    Plexa::Engine::iComponent::ProcessInfo info{nullptr, inputs, 1, outputPointers, 8, 128, &Component(),
                                                function,  data.Get()};
    info.function(info);
    function = info.function;
    input.OnClear();
  }

 protected:
  Vantor::Reference<Nodal::Network, false> network{new (Vantor::Heap{}) Nodal::Network(*pool)};
  BenchEngine& engine = *new (Vantor::Heap{}) BenchEngine(*network);
  Nodal::EventStream input;
  Nodal::StereoStream outputs[8];
  Nodal::Core::Stream* outputPointers[8];
  Plexa::Engine::iComponent::ProcessFn function = nullptr;
  Vantor::Reference<Vantor::Object> data;
};

/// A sampler engine of groups groups sustaining voices voices, run by hand.
class Rig : public EngineRig {
 public:
  Rig(unsigned int groups, unsigned int voices, bool modulated) {
    Zone& zone = *new (Vantor::Heap{}) Zone(Component(), *DSP::Sample::Retrieve(WriteTone().c_str()));
    zone.EnableLoop(true);
    zone.SetLoop(0, 44100);
    for (unsigned int g = 1; g < groups; ++g) Group::Create(engine);
    if (modulated) Modulate();
    Refresh();
    Run();
    Start(voices);
    // Past the glides of the first second.
    for (int i = 0; i < 400; ++i) Run();
  }

  /// Notes 0 to voices - 1 start in one block.
  void Start(unsigned int voices) noexcept {
    for (unsigned int v = 0; v < voices; ++v)
      input.Insert(Nodal::ControlEvent::Make(Nodal::kEventTypeControlTrigger, 0, static_cast<std::uint16_t>(v + 1),
                                             static_cast<std::uint16_t>(v), 0.8f));
    Run();
  }
 private:
  void Modulate() {
    const Nodal::VoiceFX::Map& effects = Component().GetTables().GetVoiceFXMap();
    for (Group& group : Component().GetGroups()) {
      group.GetMatrix().AddConnection({true, kSrcLfo[0], kDstPitch, 0.2f});
      group.GetMatrix().AddConnection({true, kSrcModEnv[0], kDstAmp, 0.5f});
      Nodal::VoiceFX::SetSlot(group.GetVoiceFX(), 0, {effects.GetType(1).key, true, 0});
    }
  }

};

}  // namespace Sampler::Bench
