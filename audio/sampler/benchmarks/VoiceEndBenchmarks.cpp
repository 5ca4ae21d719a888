#include "audio/network/benchmarks/Budget.h"
#include "audio/sampler/benchmarks/BenchSampler.h"
#include "audio/sampler/GroupImpl.h"
#include "audio/sampler/VoiceBlockImpl.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>

// Where voices end, per voice: the activity pass over a group's blocks with
// no voice or every voice ending, and the release of every voice, with 4, 32
// and 128 voices in one group, each beside a lane-by-lane reference that
// tests its flags at run time; and one pass of every parameter page. Figures
// as voices per millisecond and as passes per 2.90 ms block.

namespace Sampler {
namespace {

using Bench::Rig;
using Envelope = VoiceBlockState::Envelope;

GroupImpl& FirstGroup(Rig& rig) { return GroupImpl::Of(*rig.Component().GetGroups().begin()); }

template <class Visit>
void ForEachBlock(GroupImpl& group, Visit&& visit) {
  const auto& blocks = group.GetVoiceBlocks(group.GetComponent().GetAccess());
  for (VoiceManager::AbstractVoiceBlock* at = blocks.GetLast(); at; at = at->GetPrevious())
    visit(static_cast<VoiceBlockImpl&>(*at));
}

void Report(benchmark::State& state, unsigned int voices) {
  Nodal::ReportBudget(state);
  state.counters["voices_per_ms"] =
      benchmark::Counter(voices / 1000.0, benchmark::Counter::kIsIterationInvariantRate);
}

/// The keep test lane by lane with branches: what a pass without variants does.
unsigned int ReferenceEnded(const VoiceBlockImpl& block) {
  const float floor = std::bit_cast<float>(0x3A830FAAu);
  unsigned int ended = 0;
  for (unsigned int lane = 0; lane < 4; ++lane) {
    if (block.laneActive[lane] == 0) continue;
    const bool alive = std::bit_cast<std::uint32_t>(block.aliveMask[lane]) != 0;
    if (!alive || !(block.ampEnv.phase[lane] < block.ampEnvParams.holdEnd[lane] || floor < block.ampEnv.level[lane]))
      ended |= 1u << lane;
  }
  return ended;
}

/// Arguments: voices, reference (0 or 1). No voice ends: the common case.
void BM_ActivityNoneEnding(benchmark::State& state) {
  const auto voices = static_cast<unsigned int>(state.range(0));
  Rig rig(1, voices, false);
  GroupImpl& group = FirstGroup(rig);
  VoiceManager& manager = rig.Component().GetVoiceManager();
  for (auto _ : state) {
    if (state.range(1) == 0) {
      group.ProcessActivityRt(manager);
    } else {
      unsigned int ended = 0;
      ForEachBlock(group, [&ended](VoiceBlockImpl& block) { ended |= ReferenceEnded(block); });
      benchmark::DoNotOptimize(ended);
    }
  }
  Report(state, voices);
}
BENCHMARK(BM_ActivityNoneEnding)->ArgsProduct({{4, 32, 128}, {0, 1}});

/// Arguments: voices. Every voice ends: every lane and block retired.
void BM_ActivityAllEnding(benchmark::State& state) {
  const auto voices = static_cast<unsigned int>(state.range(0));
  Rig rig(1, voices, false);
  GroupImpl& group = FirstGroup(rig);
  VoiceManager& manager = rig.Component().GetVoiceManager();
  for (auto _ : state) {
    if (manager.GetNumActive() == 0) rig.Start(voices);
    ForEachBlock(group, [](VoiceBlockImpl& block) { block.aliveMask = Vantor::Vec::kFalseV4; });
    const auto start = std::chrono::steady_clock::now();
    group.ProcessActivityRt(manager);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  Report(state, voices);
}
BENCHMARK(BM_ActivityAllEnding)->Arg(4)->Arg(32)->Arg(128)->UseManualTime();

/// A release with every flag read at run time, lane by lane.
void ReferenceRelease(VoiceBlockImpl& block, const GroupImpl& group, bool amp, bool loopRelease) {
  for (unsigned int lane = 0; lane < 4; ++lane) {
    if (amp && group.IsAmpSustainOn()) {
      block.ampEnv.phase[lane] = block.ampEnvParams.holdEnd[lane];
      block.ampEnv.stageMult[lane] = block.ampEnvParams.releaseMult[lane];
      block.ampEnv.fallGain[lane] = 1.0f;
      block.ampEnv.baseLevel[lane] = 0.0f;
      block.ampEnv.fallSpan[lane] = block.ampEnv.level[lane];
    }
    if (!amp || loopRelease) {
      if (block.reverse[lane] != 0)
        block.loopStart[lane] = -VoiceBlockState::kOpenLoop;
      else
        block.loopEnd[lane] = VoiceBlockState::kOpenLoop;
      for (unsigned int all = 0; all < 4; ++all)
        block.loopLength[all] = block.loopEnd[all] - block.loopStart[all] + 1.0f;
      block.loopingMask[lane] = 0.0f;
    }
  }
}

/// Arguments: voices, reference (0 or 1). Every voice released, the envelope on.
void BM_Release(benchmark::State& state) {
  const auto voices = static_cast<unsigned int>(state.range(0));
  Rig rig(1, voices, false);
  GroupImpl& group = FirstGroup(rig);
  group.EnableAmpEnv(true);
  rig.Refresh();
  rig.Run();
  Nodal::Core::Access& access = rig.Component().GetAccess();
  for (auto _ : state) {
    if (state.range(1) == 0)
      group.ReleaseVoices(access);
    else
      ForEachBlock(group, [&group](VoiceBlockImpl& block) { ReferenceRelease(block, group, true, false); });
    benchmark::ClobberMemory();
  }
  Report(state, voices);
}
BENCHMARK(BM_Release)->ArgsProduct({{4, 32, 128}, {0, 1}});

/// One pass of every page of a group.
void BM_PagePass(benchmark::State& state) {
  Rig rig(1, 4, true);
  GroupImpl& group = FirstGroup(rig);
  for (auto _ : state) GroupImpl::ParametersRoutine(0x7Fu)(group);
  Nodal::ReportBudget(state);
}
BENCHMARK(BM_PagePass);

}  // namespace
}  // namespace Sampler
