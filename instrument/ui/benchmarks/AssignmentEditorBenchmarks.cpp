// One rebuild of the assignment editor's tree over the parameter sets of a
// sampler engine of eight groups (a loop of eight slices), 64 of its
// parameters with learned controllers, as a share of the 25 ms tick
// ("tick_share"), and the editor's clock in a frame of a knob drag, which
// counts a network change every frame and rebuilds nothing.
// "heap_calls_per_rebuild" and "allocator_calls_per_rebuild" count the C heap
// calls and the framework allocator's calls of 10 watched rebuilds, per
// rebuild; "nodes" is the size of the tree.

#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/Map.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/PropertySet.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/Object.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"
#include "instrument/engine/AssignmentManagerImpl.h"
#include "instrument/engine/ParameterSets.h"
#include "instrument/ui/AssignmentEditorImpl.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/Styles.h"

#include <benchmark/benchmark.h>

namespace Plexa {
namespace {

constexpr unsigned int kAssignments = 64;
constexpr unsigned int kGroups = 8;
constexpr int kWatchedRebuilds = 10;

void Configure(Sampler::Config& config) {
  config.groupName = L"Slice";
  config.maxVoices = 30;
  config.defaultPolyphony = 16;
  config.modEnvCount = 2;
  config.lfoCount = 2;
  config.randomSourceCount = 2;
}

Sampler::Class& BenchClass() {
  static Sampler::Class engineClass(43, L"Bench Sampler", Vantor::Key32("BenchSampler"), 1, L"bsm", &Configure);
  return engineClass;
}

class SilentMap final : public Sampler::Map {
 public:
  explicit SilentMap(Sampler::Component& component) : Map(component, 0) {}
  bool CheckOwnership(const DSP::Sample*) const override { return true; }
};

class BenchEngine final : public Sampler::Engine {
 public:
  explicit BenchEngine(Nodal::Network& network) : Engine(network, BenchClass()) {}
  Sampler::Map& OnCreateMap() override { return *new (Vantor::Heap{}) SilentMap(GetComponent()); }
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }
};

void Rebuild(AssignmentEditorImpl& editor) {
  editor.Update();
  Vantor::GLX::Core::Object::st_updatefns[editor.GetDirtyBits() & 3u](editor);
}

/// The engine of kGroups groups with kAssignments learned controllers, and the editor over them, built once.
class World {
 public:
  World() {
    engine.Attach(network->GetRoot().GetAccess(engine.Edit()));
    // The engine starts with group 0.
    for (unsigned int group = 1; group < kGroups; ++group) Sampler::Group::Create(engine);
    unsigned int assigned = 0;
    for (const ParameterSet& set : GetParameterSets(engine)) {
      Nodal::Param::Component& component = *set.Get<0>();
      for (unsigned int index = 0; index < component.GetAllocation().GetCount() && assigned < kAssignments; ++index)
        manager->Assign(Engine::AssignmentManager::Source(0, assigned++),
                        Engine::ParamAddress::Create(engine, component, index));
    }
    manager->OnClock();
    // The first tick sees both counters moved, as every editor's does.
    editor.OnClock(0.025f);
    Rebuild(editor);
  }
  ~World() {
    created = nullptr;
    manager = nullptr;
  }

  Vantor::GLX::Testing::HeadlessLibrary headless;
  const Engine::Class styleClass{0x4005u, L"Bench", Vantor::Key32("Bench"), 1u, 1u, L"bch"};
  const Vantor::Reference<Styles, false> held{&Styles::Aquire(styleClass)};
  Vantor::Reference<Vantor::File::ResourcePool> pool{
      Vantor::File::ResourcePool::Create("Networks", *Vantor::File::FileSystem::Create(true))};
  Vantor::Reference<Nodal::Library> nodal{&Nodal::AquireLibrary(*pool)};
  Vantor::Reference<Nodal::Network, false> network{new (Vantor::Heap{}) Nodal::Network(*pool)};
  BenchEngine& engine = *new (Vantor::Heap{}) BenchEngine(*network);
  Vantor::File::PropertySet instanceState;
  Vantor::Reference<Engine::AssignmentManagerImpl> manager{
      new (Vantor::Heap{}) Engine::AssignmentManagerImpl(engine, nullptr, instanceState, 128)};
  const HintFile hints;
  Vantor::Reference<AssignmentEditor> created{AssignmentEditor::Create(*manager, hints)};
  AssignmentEditorImpl& editor = static_cast<AssignmentEditorImpl&>(*created);
};

void AssignmentEditorRebuild(benchmark::State& state) {
  World world;
  AssignmentEditorImpl& editor = world.editor;
  if (world.manager->GetAssignments(0).GetSize() != kAssignments) state.SkipWithError("too few parameters to assign");
  for (auto _ : state) Rebuild(editor);
  Vantor::Testing::SetTickShare(state);
  Vantor::Testing::AudioThreadCounter counter;
  for (int i = 0; i < kWatchedRebuilds; ++i) Rebuild(editor);
  counter.Stop();
  state.counters["heap_calls_per_rebuild"] = counter.GetHeapCalls() / static_cast<double>(kWatchedRebuilds);
  state.counters["allocator_calls_per_rebuild"] = counter.GetFrameworkCalls() / static_cast<double>(kWatchedRebuilds);
  unsigned int nodes = 0;
  for (auto* node = editor.GetTree().GetRoot().GetFirstNode(); node; node = node->GetNextNode()) ++nodes;
  state.counters["nodes"] = nodes;
}
BENCHMARK(AssignmentEditorRebuild)->Unit(benchmark::kMicrosecond);

// The editor's clock in a frame of a knob drag: the network counted the committed value, the parameter
// sets are the ones the rows show, and nothing is rebuilt. Its peer is the rebuild above.
void AssignmentEditorDragFrame(benchmark::State& state) {
  World world;
  AssignmentEditorImpl& editor = world.editor;
  const auto frame = [&] {
    world.network->CountChange();
    editor.OnClock(0.025f);
  };
  for (auto _ : state) frame();
  if (editor.GetDirtyBits() & Vantor::GLX::Core::Object::kDirtyUpdate) state.SkipWithError("a drag frame rebuilds");
  Vantor::Testing::SetTickShare(state);
  Vantor::Testing::AudioThreadCounter counter;
  for (int i = 0; i < kWatchedRebuilds; ++i) frame();
  counter.Stop();
  state.counters["heap_calls_per_frame"] = counter.GetHeapCalls() / static_cast<double>(kWatchedRebuilds);
}
BENCHMARK(AssignmentEditorDragFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Plexa
