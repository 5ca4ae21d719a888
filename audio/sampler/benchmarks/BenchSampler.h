#pragma once

#include "audio/dsp/Sample.h"
#include "audio/dsp/WavWriter.h"
#include "audio/sampler/Engine.h"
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

}  // namespace Sampler::Bench
