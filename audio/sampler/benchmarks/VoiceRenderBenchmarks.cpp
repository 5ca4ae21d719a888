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
#include "framework/system/VecMath.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <emmintrin.h>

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
//
// The same two against a four-lane loop written here: one block's four
// voices in the lanes of one loop, its state in locals, the same single
// precision read, Hermite, double advance, envelope and output sums in the
// same order, four frames' sums formed together, so its outputs are ours to
// the bit (checked before the race); nothing around it but the loop.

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

/// Where voice v starts every run of the races.
double StartOf(unsigned int v) noexcept { return static_cast<double>(397 * v % (kFrames / 2)); }

/// Every voice of rig back at its start.
void Restart(Rig& rig) noexcept {
  for (unsigned int v = 0; v < 4 * rig.blocks; ++v) rig.Block(v / 4).position[v % 4] = StartOf(v);
}

/// The family's render from the starts against peer (which restarts its
/// own voices), with our time per voice-frame.
template <class Peer>
void RaceFromStarts(benchmark::State& state, Rig& rig, Peer&& peer) {
  Vantor::Benchmarks::RaceAgainstPeer(
      state, 0,
      [&] {
        Restart(rig);
        rig.Render();
      },
      [&] {
        peer();
        benchmark::DoNotOptimize(rig.Output(BufferInfo::kLeft));
      });
  state.counters["ns_per_voice_frame"] = benchmark::Counter(
      4 * rig.blocks * 128.0 * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// Calls render(left, right) for the four 32-frame calls of a block's outputs.
template <class Render>
void InCalls(Rig& rig, Render&& render) {
  for (unsigned int call = 0; call < 4; ++call)
    render(rig.Output(BufferInfo::kLeft) + 32 * call, rig.Output(BufferInfo::kRight) + 32 * call);
}

/// Arguments: family index (0 mono, 1 stereo), voices.
void BM_VoiceBlockAgainstPlainLoop(benchmark::State& state) {
  const auto index = static_cast<unsigned int>(state.range(0));
  const auto voices = static_cast<unsigned int>(state.range(1));
  Rig rig(voices, index);
  std::vector<PlainVoice> plain(voices);
  for (unsigned int v = 0; v < voices; ++v) {
    const VoiceBlockImpl& block = rig.Block(v / 4);
    const unsigned int l = v % 4;
    plain[v] = {StartOf(v),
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
  RaceFromStarts(state, rig, [&] {
    for (unsigned int v = 0; v < voices; ++v) {
      plain[v].position = StartOf(v);
      InCalls(rig, [&](float* left, float* right) {
        if (index & 1u)
          RenderPlain<true>(plain[v], left, right, 32);
        else
          RenderPlain<false>(plain[v], left, right, 32);
      });
    }
  });
}
BENCHMARK(BM_VoiceBlockAgainstPlainLoop)->ArgsProduct({{0, 1}, {128}})->UseManualTime();

using V4 = Vantor::Vec::TypeV4;
using I4 = Vantor::Vec::TypeI4;

/// One block's four voices for the four-lane loop: what the render reads and moves.
struct FourLanes {
  double position[4], increment[4];
  const float* planes[2][4];
  V4 first, last, gainLeft, gainRight;
  V4 phase, attackStep, holdEnd, stageMult, fallGain, fallSpan, baseLevel;
};

FourLanes FourLanesOf(const VoiceBlockImpl& block) {
  FourLanes lanes;
  for (unsigned int l = 0; l < 4; ++l) {
    lanes.position[l] = block.position[l];
    lanes.increment[l] = block.increment[l];
    lanes.planes[0][l] = block.samplePlanes[0][l];
    lanes.planes[1][l] = block.samplePlanes[1][l];
  }
  lanes.first = block.rangeFirst;
  lanes.last = block.rangeLast;
  lanes.gainLeft = block.gainLeft;
  lanes.gainRight = block.gainRight;
  lanes.phase = block.ampEnv.phase;
  lanes.attackStep = block.ampEnvParams.attackStep;
  lanes.holdEnd = block.ampEnvParams.holdEnd;
  lanes.stageMult = block.ampEnv.stageMult;
  lanes.fallGain = block.ampEnv.fallGain;
  lanes.fallSpan = block.ampEnv.fallSpan;
  lanes.baseLevel = block.ampEnv.baseLevel;
  return lanes;
}

/// The four lanes of planes at whole + fraction, Hermite over frames whole-1 .. whole+2.
[[gnu::always_inline]] inline V4 Hermite4(const float* const planes[4], I4 whole, V4 f) noexcept {
  const I4 before = whole - Vantor::Vec::kiOne;
  V4 y[4] = {Vantor::Vec::Load(planes[0] + before[0]), Vantor::Vec::Load(planes[1] + before[1]),
             Vantor::Vec::Load(planes[2] + before[2]), Vantor::Vec::Load(planes[3] + before[3])};
  Vantor::Vec::Transpose(y);
  const V4 c = (y[2] - y[0]) * Vantor::Vec::kfRcp2, v = y[1] - y[2], w = c + v;
  const V4 a = ((y[3] - y[1]) * Vantor::Vec::kfRcp2 + v) + w, b = w + a;
  return ((a * f - b) * f + c) * f + y[1];
}

/// The sums over the lanes of four frames' vectors, frame k's in element k.
[[gnu::always_inline]] inline V4 SumsOfFour(V4 frames[4]) noexcept {
  Vantor::Vec::Transpose(frames);
  return (frames[0] + frames[2]) + (frames[1] + frames[3]);
}

/// count frames of the four voices added into left and right.
template <bool kStereo>
void RenderFourLanes(FourLanes& lanes, float* left, float* right, unsigned int count) noexcept {
  __m128d low = _mm_loadu_pd(lanes.position), high = _mm_loadu_pd(lanes.position + 2);
  const __m128d stepLow = _mm_loadu_pd(lanes.increment), stepHigh = _mm_loadu_pd(lanes.increment + 2);
  V4 phase = lanes.phase, fallGain = lanes.fallGain;
  const auto frame = [&](V4& x0, V4& x1) {
    const V4 p = Vantor::Vec::Clamp(_mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)), lanes.first, lanes.last);
    const I4 whole = Vantor::Vec::ToTruncated(p);
    const V4 fraction = p - Vantor::Vec::ToFloat(whole);
    x0 = Hermite4(lanes.planes[0], whole, fraction);
    if constexpr (kStereo) x1 = Hermite4(lanes.planes[1], whole, fraction);
    low = _mm_add_pd(low, stepLow);
    high = _mm_add_pd(high, stepHigh);
    phase = phase + lanes.attackStep;
    fallGain = Vantor::Vec::Select(phase >= lanes.holdEnd, fallGain * lanes.stageMult, fallGain);
    const V4 level = Vantor::Vec::Min(phase, Vantor::Vec::kfOne) * (fallGain * lanes.fallSpan + lanes.baseLevel);
    x0 = level * x0;
    x1 = kStereo ? level * x1 : x0;
  };
  unsigned int f = 0;
  for (; f + 4 <= count; f += 4) {
    V4 x0[4], x1[4];
    for (unsigned int k = 0; k < 4; ++k) frame(x0[k], x1[k]);
    V4 l[4] = {lanes.gainLeft * x0[0], lanes.gainLeft * x0[1], lanes.gainLeft * x0[2], lanes.gainLeft * x0[3]};
    V4 r[4] = {x1[0] * lanes.gainRight, x1[1] * lanes.gainRight, x1[2] * lanes.gainRight, x1[3] * lanes.gainRight};
    _mm_storeu_ps(left + f, _mm_loadu_ps(left + f) + SumsOfFour(l));
    _mm_storeu_ps(right + f, _mm_loadu_ps(right + f) + SumsOfFour(r));
  }
  for (; f < count; ++f) {
    V4 x0, x1;
    frame(x0, x1);
    const V4 l = lanes.gainLeft * x0, r = x1 * lanes.gainRight;
    left[f] += (l[0] + l[2]) + (l[1] + l[3]);
    right[f] += (r[0] + r[2]) + (r[1] + r[3]);
  }
  _mm_storeu_pd(lanes.position, low);
  _mm_storeu_pd(lanes.position + 2, high);
  lanes.phase = phase;
  lanes.fallGain = fallGain;
}

/// Arguments: family index (0 mono, 1 stereo), voices.
void BM_VoiceBlockAgainstFourLaneLoop(benchmark::State& state) {
  const auto index = static_cast<unsigned int>(state.range(0));
  const auto voices = static_cast<unsigned int>(state.range(1));
  Rig rig(voices, index);
  Restart(rig);
  std::vector<FourLanes> peers;
  for (unsigned int b = 0; b < rig.blocks; ++b) peers.push_back(FourLanesOf(rig.Block(b)));
  const auto renderPeer = [&] {
    for (unsigned int b = 0; b < peers.size(); ++b) {
      for (unsigned int l = 0; l < 4; ++l) peers[b].position[l] = StartOf(4 * b + l);
      InCalls(rig, [&](float* left, float* right) {
        if (index & 1u)
          RenderFourLanes<true>(peers[b], left, right, 32);
        else
          RenderFourLanes<false>(peers[b], left, right, 32);
      });
    }
  };
  // One run of each into cleared outputs, from the same state: the same bits.
  std::vector<float> outputs[2];
  for (unsigned int side = 0; side < 2; ++side) {
    for (unsigned int c = 0; c < 2; ++c) std::fill(rig.Output(c), rig.Output(c) + 128, 0.0f);
    if (side == 0) {
      Restart(rig);
      rig.Render();
    } else {
      renderPeer();
    }
    for (unsigned int c = 0; c < 2; ++c) outputs[side].insert(outputs[side].end(), rig.Output(c), rig.Output(c) + 128);
  }
  if (std::memcmp(outputs[0].data(), outputs[1].data(), outputs[0].size() * sizeof(float)) != 0)
    state.SkipWithError("the four-lane loop does not give our outputs");
  RaceFromStarts(state, rig, renderPeer);
}
BENCHMARK(BM_VoiceBlockAgainstFourLaneLoop)->ArgsProduct({{0, 1}, {128}})->UseManualTime();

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
