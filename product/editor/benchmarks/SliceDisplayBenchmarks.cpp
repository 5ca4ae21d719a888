#include "audio/dsp/Library.h"
#include "audio/dsp/tests/DisplayTesting.h"
#include "audio/network/Access.h"
#include "audio/network/Library.h"
#include "audio/network/Network.h"
#include "audio/sampler/VoiceBlockImpl.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"
#include "product/editor/Selection.h"
#include "product/editor/SliceDisplay.h"
#include "product/editor/Styles.h"
#include "product/engine/Engine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

// What the slice display does per frame: the play cursor of the newest of
// 32 voices looked up among the slices (OnClock), the fill of an overlay
// that holds every slice, with the silent remainders, built for one align
// (the geometry; uploading it is the renderer's), and a crossing: the hover
// moved to the next slice of a 16-slice loop and the display's update and
// layout passes (drawing is the renderer's; hover_share.py times it). A 10 s loop at
// 44.1 kHz in a GUI library whose renderer keeps nothing. Reported as the
// share of the 25 ms tick (tick_share) and the heap calls per iteration
// (heap_calls).

namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;

constexpr unsigned int kRate = 44100;
constexpr unsigned int kFrames = 10 * kRate;
constexpr unsigned int kVoices = 32;

/// A slice engine on its own network, the loop cut into slices equal parts.
class Loop {
 public:
  explicit Loop(unsigned int slices) {
    Nodal::Core::Access root(mNetwork->GetRoot());
    engine.Attach(root);
    Reference<DSP::Sample> sample(new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"loop"), kRate, 1, kFrames));
    for (unsigned int i = 0; i < kFrames; ++i) sample->GetPlane(0)[i] = std::sin(static_cast<float>(i) * 0.01f);
    engine.SetSample(*sample, false);
    for (unsigned int i = 1; i < slices; ++i) engine.AddSlice(static_cast<std::int32_t>(i * (kFrames / slices)), false);
  }

  DSP::Testing::QuietLibrary gui;

 private:
  Reference<Vantor::File::ResourcePool> mPool{
      Vantor::File::ResourcePool::Create("Slices", *Vantor::File::FileSystem::Create(true))};
  Reference<Vantor::Object> mSamples{DSP::AquireLibrary(*mPool, &DSP::Sample::Create)};
  Reference<Nodal::Library> mNodal{&Nodal::AquireLibrary(*mPool)};
  Reference<Nodal::Network, false> mNetwork{new (Vantor::Heap{}) Nodal::Network(*mPool)};

 public:
  Kerf::Engine& engine = Kerf::Engine::Create(*mNetwork);
};

void OnClock(benchmark::State& state) {
  Loop loop(static_cast<unsigned int>(state.range(0)));
  Kerf::Engine& engine = loop.engine;
  const Reference<Kerf::Styles> styles(&Kerf::Styles::Aquire());
  const Reference<Sampler::Selection> selection(new (Vantor::Heap{}) Sampler::Selection(engine));
  Reference<Kerf::SliceDisplay> display(new (Vantor::Heap{}) Kerf::SliceDisplay(*selection));
  display->OnUpdate();
  // 32 voices started one after the other, each on a slice of its own.
  Sampler::VoiceManager& voices = engine.GetComponent().GetVoiceManager();
  const auto& slices = engine.GetSlices().slices;
  Sampler::VoiceBlockImpl* newest = nullptr;
  unsigned int lane = 0;
  for (unsigned int v = 0; v < kVoices; ++v) {
    const unsigned int slot = voices.GetSerial() % voices.GetSlotCapacity();
    voices.TakeSerial();
    Sampler::VoiceManager::VoiceRef& voice = voices.GetSlot(slot);
    newest = &static_cast<Sampler::VoiceBlockImpl&>(voice.GetBlock());
    lane = voice.lane;
    newest->group = static_cast<Sampler::GroupImpl*>(slices[v % slices.GetSize()].value.group.Get());
  }
  Sampler::GroupImpl* const played = newest->group;
  Vantor::Testing::AudioThreadCounter counter;
  double position = 0.0;
  for (auto _ : state) {
    position = position > kFrames ? 0.0 : position + 441.0;
    newest->position[lane] = position;
    display->OnClock(0.025f);
    benchmark::DoNotOptimize(display->GetRangeMarkers().GetPosition());
  }
  counter.Stop();
  state.counters["heap_calls"] = benchmark::Counter(counter.GetHeapCalls(), benchmark::Counter::kAvgIterations);
  Vantor::Testing::SetTickShare(state);
  newest->group = played;
}

