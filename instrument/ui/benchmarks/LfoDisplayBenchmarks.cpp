// Zooming an LFO display: 100 zoom steps of a bound shape display in a
// 400 by 100 pixel curve view, each step a new visible range followed by the
// refresh pass that rebuilds the curve for it. "tick_share" is one step's
// rebuild as a share of the 25 ms tick; "heap_calls_per_step" counts the C
// heap calls of 100 watched steps after warm-up, per step: the recording
// renderer refills the stroke's list in place as the OpenGL one does, so a
// step is expected to make none.

#include "audio/network/Access.h"
#include "audio/network/DocumentModule.h"
#include "audio/network/Library.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "audio/network/ParamTransaction.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"
#include "instrument/ui/Display.h"
#include "instrument/ui/LfoDisplay.h"

#include <benchmark/benchmark.h>

namespace Plexa {
namespace {

constexpr int kZoomSteps = 100;
/// Shape 0.75 samples every pixel, the densest curve.
constexpr float kShape = 0.75f;

Nodal::Param::Component& MakeComponent(Nodal::Core::Access& access) {
  using Nodal::Param::Properties;
  auto& component = *new (Vantor::Heap{}) Nodal::Param::Component(access, Vantor::Key32("Lfo"));
  Vantor::Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(2));
  for (const wchar_t* name : {L"Shape", L"Phase"})
    allocation->AddParam(access, 1, Vantor::Key32(name),
                         *new (Vantor::Heap{}) Properties(name, 0.0f, 1.0f, 0.0f, kShape, *Nodal::kAsReal, 1));
  component.Populate(access, *allocation);
  return component;
}

void ZoomLfoDisplay(benchmark::State& state) {
  Vantor::GLX::Testing::HeadlessLibrary headless;
  headless.GetRenderer().refills = true;
  Vantor::Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create("LfoZoom", *Vantor::File::FileSystem::Create(true));
  Vantor::Reference<Nodal::Library> nodal(&Nodal::AquireLibrary(*pool));
  Nodal::Core::Access access(*Vantor::Detail::NullInstance<Nodal::Module>::instance);
  Nodal::Param::Component& component = MakeComponent(access);
  {
    const Vantor::Reference<LfoDisplay> curve = LfoDisplay::Create(LfoDisplay::kParameterSet);
    const Vantor::Reference<Display> display(new (Vantor::Heap{}) Display());
    display->SetContent(*curve);
    display->SetSize({400, 100});
    curve->Connect(component, 0);
    int step = 0;
    const auto zoom = [&] {
      const float range = 1.0f - 0.0099f * static_cast<float>(step++ % kZoomSteps);
      display->GetView().SetView({0, 0}, {range, 1.0f});
      curve->Realign();
      Vantor::GLX::Core::Object::Internal::Refresh(*display);
    };
    // Warmed up under the counter: the first count it takes also sees calls of its own.
    Vantor::Testing::AudioThreadCounter counter;
    counter.Stop();
    for (int i = 0; i < 2 * kZoomSteps; ++i) zoom();
    for (auto _ : state) zoom();
    Vantor::Testing::SetTickShare(state);
    counter.Start();
    for (int i = 0; i < kZoomSteps; ++i) zoom();
    counter.Stop();
    state.counters["heap_calls_per_step"] = counter.GetHeapCalls() / static_cast<double>(kZoomSteps);
    curve->Disconnect();
  }
  component.Nodal::Component::Detach(access);
}
BENCHMARK(ZoomLfoDisplay)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Plexa
