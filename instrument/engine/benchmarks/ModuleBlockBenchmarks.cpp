#include "instrument/engine/tests/CompensationTesting.h"

#include <benchmark/benchmark.h>

#include <vector>

// An engine module's block function: its delay-compensation units and its
// components, against the 2.90 ms a 128-frame block lasts at 44.1 kHz. The
// module has one late stereo input and units early ones (each delayed by
// 500 frames); every component copies the first input to the output.

namespace Plexa::Engine::Testing {
namespace {

constexpr double kBlockBudget = 128.0 / 44100.0;

void Copy(iComponent::ProcessInfo& info) noexcept {
  const auto& in = info.GetInput<Nodal::StereoStream>(0);
  auto& out = info.GetOutput<Nodal::StereoStream>(0);
  for (unsigned int channel = 0; channel < 2; ++channel)
    for (unsigned int i = 0; i < info.frames; ++i) out.GetChannel(channel)[i] = in.GetChannel(channel)[i];
}

void ModuleBlock(benchmark::State& state) {
  const auto units = static_cast<unsigned int>(state.range(0));
  const auto components = static_cast<std::uint32_t>(state.range(1));
  Rig rig(128);
  Source& late = rig.Add<Source>(500u, 0u);
  Source& early = rig.Add<Source>(0u, 0u);
  Sink& sink = rig.Add<Sink>(0, 0);
  for (unsigned int input = 0; input <= units; ++input) sink.AddStereo(true);
  Rig::Connect(late, 0, sink, 0);
  for (unsigned int input = 1; input <= units; ++input) Rig::Connect(early, 0, sink, input);
  for (std::uint32_t key = 2; key < 2 + components; ++key) sink.AddTap(&Copy, key);
  rig.network->Refresh();
  if (sink.GetCompensation().GetUnits().GetSize() != units) state.SkipWithError("the units are not those asked for");

  // The sink's record, as the network's processor holds it.
  std::vector<Nodal::Core::Stream*> streams;
  for (Nodal::Core::Pin* pin : sink.inputPins) streams.push_back(&pin->GetEffectiveStream());
  for (Nodal::Core::Pin* pin : sink.outputPins) streams.push_back(&pin->GetEffectiveStream());
  Nodal::Core::Module::TProcessInfo<false> info{&sink, streams.data(), sink.inputPins.size(),
                                                streams.data() + sink.inputPins.size(), sink.outputPins.size(),
                                                &sink.GetProcessData(), sink.GetBlockFunction()};
  for (auto _ : state) info.blockFunction(128, info);
  // Seconds per block over the block's length: the share of the audio thread's time.
  state.counters["block_fraction"] =
      benchmark::Counter(kBlockBudget, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ModuleBlock)->ArgsProduct({{1, 4, 16}, {1, 8}})->ArgNames({"units", "components"});

}  // namespace
}  // namespace Plexa::Engine::Testing
