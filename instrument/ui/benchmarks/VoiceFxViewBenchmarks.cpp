// Frames of the voice-effect view over 64 selected groups, as a share of the
// 25 ms tick ("tick_share"). "Idle": the engine module told the view of a
// change that is not the focus group's (the view is marked, both pages
// compare their counters and stop). "SlotChanged": the focus group's third
// slot changed type, so the effect page shows its slots, rebuilds the
// option buttons and connects the two controls again, and the refresh pass
// lays the page out. "heap_calls_per_frame" counts the C heap calls of 100
// such frames, per frame; an idle frame makes none.

#include "audio/network/VoiceFXComponent.h"
#include "audio/network/benchmarks/HeldLibraries.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/Map.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"
#include "instrument/engine/voicefx/RegisterVoiceFX.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/SamplerSelection.h"
#include "instrument/ui/VoiceFxView.h"
#include "instrument/ui/VoiceFxViewEffects.h"

#include <benchmark/benchmark.h>

namespace Sampler {
namespace {

constexpr unsigned int kGroups = 64;
constexpr int kWatchedFrames = 100;

void Configure(Config& config) {
  config.groupName = L"Slice";
  config.maxVoices = 8;
  config.defaultPolyphony = 8;
}

Class& ViewClass() {
  static Class engineClass(44, L"View Sampler", Vantor::Key32("ViewSampler"), 1, L"vsm", &Configure);
  return engineClass;
}

class SilentMap final : public Map {
 public:
  explicit SilentMap(Component& component) : Map(component, 0) {}
  bool CheckOwnership(const DSP::Sample*) const override { return true; }
};

class ViewEngine final : public Engine {
 public:
  explicit ViewEngine(Nodal::Network& network) : Engine(network, ViewClass()) {}
  Map& OnCreateMap() override { return *new (Vantor::Heap{}) SilentMap(GetComponent()); }
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }
};

/// Runs frame in the benchmark's loop, then counts the heap calls of 100 more.
template <class Frame>
void Measure(benchmark::State& state, Frame frame) {
  for (int i = 0; i < 3; ++i) frame();
  for (auto _ : state) frame();
  Vantor::Testing::SetTickShare(state);
  Vantor::Testing::AudioThreadCounter counter;
  for (int i = 0; i < kWatchedFrames; ++i) frame();
  counter.Stop();
  state.counters["heap_calls_per_frame"] = counter.GetHeapCalls() / static_cast<double>(kWatchedFrames);
}

/// Argument: 0 idle, 1 the focus group's third slot changed.
void VoiceFxViewFrame(benchmark::State& state) {
  Vantor::GLX::Testing::HeadlessLibrary headless;
  Nodal::HeldLibraries libraries;
  Vantor::Reference<Nodal::Network, false> network(new (Vantor::Heap{}) Nodal::Network(*libraries.pool));
  auto& engine = *new (Vantor::Heap{}) ViewEngine(*network);
  engine.Attach(network->GetRoot().GetAccess(engine.Edit()));
  {
    Vantor::Reference<Selection> selection(new (Vantor::Heap{}) Selection(engine));
    for (unsigned int i = 1; i < kGroups; ++i) Group::Create(engine);
    for (Group& group : engine.GetComponent().GetGroups()) selection->Select(group);
    Vantor::Reference<Plexa::HintFile> hints(new (Vantor::Heap{}) Plexa::HintFile());
    Vantor::Reference<VoiceFxView> view(new (Vantor::Heap{}) VoiceFxView(*selection, *hints));
    Vantor::GLX::Core::Object::Internal::Refresh(*view);
    Group& focus = *static_cast<Group*>(selection->GetFocus());
    const Vantor::Key32 types[2] = {Plexa::Engine::kFxLP12, Plexa::Engine::kFxChorus};
    unsigned int next = 0;
    const bool changed = state.range(0) != 0;
    Measure(state, [&] {
      if (changed) Nodal::VoiceFX::SetSlot(focus.GetVoiceFX(), 2, {types[next++ & 1], true, 0});
      view->Update();
      Vantor::GLX::Core::Object::Internal::Refresh(*view);
    });
    const Nodal::VoiceFX::Type& shown = focus.GetVoiceFX().GetMap().GetTypeByID(Nodal::VoiceFX::GetSlot(focus.GetVoiceFX(), 2).type);
    if (changed && !(Vantor::GLX::GetText(view->GetEffects().GetSlotButton(2), Vantor::Key32()) == Vantor::WString(shown.shortName)))
      state.SkipWithError("the effect page did not show the change");
  }
}
BENCHMARK(VoiceFxViewFrame)->ArgName("slot_changed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Sampler
