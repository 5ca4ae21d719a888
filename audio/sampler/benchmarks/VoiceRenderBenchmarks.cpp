#include "audio/dsp/Sample.h"
#include "audio/network/EventStream.h"
#include "audio/network/Network.h"
#include "audio/network/StereoStream.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/network/VoiceFXProcessor.h"
#include "audio/network/benchmarks/Budget.h"
#include "audio/network/benchmarks/HeldLibraries.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Zone.h"
#include "audio/sampler/benchmarks/BenchSampler.h"
#include "audio/sampler/tests/ScalarVoiceRender.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

// The voice-block render family on its own: 4, 32 and 128 voices (one to
// 32 blocks of four) rendering one 128-frame block at 44.1 kHz in 32-frame
// calls, for the direct path mono (index 0) and stereo (1), the three loop
// modes (4, 8, 12) and stereo through two voice effects (33); and the scalar
// reference doing the same work, whose time over the family's is what the
// vector lanes gain. "per_block": how many such blocks fit in the 2.90 ms a
// block lasts; "voices_per_ms": voices rendered for a whole block per
// millisecond.

namespace Sampler {
namespace {

constexpr unsigned int kFrames = 1 << 16;

using Bench::BenchEngine;

/// Blocks of four sounding lanes on a sine, set by hand, and their group.
class Rig : public Bench::EngineRig {
 public:
  Rig(unsigned int voices, unsigned int index) : blocks(voices / 4), index(index) {
    new (Vantor::Heap{}) Zone(Component(), *DSP::Sample::Retrieve(Bench::WriteTone().c_str()));
    const Nodal::VoiceFX::Map& effects = Component().GetTables().GetVoiceFXMap();
    Group& group = *Component().GetGroups().begin();
    Nodal::VoiceFX::SetSlot(group.GetVoiceFX(), 0, {effects.GetType(1).key, true, 0});
    Nodal::VoiceFX::SetSlot(group.GetVoiceFX(), 1, {effects.GetType(12).key, true, 0});
    Refresh();
    Run();  // the prepare step takes the effects over
    sine.resize(2 * (kFrames + 2 * DSP::Sample::kPadding));
    for (unsigned int f = 0; f < kFrames; ++f)
      Plane(0)[f] = Plane(1)[f] = 0.5f * std::sin(6.2831853f * 440.0f * static_cast<float>(f) / 44100.0f);
    for (unsigned int b = 0; b < blocks; ++b) Start(Block(b), b);
    for (auto& channel : channels) channel.assign(128, 0.0f);
  }

  GroupImpl& Group0() noexcept { return GroupImpl::Of(*Component().GetGroups().begin()); }
  VoiceBlockImpl& Block(unsigned int b) noexcept {
    return static_cast<VoiceBlockImpl&>(Component().GetVoiceManager()[b]);
  }
  BufferInfo Info(Vantor::Vec::TypeV4* voiceBuffer) noexcept {
    BufferInfo info{Vantor::Vec::TypeV4{}, voiceBuffer, {}};
    for (unsigned int c = 0; c < BufferInfo::kChannels; ++c) info.channels[c] = channels[c].data();
    return info;
  }

  /// One 128-frame block of every voice, by the family.
  void Render() noexcept {
    const ComponentImpl::VoiceBlockRenderFn routine = ComponentImpl::VoiceBlockRoutine(index);
    for (unsigned int b = 0; b < blocks; ++b) {
      BufferInfo info = Info(Component().GetVoiceBuffer());
      for (unsigned int call = 0; call < 4; ++call) {
        routine(Group0(), Block(b), info, 32);
        for (float*& channel : info.channels) channel += 32;
      }
    }
  }
  /// The same by the scalar reference.
  void RenderScalar() noexcept {
    const unsigned int effects = Group0().GetHeldVoiceFX().GetNumActive();
    for (unsigned int b = 0; b < blocks; ++b) {
      BufferInfo info = Info(Component().GetVoiceBuffer());
      VoiceBlockImpl& block = Block(b);
      const Testing::ScalarPeers peers{block.fxEntries, effects, block.extension};
      for (unsigned int call = 0; call < 4; ++call) {
        Testing::ScalarVoiceRender::Render(index, block, peers, info, Component().GetVoiceBuffer(), 32);
        for (float*& channel : info.channels) channel += 32;
      }
    }
  }

  const unsigned int blocks;

 private:
  float* Plane(unsigned int c) noexcept { return sine.data() + c * (kFrames + 2 * DSP::Sample::kPadding) + 16; }
  /// Four lanes at slightly different pitches over the whole sine, looping
  /// over most of it, level 1 after a short attack.
  void Start(VoiceBlockImpl& block, unsigned int b) noexcept {
    block.fxEntries = Group0().GetHeldVoiceFX().GetChain(block.blockIndex);
    for (unsigned int l = 0; l < 4; ++l) {
      block.samplePlanes[0][l] = Plane(0);
      block.samplePlanes[1][l] = Plane(1);
      block.rangeFirst[l] = 0.0f;
      block.rangeLast[l] = static_cast<float>(kFrames - 1);
      block.loopStart[l] = 100.0f;
      block.loopLength[l] = block.loopLengthBase[l] = static_cast<float>(kFrames - 200);
      block.loopEnd[l] = (block.loopStart[l] + -1.0f) + block.loopLength[l];
      block.crossfadeSpan[l] = 101.0f;
      block.crossfadeRate[l] = 1.0f / 101.0f;
      block.fadeOutRate[l] = 1.0f / 65.0f;
      block.increment[l] = 1.0 + 0.01 * (4 * b + l);
      block.position[l] = 0.0;
      block.gainLeft[l] = block.gainRight[l] = 0.25f;
      Testing::RiseAndHold(block, l, 0.01f);
    }
    const std::int32_t all = -1;
    for (unsigned int l = 0; l < 4; ++l) {
      std::memcpy(reinterpret_cast<float*>(&block.forwardMask) + l, &all, sizeof all);
      std::memcpy(reinterpret_cast<float*>(&block.loopingMask) + l, &all, sizeof all);
    }
  }

  std::vector<float> sine;
  std::vector<float> channels[BufferInfo::kChannels];
  const unsigned int index;
};

void Report(benchmark::State& state, unsigned int voices) {
  Nodal::ReportBudget(state);
  state.counters["voices_per_ms"] =
      benchmark::Counter(voices / 1000.0, benchmark::Counter::kIsIterationInvariantRate);
}

/// Arguments: family index, voices.
void BM_VoiceBlock(benchmark::State& state) {
  Rig rig(static_cast<unsigned int>(state.range(1)), static_cast<unsigned int>(state.range(0)));
  for (auto _ : state) rig.Render();
  Report(state, static_cast<unsigned int>(state.range(1)));
}
BENCHMARK(BM_VoiceBlock)->ArgsProduct({{0, 1, 4, 8, 12, 33}, {4, 32, 128}});

void BM_ScalarVoiceBlock(benchmark::State& state) {
  Rig rig(static_cast<unsigned int>(state.range(1)), static_cast<unsigned int>(state.range(0)));
  for (auto _ : state) rig.RenderScalar();
  Report(state, static_cast<unsigned int>(state.range(1)));
}
BENCHMARK(BM_ScalarVoiceBlock)->ArgsProduct({{0, 1, 4, 8, 12, 33}, {4, 32, 128}});

}  // namespace
}  // namespace Sampler
