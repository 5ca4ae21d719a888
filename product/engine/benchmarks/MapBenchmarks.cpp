#include "audio/dsp/Library.h"
#include "audio/network/Access.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/benchmarks/HeldLibraries.h"
#include "product/engine/CreateMap.h"
#include "product/engine/EngineImpl.h"
#include "product/engine/Properties.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The key maps' audio-thread events against one 128-frame block at 44.1 kHz
// (2.90 ms: "block_fraction" is the share of it one event takes), and the
// map rebuild of every refresh against one 25 ms main-thread tick.

namespace {

constexpr double kBlockSeconds = 128.0 / 44100.0;
constexpr double kTickSeconds = 0.025;

struct Rig : Nodal::HeldLibraries {
  /// slices slices on a loop of seconds, channels channels.
  Rig(unsigned int slices, unsigned int channels, double seconds)
      : loop(new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"loop"), 44100.0f, channels,
                                              static_cast<unsigned int>(seconds * 44100.0))) {
    Nodal::Core::Access root(network->GetRoot());
    engine.Attach(root);
    const unsigned int frames = loop->GetFrames();
    for (unsigned int c = 0; c < channels; ++c)
      for (unsigned int i = 0; i < frames; ++i) loop->GetPlane(c)[i] = std::sin(0.01f * static_cast<float>(i + c));
    engine.SetSample(*loop, false);
    for (unsigned int i = 1; i < slices; ++i) engine.AddSlice(static_cast<std::int32_t>(i * (frames / slices)), false);
  }

  Sampler::Map& Build() {
    map = Vantor::Reference<Sampler::Map>(&engine.OnCreateMap());
    return *map;
  }

  Vantor::Reference<Vantor::Object> samples{DSP::AquireLibrary(*pool, &DSP::Sample::Create)};
  Vantor::Reference<Nodal::Network, false> network{new (Vantor::Heap{}) Nodal::Network(*pool)};
  Kerf::EngineImpl& engine = Kerf::EngineImpl::Of(Kerf::Engine::Create(*network));
  Vantor::Reference<DSP::Sample> loop;
  Vantor::Reference<Sampler::Map> map;
};

Nodal::ControlEvent Note(Nodal::EventType type, unsigned int key, float velocity) {
  return Nodal::ControlEvent::Make(type, 0, static_cast<std::uint16_t>(0x100 + key % 0x7000),
                                   static_cast<std::uint16_t>(key), velocity);
}

void SetBlockFraction(benchmark::State& state, double perIteration) {
  state.counters["block_fraction"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlockSeconds / perIteration,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// One note-on and its note-off over 256 slices; range 0: 0 keys from the
/// root by offset, 1 white keys only (searched), 2 every slice in a choke group.
void NoteOnOff(benchmark::State& state) {
  Rig rig(256, 1, 10.0);
  if (state.range(0) == 1) rig.engine.EnableWhiteKeysOnly(true);
  if (state.range(0) == 2)
    for (Sampler::Group& group : rig.engine.GetComponent().GetGroups())
      rig.engine.SetChokeGroup(group, static_cast<std::uint8_t>(1 + group.GetIndex() % 8));
  Sampler::Map& map = rig.Build();
  const Kerf::Engine::SliceMap& slices = rig.engine.GetSlices();
  unsigned int i = 0;
  for (auto _ : state) {
    const unsigned int key = slices.slices[i++ % slices.slices.GetSize()].value.key;
    map.OnNoteOn(map.GetGroups(), Note(Nodal::kEventTypeControlTrigger, key, 1.0f));
    map.OnNoteOff(map.GetGroups(), Note(Nodal::kEventTypeControlRelease, key, 0.0f));
  }
  state.SetLabel(state.range(0) == 0 ? "index" : state.range(0) == 1 ? "search" : "choke");
  SetBlockFraction(state, 1.0);
}
BENCHMARK(NoteOnOff)->Arg(0)->Arg(1)->Arg(2);

/// One clock tick of a phrase player with 128 held keys.
void PhraseClock(benchmark::State& state) {
  Rig rig(128, 1, 10.0);
  rig.engine.SetNumBeats(16.0);
  rig.engine.SetMode(4);
  Sampler::Map& map = rig.Build();
  for (unsigned int key = 0; key < 128; ++key)
    map.OnNoteOn(map.GetGroups(), Note(Nodal::kEventTypeControlTrigger, key, 1.0f));
  for (auto _ : state) map.OnClock(map.GetGroups(), Nodal::ClockEvent::Make(0, Vantor::Key32(), 2.0f, 0));
  SetBlockFraction(state, 1.0);
}
BENCHMARK(PhraseClock);

/// The key map of 64 slices with tails on a 10 s stereo loop; range 0: 1
/// renders every tail again (cold cache), 0 finds them all (warm). The
/// figure per iteration includes the slice map and the drum-map elements.
void MapRebuild(benchmark::State& state) {
  Rig rig(64, 2, 10.0);
  const bool cold = state.range(0) == 1;
  rig.Build();
  float tail = 125.0f;
  for (auto _ : state) {
    if (cold) {
      // The cache forgets every rendering, and every slice gets a new tail
      // time, so that the map renders all 64 tails.
      state.PauseTiming();
      rig.map = Vantor::Reference<Sampler::Map>();
      rig.engine.GetPlayback().renderings = Kerf::RenderCache();
      tail = tail == 125.0f ? 124.0f : 125.0f;
      for (Sampler::Group& group : rig.engine.GetComponent().GetGroups())
        Kerf::StoreValue(group.GetSettings().GetProperties(), Kerf::kTailLength, tail);
      rig.engine.GetState().CountChange();
      state.ResumeTiming();
    }
    rig.Build();
  }
  state.SetLabel(cold ? "cold" : "warm");
  state.counters["tick_fraction"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kTickSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MapRebuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
