// The slice markers' layout pass over 1,000 and 10,000 slices and one hit
// test over 10,000, each as a share of the 25 ms tick ("tick_share"). Every
// other slice has its own length, every third a shift, so each list is
// filled. The renderer is the null one: the figures are the markers' own
// work, not the driver's. "heap_calls" counts one watched pass once the
// workspace has grown.

#include "framework/core/NullInstance.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"
#include "product/editor/SliceMarkersPrivate.h"

#include <benchmark/benchmark.h>

namespace Kerf::SliceMarkersPrivate {
namespace {

constexpr std::int32_t kSliceFrames = 441;

Engine::SliceMap Slices(std::int32_t count) {
  Engine::SliceMap map;
  for (std::int32_t i = 0; i < count; ++i) {
    Engine::Slice slice;
    slice.start = i * kSliceFrames;
    slice.order = static_cast<std::uint16_t>(i);
    slice.length = i % 2 ? kSliceFrames / 2 : kSliceFrames;
    slice.flags = (i % 2 ? Engine::Slice::kOwnLength : 0u) | (i % 3 == 0 ? Engine::Slice::kShifted : 0u);
    slice.shift = 100;
    map.slices.Push(slice.start, slice);
  }
  map.trimLength = count * kSliceFrames;
  return map;
}

void BM_Layout(benchmark::State& state) {
  const Engine::SliceMap map = Slices(static_cast<std::int32_t>(state.range(0)));
  Vantor::System::Renderer& renderer = *Vantor::Detail::NullInstance<Vantor::System::Renderer>::instance;
  const Vantor::Reference<Workspace> workspace = Workspace::Aquire();
  Geometry geometry;
  const Frame frame{static_cast<float>(map.trimLength) / 1200.0f, 1.0f, 1200.0f, 300.0f, 300.0f, 5000.0f};
  Layout(geometry, *workspace, renderer, map, frame);
  Vantor::Testing::AudioThreadCounter counter;
  Layout(geometry, *workspace, renderer, map, frame);
  counter.Stop();
  state.counters["heap_calls"] = counter.GetHeapCalls();
  for (auto _ : state) {
    Layout(geometry, *workspace, renderer, map, frame);
    benchmark::ClobberMemory();
  }
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(BM_Layout)->Arg(1000)->Arg(10000);

void BM_HitTest(benchmark::State& state) {
  const Engine::SliceMap map = Slices(10000);
  Pointer pointer;
  pointer.sx = static_cast<float>(map.trimLength) / 1200.0f;
  pointer.height = 300.0f;
  pointer.y = 150.0f;
  float x = 0.0f;
  for (auto _ : state) {
    // Walks the waveform so every call bisects to another slice.
    x += 7919.0f;
    if (x >= static_cast<float>(map.trimLength)) x -= static_cast<float>(map.trimLength);
    pointer.x = x;
    benchmark::DoNotOptimize(HitTest(map, &map.slices[5000].value, pointer));
  }
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(BM_HitTest);

}  // namespace
}  // namespace Kerf::SliceMarkersPrivate
