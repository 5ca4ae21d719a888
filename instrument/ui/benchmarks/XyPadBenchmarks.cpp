// The XY pad as a share of the 25 ms tick ("tick_share"):
//
//   XyPadAlign       one align pass and one draw of an 8 × 8 pad with labels,
//                    bound and in morph mode: what a moved position costs (the
//                    renderer records its geometry, so the figure includes
//                    that recording, not GPU work)
//   IdleBoundXyPads  the per-frame poll of 100 bound pads whose values do not
//                    change; "heap_calls_per_frame" counts the C heap calls of
//                    100 watched frames, per frame, and is 0
//
// The align pass is bounded in iterations: the recording renderer keeps
// every graphic it made.

#include "audio/network/Access.h"
#include "audio/network/DocumentModule.h"
#include "audio/network/Library.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"
#include "instrument/ui/XyPadImpl.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace Plexa {
namespace {

constexpr int kIdlePads = 100;
constexpr int kWatchedFrames = 100;

/// A component holding two real parameters; nothing edits it.
Nodal::Param::Component& MakeComponent(Nodal::Core::Access& access) {
  using Nodal::Param::Properties;
  auto& component = *new (Vantor::Heap{}) Nodal::Param::Component(access, Vantor::Key32("Params"));
  Vantor::Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(2));
  for (const char* key : {"X", "Y"})
    allocation->AddParam(access, 1, Vantor::Key32(key),
                         *new (Vantor::Heap{}) Properties(L"XY", 0.0f, 1.0f, 0.01f, 0.0f, *Nodal::kAsReal, 1));
  component.Populate(access, *allocation);
  return component;
}

/// Runs body with a GUI library and a component bound nowhere else.
template <class Body>
void WithComponent(benchmark::State& state, Body body) {
  Vantor::GLX::Testing::HeadlessLibrary headless;
  Vantor::Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create("XY pads", *Vantor::File::FileSystem::Create(true));
  Vantor::Reference<Nodal::Library> nodal(&Nodal::AquireLibrary(*pool));
  Nodal::Core::Access access(*Vantor::Detail::NullInstance<Nodal::Module>::instance);
  Nodal::Param::Component& component = MakeComponent(access);
  body(state, component);
  component.Nodal::Component::Detach(access);
}

void XyPadAlign(benchmark::State& state) {
  WithComponent(state, [](benchmark::State& state, Nodal::Param::Component& component) {
    Vantor::Reference<Vantor::GLX::Style> style(new (Vantor::Heap{}) Vantor::GLX::Style(1.0f, Vantor::Key32("pad")));
    const Vantor::Reference<const Vantor::GLX::Detail::Layer> layer =
        Vantor::GLX::Testing::MakeLayer("XyPad(bg-from: 40; bg-to: 200; colour: 255)", *style);
    const Vantor::Reference<XyPad> pad = XyPad::Create();
    pad->SetSize({400, 400});
    pad->SetGrid({8, 8});
    for (unsigned int i = 0; i < 64; ++i)
      pad->SetCellInfo(i, true, Vantor::GLX::kWhite, Vantor::WStringView(L"Cell", 4));
    pad->Connect(component, 0, 2);
    Vantor::Reference<Vantor::Object> layerState(layer->CreateState(*pad));
    Vantor::GLX::Core::Matrix matrix{};
    float value = 0;
    float x = 0;
    for (auto _ : state) {
      x = x < 1 ? x + 0.01f : 0;
      pad->SetPosition({x, 1 - x});
      layer->OnAlign(*pad, layerState, value);
      layer->OnDraw(matrix, pad->GetSize(), *layerState, true);
    }
    Vantor::Testing::SetTickShare(state);
  });
}
BENCHMARK(XyPadAlign)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void IdleBoundXyPads(benchmark::State& state) {
  WithComponent(state, [](benchmark::State& state, Nodal::Param::Component& component) {
    std::vector<Vantor::Reference<XyPad>> pads;
    for (int i = 0; i < kIdlePads; ++i) {
      pads.push_back(XyPad::Create());
      pads.back()->Connect(component, 0, 2);
    }
    const auto frame = [&] {
      for (const Vantor::Reference<XyPad>& pad : pads) pad->OnClock(0.025f);
    };
    // The first frame shows the values.
    frame();
    for (auto _ : state) frame();
    Vantor::Testing::SetTickShare(state);
    Vantor::Testing::AudioThreadCounter counter;
    for (int i = 0; i < kWatchedFrames; ++i) frame();
    counter.Stop();
    state.counters["heap_calls_per_frame"] = counter.GetHeapCalls() / static_cast<double>(kWatchedFrames);
  });
}
BENCHMARK(IdleBoundXyPads)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Plexa
