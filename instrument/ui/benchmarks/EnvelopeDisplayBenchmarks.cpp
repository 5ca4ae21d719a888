// An envelope display rebuilt at 100 zoom steps, from the whole envelope
// down to a hundredth of it, each rebuild one iteration and its share of the
// 25 ms tick ("tick_share"). "heap_calls_per_rebuild" counts the C heap calls
// of one pass over the 100 steps after warm-up, per rebuild: the points and
// fills live in the toolkit's workspaces and the renderer (the headless
// recording one, refilling as the OpenGL one does) refills the shapes' lists
// in place, so a rebuild is expected to make none.

#include "audio/network/Access.h"
#include "audio/network/DocumentModule.h"
#include "audio/network/Library.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"
#include "instrument/ui/EnvelopeDisplay.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace Plexa {
namespace {

constexpr int kZoomSteps = 100;
constexpr float kDisplayWidth = 400;

/// Attack, hold, decay, sustain and release at mid values.
Nodal::Param::Component& MakeEnvelope(Nodal::Core::Access& access) {
  auto& component = *new (Vantor::Heap{}) Nodal::Param::Component(access, Vantor::Key32("Params"));
  Vantor::Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(5));
  for (unsigned int i = 0; i < 5; ++i)
    allocation->AddParam(access, 1, Vantor::Key32(std::to_string(i).c_str()),
                         *new (Vantor::Heap{}) Nodal::Param::Properties(L"Stage", 0.0f, 1.0f, 0.01f, 0.5f,
                                                                        *Nodal::kAsReal, 1));
  component.Populate(access, *allocation);
  return component;
}

void EnvelopeZoom(benchmark::State& state) {
  Vantor::GLX::Testing::HeadlessLibrary headless;
  headless.GetRenderer().refills = true;
  Vantor::Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create("Envelope", *Vantor::File::FileSystem::Create(true));
  Vantor::Reference<Nodal::Library> nodal(&Nodal::AquireLibrary(*pool));
  Nodal::Core::Access access(*Vantor::Detail::NullInstance<Nodal::Module>::instance);
  Nodal::Param::Component& component = MakeEnvelope(access);
  {
    Vantor::Reference<Display> display(new (Vantor::Heap{}) Display());
    Vantor::Reference<EnvelopeDisplay> envelope(new (Vantor::Heap{}) EnvelopeDisplay());
    display->SetContent(*envelope);
    display->SetSize({kDisplayWidth, 100});
    envelope->Connect(component, true, true, 0);
    Vantor::GLX::Core::Object::Internal::Refresh(*display);
    display->GetBody().SetSize(display->GetSize());
    const float whole = envelope->GetContentSize();
    int step = 0;
    const auto rebuild = [&] {
      const float range = whole * std::pow(0.01f, static_cast<float>(step) / (kZoomSteps - 1));
      step = (step + 1) % kZoomSteps;
      display->GetView().SetView({0, 0}, {range, 1});
      envelope->Realign();
      Vantor::GLX::Core::Object::Internal::Refresh(*display);
    };
    // Warmed up under the counter: the first count it takes also sees calls of its own.
    Vantor::Testing::AudioThreadCounter counter;
    counter.Stop();
    for (int i = 0; i < 2 * kZoomSteps; ++i) rebuild();
    for (auto _ : state) rebuild();
    Vantor::Testing::SetTickShare(state);
    counter.Start();
    for (int i = 0; i < kZoomSteps; ++i) rebuild();
    counter.Stop();
    state.counters["heap_calls_per_rebuild"] = counter.GetHeapCalls() / static_cast<double>(kZoomSteps);
  }
  component.Nodal::Component::Detach(access);
}
BENCHMARK(EnvelopeZoom)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Plexa
