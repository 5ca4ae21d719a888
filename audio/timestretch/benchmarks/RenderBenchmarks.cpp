#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/FftPlayer.h"
#include "audio/timestretch/benchmarks/BenchLibraries.h"
#include "audio/timestretch/tests/ReferenceRender.h"
#include "framework/core/Reference.h"
#include "framework/system/primitives/Thread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

// The player's renders and positioning against the audio block they run in.
//
// RenderMono/<instance>/<choice> and RenderStereo/...: one 128-frame block at 44.1 kHz of the
// instance whose flags are the bits of <instance> (1 Loop, 2 TwoChannel,
// 4 Cubic, 8 Stride4) at hop-size choice -1, 0 or +1, on 3 s of drum-like
// noise. percent_of_block: the mean block as a share of 2.90 ms;
// p999_block_percent and worst_block_percent: the 99.9th percentile and the
// slowest block seen (the ones with two frame steps; the slowest also takes
// whatever else the machine did then); reference_ratio: the plain scalar
// render's time for the same blocks over the instance's (above 1, the
// instance is faster); stereo_to_mono: the stereo block over the mono one.
// Seek/<two channels>/<choice>: one SetPosition, as a share of a block.

namespace {

using Chrona::FftPlayer;
using Clock = std::chrono::steady_clock;

constexpr unsigned int kBlock = 128;
constexpr double kBlockSeconds = kBlock / 44100.0;
constexpr unsigned int kFrames = 3 * 44100;

/// An analysis of the flags' kind and two players on it made alike.
struct Bench {
  Bench(bool loop, bool twoChannel, bool cubic, bool stride4, std::int32_t choice)
      : left(Chrona::Benchmarks::Drums(kFrames, 5)), right(Chrona::Benchmarks::Drums(kFrames, 6)) {
    Chrona::Sample sample;
    sample.left = left.data();
    sample.right = right.data();
    sample.stereo = twoChannel;
    sample.frameCount = kFrames;
    Chrona::Properties properties;
    properties.Insert(Chrona::Detail::kLoop.key, DSP::Integral32(loop ? 1 : 0));
    analysis = Vantor::Reference<Chrona::Analysis>(Chrona::Analysis::Create(sample, properties));
    while (!analysis->GetProgress().finished) Vantor::System::SuspendThread(1);
    Chrona::Properties playerProperties;
    playerProperties.Insert(Chrona::Detail::kPlayerStride.key, DSP::Integral32(stride4 ? 4 : 1));
    const float pitch = cubic ? 1.5f : 0.8f;
    for (Vantor::Reference<Chrona::Player>& player : players) {
      player = Vantor::Reference<Chrona::Player>(Chrona::Player::Create(playerProperties));
      player->SetSample(*analysis, 0.0, kFrames);
      player->SetParameter(FftPlayer::kHopSizeKey, Chrona::kInt32, &choice);
      player->SetParameter(FftPlayer::kPitchKey, Chrona::kFloat32, &pitch);
    }
    players[0]->Bind(bindings);
    bindings.SetPosition(*players[0], 1000.0);
  }
  FftPlayer& Player(int i) { return static_cast<FftPlayer&>(*players[i]); }

  Chrona::Benchmarks::Libraries libraries;
  std::vector<float> left, right;
  Vantor::Reference<Chrona::Analysis> analysis;
  Vantor::Reference<Chrona::Player> players[2];
  Chrona::Player::Bindings bindings;
};

/// Seconds that blocks calls of render take.
template <class Render>
double Time(int blocks, Render render) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < blocks; ++i) render();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

template <bool Stereo>
void RenderBlock(benchmark::State& state) {
  const auto flags = static_cast<unsigned int>(state.range(0));
  Bench bench((flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0,
              static_cast<std::int32_t>(state.range(1)));
  FftPlayer& player = bench.Player(0);
  Chrona::Player::Bindings& bindings = bench.bindings;
  std::vector<float> left(8 * kBlock), right(8 * kBlock);
  auto render = [&] {
    return Stereo ? bindings.RenderStereo(player, kBlock, left.data(), right.data())
                  : bindings.RenderMono(player, kBlock, left.data());
  };
  std::vector<double> times;
  times.reserve(1 << 20);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const bool playing = render();
    if (times.size() < times.capacity()) times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    benchmark::DoNotOptimize(left.data());
    if (!playing) {
      state.PauseTiming();
      bindings.SetPosition(player, 1000.0);
      state.ResumeTiming();
    }
  }
  std::sort(times.begin(), times.end());
  // The plain render and the other output stage over the same blocks.
  constexpr int kBlocks = 200;
  Chrona::Testing::ReferenceRender reference(bench.Player(1));
  reference.SetPosition(1000.0);
  const double plain = Time(kBlocks, [&] {
    return Stereo ? reference.RenderStereo(kBlock, left.data(), right.data()) : reference.RenderMono(kBlock, left.data());
  });
  bindings.SetPosition(player, 1000.0);
  const double ours = Time(kBlocks, render);
  bindings.SetPosition(player, 1000.0);
  const double mono = Time(kBlocks, [&] { return bindings.RenderMono(player, kBlock, left.data()); });
  state.counters["percent_of_block"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlockSeconds / 100.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (!times.empty()) {
    state.counters["p999_block_percent"] = 100.0 * times[times.size() * 999 / 1000] / kBlockSeconds;
    state.counters["worst_block_percent"] = 100.0 * times.back() / kBlockSeconds;
  }
  state.counters["reference_ratio"] = plain / ours;
  if (Stereo) state.counters["stereo_to_mono"] = ours / mono;
}

void RenderMono(benchmark::State& state) { RenderBlock<false>(state); }
void RenderStereo(benchmark::State& state) { RenderBlock<true>(state); }
BENCHMARK(RenderMono)
    ->ArgNames({"instance", "choice"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 15, 1), {-1, 0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(RenderStereo)
    ->ArgNames({"instance", "choice"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 15, 1), {-1, 0, 1}})
    ->Unit(benchmark::kMicrosecond);

void Seek(benchmark::State& state) {
  Bench bench(false, state.range(0) != 0, true, false, static_cast<std::int32_t>(state.range(1)));
  FftPlayer& player = bench.Player(0);
  double at = 1000.0;
  for (auto _ : state) {
    bench.bindings.SetPosition(player, at);
    at = at > 100000.0 ? 1000.0 : at + 777.0;
    benchmark::DoNotOptimize(player.position);
  }
  state.counters["percent_of_block"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlockSeconds / 100.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Seek)->ArgNames({"two_channels", "choice"})->ArgsProduct({{0, 1}, {-1, 0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
