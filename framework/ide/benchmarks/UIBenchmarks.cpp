// The GUI inspector's frame over an editor window of 10,000 objects (100
// groups of 99 leaves under the content) with the object overlays on a leaf.
// "AfterAChange" moves the desktop's change counter before every frame, so
// each one walks the tree for its fingerprint; "Steady" is a frame in which
// nothing changed: no walk, no overlay move. "tick_share" is the share of
// the 25 ms tick one frame takes.

#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Window.h"
#include "framework/ide/Console.h"
#include "framework/ide/UI.h"
#include "framework/system/Window.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

namespace Vantor::IDE {
namespace {

constexpr unsigned int kGroups = 100;
constexpr unsigned int kLeaves = 99;

void InspectorClock(benchmark::State& state, bool changed) {
  GLX::Testing::HeadlessLibrary headless;
  {
    File::FileSystem& files = GLX::Core::desktop->GetResourcePool().GetFileSystem();
    const File::FileSystem::Lock lock(files);
    File::CreateResourceLocator()->Attach(lock, true);
  }
  Reference<GLX::Object> content(new (Heap{}) GLX::Object());
  GLX::Object* leaf = nullptr;
  for (unsigned int g = 0; g < kGroups; ++g) {
    auto* group = new (Heap{}) GLX::Object();
    group->SetParent(*content);
    for (unsigned int i = 0; i < kLeaves; ++i) {
      auto* child = new (Heap{}) GLX::Object();
      child->SetParent(*group);
      if (!leaf) leaf = child;
    }
  }
  System::NullWindow editorPlatform;
  Reference<GLX::Window> editor(new (Heap{}) GLX::Window(editorPlatform, Vantor::Detail::gNullObject));
  editor->SetContent(*content);

  Data::Dynamic settings;
  Reference<GLX::StyleSheet> sheet = Detail::AquireStylesheet();
  Reference<GLX::Object> made = UI::Create(settings, *sheet);
  UI& panel = static_cast<UI&>(*made);
  System::NullWindow panelPlatform;
  Reference<GLX::Window> own(new (Heap{}) GLX::Window(panelPlatform, Vantor::Detail::gNullObject));
  own->SetContent(panel);
  GLX::Core::Desktop::OnClock(nullptr);
  panel.OnFocus(*leaf);
  GLX::Core::Desktop::OnClock(nullptr);

  for (auto _ : state) {
    if (changed) GLX::Core::desktop->CountChange();
    panel.OnClock(0.025f);
  }
  Vantor::Testing::SetTickShare(state);
  if (&panel.GetInspected() != leaf) state.SkipWithError("the leaf is not inspected");
  own->SetContent(*Vantor::Detail::NullInstance<GLX::Object>::instance);
  editor->SetContent(*Vantor::Detail::NullInstance<GLX::Object>::instance);
}

void InspectorClockAfterAChangeOf10000Objects(benchmark::State& state) { InspectorClock(state, true); }
void InspectorClockSteadyOver10000Objects(benchmark::State& state) { InspectorClock(state, false); }
BENCHMARK(InspectorClockAfterAChangeOf10000Objects)->Unit(benchmark::kMicrosecond);
BENCHMARK(InspectorClockSteadyOver10000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::IDE
