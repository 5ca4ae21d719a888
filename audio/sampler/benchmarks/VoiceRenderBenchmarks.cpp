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
#include "framework/core/benchmarks/PeerRace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
//
// The direct path mono and stereo against a plain loop written here: each
// voice on its own, its state in locals, the same four-point read, envelope
// and gains added into the outputs frame by frame, as code without vector
// lanes would do it (a loop over the four voices inside each frame ran
// slower still); both start every run from the same positions.
// "ns_per_voice_frame" is ours.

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

  float* Plane(unsigned int c) noexcept { return sine.data() + c * (kFrames + 2 * DSP::Sample::kPadding) + 16; }
  float* Output(unsigned int c) noexcept { return channels[c].data(); }

 private:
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

/// One voice of the plain loop.
struct PlainVoice {
  double position, increment;
  float first, last;
  const float* planes[2];
  float gainLeft, gainRight;
  float phase, attackStep, holdEnd, stageMult, fallGain, fallSpan, baseLevel;
};

float Hermite(const float* plane, int i, float f) noexcept {
  const float ym1 = plane[i - 1], y0 = plane[i], y1 = plane[i + 1], y2 = plane[i + 2];
  const float c = (y1 - ym1) * 0.5f, v = y0 - y1, w = c + v, a = ((y2 - y0) * 0.5f + v) + w, b = w + a;
  return ((a * f - b) * f + c) * f + y0;
}

/// count frames of voice added into left and right.
template <bool kStereo>
void RenderPlain(PlainVoice& voice, float* left, float* right, unsigned int count) noexcept {
  const PlainVoice v = voice;
  double position = v.position;
  float phase = v.phase, fallGain = v.fallGain;
  for (unsigned int f = 0; f < count; ++f) {
    const float p = std::min(std::max(static_cast<float>(position), v.first), v.last);
    const int i = static_cast<int>(p);
    const float fraction = p - static_cast<float>(i);
    const float x0 = Hermite(v.planes[0], i, fraction);
    const float x1 = kStereo ? Hermite(v.planes[1], i, fraction) : x0;
    position += v.increment;
    phase += v.attackStep;
    if (v.holdEnd <= phase) fallGain *= v.stageMult;
    const float level = std::min(phase, 1.0f) * (fallGain * v.fallSpan + v.baseLevel);
    left[f] += v.gainLeft * (level * x0);
    right[f] += (level * x1) * v.gainRight;
  }
  voice.position = position;
  voice.phase = phase;
  voice.fallGain = fallGain;
}

/// Arguments: family index (0 mono, 1 stereo), voices.
void BM_VoiceBlockAgainstPlainLoop(benchmark::State& state) {
  const auto index = static_cast<unsigned int>(state.range(0));
  const auto voices = static_cast<unsigned int>(state.range(1));
  Rig rig(voices, index);
  std::vector<double> starts(voices);
  std::vector<PlainVoice> plain(voices);
  for (unsigned int v = 0; v < voices; ++v) {
    const VoiceBlockImpl& block = rig.Block(v / 4);
    const unsigned int l = v % 4;
    starts[v] = static_cast<double>(397 * v % (kFrames / 2));
    plain[v] = {starts[v],
                block.increment[l],
                block.rangeFirst[l],
                block.rangeLast[l],
                {rig.Plane(0), rig.Plane(1)},
                block.gainLeft[l],
                block.gainRight[l],
                block.ampEnv.phase[l],
                block.ampEnvParams.attackStep[l],
                block.ampEnvParams.holdEnd[l],
                block.ampEnv.stageMult[l],
                block.ampEnv.fallGain[l],
                block.ampEnv.fallSpan[l],
                block.ampEnv.baseLevel[l]};
  }
  Vantor::Benchmarks::RaceAgainstPeer(
      state, 0,
      [&] {
        for (unsigned int v = 0; v < voices; ++v) rig.Block(v / 4).position[v % 4] = starts[v];
        rig.Render();
      },
      [&] {
        for (unsigned int v = 0; v < voices; ++v) plain[v].position = starts[v];
        for (PlainVoice& voice : plain)
          for (unsigned int call = 0; call < 4; ++call) {
            float* left = rig.Output(BufferInfo::kLeft) + 32 * call;
            float* right = rig.Output(BufferInfo::kRight) + 32 * call;
            if (index & 1u)
              RenderPlain<true>(voice, left, right, 32);
            else
              RenderPlain<false>(voice, left, right, 32);
          }
        benchmark::DoNotOptimize(rig.Output(BufferInfo::kLeft));
      });
  state.counters["ns_per_voice_frame"] =
      benchmark::Counter(voices * 128.0 * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VoiceBlockAgainstPlainLoop)->ArgsProduct({{0, 1}, {128}})->UseManualTime();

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
