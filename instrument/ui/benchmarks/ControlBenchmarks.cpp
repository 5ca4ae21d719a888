// A frame of 1,000 idle parameter controls (knobs, drag fields, popups and
// switches on one module) as a share of the 25 ms tick ("tick_share"): what
// the desktop's clock list does (each widget polls its value cell), then the
// refresh pass over the tree that holds them. The counters
// "heap_calls_per_frame" and "marks_per_frame" count the C heap calls and
// the desktop's dirty marks of 100 watched frames, per frame; an idle frame
// has neither (no re-layout, no redraw).

#include "audio/network/Access.h"
#include "audio/network/DocumentModule.h"
#include "audio/network/Library.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Poti.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"
#include "instrument/ui/Control.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Plexa {
namespace {

constexpr int kControls = 1000;
constexpr int kWatchedFrames = 100;

/// A component holding one parameter of each type; nothing edits it.
Nodal::Param::Component& MakeComponent(Nodal::Core::Access& access) {
  using Nodal::Param::Properties;
  auto& component = *new (Vantor::Heap{}) Nodal::Param::Component(access, Vantor::Key32("Params"));
  Vantor::Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(4));
  Vantor::Array<Vantor::WString> labels;
  for (const wchar_t* label : {L"Low", L"Mid", L"High"}) labels.Append(Vantor::WString(label));
  allocation->AddParam(access, 1, Vantor::Key32("Attack"),
                       *new (Vantor::Heap{}) Properties(L"Attack", 0.0f, 1.0f, 0.01f, 0.0f, *Nodal::kAsReal, 1));
  allocation->AddParam(access, 1, Vantor::Key32("Steps"), *new (Vantor::Heap{}) Properties(L"Steps", 0, 10, 2, 1));
  allocation->AddParam(access, 1, Vantor::Key32("Mode"),
                       *new (Vantor::Heap{}) Properties(L"Mode", std::move(labels), 0u, 1));
  allocation->AddParam(access, 1, Vantor::Key32("Loop"), *new (Vantor::Heap{}) Properties(L"Loop", false, 1));
  component.Populate(access, *allocation);
  return component;
}

void IdleControls(benchmark::State& state) {
  Vantor::GLX::Testing::HeadlessLibrary headless;
  Vantor::Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create("Controls", *Vantor::File::FileSystem::Create(true));
  Vantor::Reference<Nodal::Library> nodal(&Nodal::AquireLibrary(*pool));
  Nodal::Core::Access access(*Vantor::Detail::NullInstance<Nodal::Module>::instance);
  Nodal::Param::Component& component = MakeComponent(access);
  {
    Vantor::Reference<Vantor::GLX::Object> root(new (Vantor::Heap{}) Vantor::GLX::Object());
    std::vector<Control*> controls;
    for (int i = 0; i < kControls; ++i) {
      auto* control = new (Vantor::Heap{}) Control();
      control->SetParent(*root);
      control->Connect(component, static_cast<unsigned int>(i));
      controls.push_back(control);
    }
    const auto frame = [&] {
      for (Control* control : controls) control->GetWidget().OnClock(0.025f);
      Vantor::GLX::Core::Object::Internal::Refresh(*root);
    };
    // The first frames build the widgets and show their first values.
    for (int i = 0; i < 3; ++i) frame();
    if (!controls.front()->GetWidget().IsA<Vantor::GLX::Poti>()) state.SkipWithError("no widget was built");
    for (auto _ : state) frame();
    Vantor::Testing::SetTickShare(state);
    const unsigned int marks = Vantor::GLX::Core::desktop->GetChangeCount();
    Vantor::Testing::AudioThreadCounter counter;
    for (int i = 0; i < kWatchedFrames; ++i) frame();
    counter.Stop();
    state.counters["heap_calls_per_frame"] = counter.GetHeapCalls() / static_cast<double>(kWatchedFrames);
    state.counters["marks_per_frame"] =
        (Vantor::GLX::Core::desktop->GetChangeCount() - marks) / static_cast<double>(kWatchedFrames);
    root->Clear();
  }
  component.Nodal::Component::Detach(access);
}
BENCHMARK(IdleControls)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Plexa