void OverlayAlign(benchmark::State& state) {
  Loop loop(static_cast<unsigned int>(state.range(0)));
  Kerf::Engine& engine = loop.engine;
  Reference<Kerf::Selection> overlay(new (Vantor::Heap{}) Kerf::Selection(engine, true));
  // A copy: each edit rebuilds the engine's map.
  const Kerf::Engine::SliceMap slices = engine.GetSlices();
  for (const auto& entry : slices.slices) {
    overlay->Select(*entry.value.group);
    // Every slice shortened: each one also has a silent remainder.
    Kerf::Engine::SliceTransaction::Create(*entry.value.group, Kerf::Engine::SliceTransaction::kLength)
        ->SetValue(DSP::Integral32(static_cast<std::int32_t>(kFrames / state.range(0) / 2)), DSP::Integral32(0));
  }
  const float pixelSize = static_cast<float>(kFrames) / 1920.0f;
  // Each of the rotating workspaces grows once.
  for (int i = 0; i < 4; ++i) overlay->AddRectangles(GLX::Detail::TakePointWorkspace(), pixelSize, 2.0f);
  Vantor::Testing::AudioThreadCounter counter;
  for (auto _ : state) {
    Vantor::Array<GLX::Point>& points = GLX::Detail::TakePointWorkspace();
    overlay->AddRectangles(points, pixelSize, 2.0f);
    benchmark::DoNotOptimize(points.GetData());
  }
  counter.Stop();
  state.counters["heap_calls"] = benchmark::Counter(counter.GetHeapCalls(), benchmark::Counter::kAvgIterations);
  Vantor::Testing::SetTickShare(state);
}

void Crossing(benchmark::State& state) {
  Loop loop(static_cast<unsigned int>(state.range(0)));
  Kerf::Engine& engine = loop.engine;
  const Reference<Kerf::Styles> styles(&Kerf::Styles::Aquire());
  const Reference<Sampler::Selection> selection(new (Vantor::Heap{}) Sampler::Selection(engine));
  Reference<Kerf::SliceDisplay> display(new (Vantor::Heap{}) Kerf::SliceDisplay(*selection));
  display->SetSize({1920, 200});
  GLX::Core::Object::Internal::Refresh(*display);
  const auto& slices = engine.GetSlices().slices;
  unsigned int next = 0;
  Vantor::Testing::AudioThreadCounter counter;
  for (auto _ : state) {
    const Sampler::Group& group = *slices[next++ % slices.GetSize()].value.group;
    Kerf::SliceDisplay::Private::Callback(*display, Kerf::SliceDisplay::Private::kHoverGroup,
                                          reinterpret_cast<std::uintptr_t>(&group));
    GLX::Core::Object::Internal::Refresh(*display);
    benchmark::DoNotOptimize(display->GetHoverOverlay().GetCount());
  }
  counter.Stop();
  state.counters["heap_calls"] = benchmark::Counter(counter.GetHeapCalls(), benchmark::Counter::kAvgIterations);
  Vantor::Testing::SetTickShare(state);
}

BENCHMARK(OnClock)->Arg(16)->Arg(128)->Unit(benchmark::kMicrosecond);
// A 16-slice loop, and ten times its slices: a crossing costs what it changes.
BENCHMARK(Crossing)->Arg(16)->Arg(160)->Unit(benchmark::kMicrosecond);
// 10,000 slices take minutes to make, one undo step each.
BENCHMARK(OverlayAlign)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
