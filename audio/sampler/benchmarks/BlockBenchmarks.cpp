#include "audio/dsp/Sample.h"
#include "audio/dsp/WavWriter.h"
#include "audio/network/EventStream.h"
#include "audio/network/MatrixComponent.h"
#include "audio/network/Network.h"
#include "audio/network/StereoStream.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/network/benchmarks/Budget.h"
#include "audio/network/benchmarks/HeldLibraries.h"
#include "audio/sampler/benchmarks/BenchSampler.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/ParamIDs.h"
#include "audio/sampler/Zone.h"
#include "audio/sampler/tests/GroupRenderReference.h"
#include "framework/core/Conversions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

// The sampler's block routine: one 128-frame block at 44.1 kHz with 8, 32
// and 128 sustained voices in 1, 16 and 64 groups, with and without a
// modulation matrix (an LFO on the pitch, a modulation envelope on the
// level) and a voice effect per group, as a fraction of the 2.90 ms the
// block lasts; the worst of 100000 such blocks; and the refresh of 64 groups
// that changed, which rebuilds their processors and the map.

namespace Sampler {
namespace {

using Bench::BenchEngine;
using Bench::Rig;
using Bench::WriteTone;

/// Arguments: voices, groups, matrix and effects (0 or 1).
void BM_Block(benchmark::State& state) {
  Rig rig(static_cast<unsigned int>(state.range(1)), static_cast<unsigned int>(state.range(0)), state.range(2) != 0);
  for (auto _ : state) rig.Run();
  Nodal::ReportBudget(state);
  state.counters["voices"] = static_cast<double>(rig.Component().GetVoiceManager().GetNumActive());
}
BENCHMARK(BM_Block)->ArgsProduct({{8, 32, 128}, {1, 16, 64}, {0, 1}});

/// The worst of 100000 blocks, as a fraction of the budget.
void BM_WorstBlock(benchmark::State& state) {
  Rig rig(static_cast<unsigned int>(state.range(1)), static_cast<unsigned int>(state.range(0)), state.range(2) != 0);
  double worst = 0.0, total = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < 100000; ++i) {
      const auto start = std::chrono::steady_clock::now();
      rig.Run();
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      worst = std::max(worst, seconds);
      total += seconds;
    }
  }
  state.counters["worst_of_budget"] = worst / Nodal::kBlockBudget;
  state.counters["mean_of_budget"] = total / 100000.0 / static_cast<double>(state.iterations()) / Nodal::kBlockBudget;
}
BENCHMARK(BM_WorstBlock)->Args({128, 64, 1})->Args({32, 16, 1})->Args({8, 1, 0})->Iterations(1)->Unit(benchmark::kMillisecond);

/// A refresh of 64 groups whose settings, effects and matrix all changed.
void BM_Refresh64Groups(benchmark::State& state) {
  Rig rig(64, 8, true);
  for (auto _ : state) {
    for (Group& group : rig.Component().GetGroups()) GroupImpl::Of(group).Refresh();
    rig.Refresh();
    rig.Run();
  }
  state.counters["per_second"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Refresh64Groups)->Unit(benchmark::kMillisecond);

/// The group render family alone, one group rendering a 128-sample block,
/// whole or in spans of 57 samples. Arguments: member, voices, span, the
/// blocks' own render routine (1) or the null one (0, the family's own
/// cost), the run-time-flag reference in place of the member (1).
void BM_GroupRender(benchmark::State& state) {
  const auto index = static_cast<unsigned int>(state.range(0));
  Rig rig(1, static_cast<unsigned int>(state.range(1)), true);
  GroupImpl& group = GroupImpl::Of(*rig.Component().GetGroups().begin());
  const auto span = static_cast<unsigned int>(state.range(2));
  const bool null = state.range(3) == 0, reference = state.range(4) != 0;
  const GroupImpl::RenderFn member = GroupImpl::RenderRoutine(index);
  for (auto _ : state) {
    for (unsigned int offset = 0; offset < 128; offset += span) {
      // The gliding members choose the blocks' routines again at each span end.
      if (null)
        for (auto* at = group.GetVoiceBlocks(rig.Component().GetAccess()).GetLast(); at; at = at->GetPrevious())
          static_cast<VoiceBlockImpl*>(at)->renderRoutine = &ComponentImpl::OnProcessVoiceBlockNull;
      BufferInfo info{Vantor::Vec::Splat(2.0f), rig.Component().GetVoiceBuffer(), {}};
      for (unsigned int c = 0; c < BufferInfo::kChannels; ++c) info.channels[c] = group.GetChannel(c) + offset;
      const unsigned int count = std::min(span, 128 - offset);
      if (reference)
        Testing::GroupRenderReference(index, group, info, count);
      else
        member(group, info, count);
    }
  }
  Nodal::ReportBudget(state);
  const double voices = rig.Component().GetVoiceManager().GetNumActive();
  state.counters["voices"] = voices;
  state.counters["voices_per_ms"] = benchmark::Counter(voices * 0.001, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GroupRender)->ArgsProduct({{0, 1, 4, 64, 127}, {4, 32, 128}, {128, 57}, {0, 1}, {0}});
BENCHMARK(BM_GroupRender)->ArgsProduct({{0, 1, 4, 64, 127}, {4, 32, 128}, {128, 57}, {0}, {1}});

}  // namespace
}  // namespace Sampler
