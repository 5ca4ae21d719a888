#include "instrument/engine/Audition.h"

#include "instrument/engine/ModuleOfType.h"
#include "instrument/engine/ProcessNetwork.h"
#include "instrument/engine/tests/HostedNetwork.h"

#include <benchmark/benchmark.h>

#include <vector>

// A 128-frame block from host input through the audition module to host
// output while two players sound (a preview and the one fading out before
// it), against the idle module's block (a wire) and the 2.90 ms the block
// lasts at 44.1 kHz (block_fraction).

namespace Plexa::Engine {
namespace {

constexpr double kBlockBudget = 128.0 / 44100.0;
/// Blocks a fading player stays above the silence: about 60; restarted before.
constexpr unsigned int kRestartBlocks = 40;

struct Rig : Testing::HostedNetwork {
  Rig() {
    in.GetAudioPin(0).AddDestination(access, audition.GetInput());
    audition.GetOutput().AddDestination(access, out.GetAudioPin(0));
    network->Refresh();
    for (unsigned int c = 0; c < 2; ++c)
      for (unsigned int i = 0; i < sample->GetFrames(); ++i) sample->GetPlane(c)[i] = (i % 100) * 0.01f - 0.5f;
  }

  /// A new preview over the one playing, which starts fading (main thread).
  void Restart() {
    audition.Start(*sample, false, {0, 0xFFFFFFFFu});
    network->Refresh();
  }
  void Block() noexcept {
    for (unsigned int c = 0; c < 2; ++c) {
      in.GetInputChannels()[c] = inputs[c].data();
      out.GetOutputChannels()[c] = outputs[c].data();
    }
    out.SetHostEvents(outgoing);
    ProcessNetwork(*network, 128);
  }

  Audition& audition = Attach(new (Vantor::Heap{}) Detail::ModuleOfType<Audition>(*network));
  // At half the output rate, so every frame interpolates.
  Vantor::Reference<DSP::Sample> sample{new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"loop"), 22050.0f, 2, 1u << 16)};
  std::vector<float> inputs[2] = {std::vector<float>(128, 0.25f), std::vector<float>(128, 0.25f)};
  std::vector<float> outputs[2] = {std::vector<float>(128), std::vector<float>(128)};
  Vantor::System::AudioPlugin::EventBuffer outgoing;
};

void AuditionTwoPlayers(benchmark::State& state) {
  Rig rig;
  rig.Restart();
  rig.Restart();
  unsigned int blocks = 0;
  for (auto _ : state) {
    if (++blocks % kRestartBlocks == 0) {
      state.PauseTiming();
      rig.Restart();
      state.ResumeTiming();
    }
    rig.Block();
  }
  if (!rig.audition.Playing()) state.SkipWithError("the preview stopped");
  state.counters["block_fraction"] =
      benchmark::Counter(kBlockBudget, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(AuditionTwoPlayers);

void AuditionIdle(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) rig.Block();
  state.counters["block_fraction"] =
      benchmark::Counter(kBlockBudget, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(AuditionIdle);

}  // namespace
}  // namespace Plexa::Engine
