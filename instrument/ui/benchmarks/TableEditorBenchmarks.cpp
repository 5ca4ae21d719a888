// A table editor of 64 steps (jumps and ramps in turn) in a display of 400
// pixels. "TableEditorRebuild" draws the whole table once per iteration and
// gives its share of the 25 ms tick ("tick_share"); "heap_calls_per_rebuild"
// counts the C heap calls of a rebuild after warm-up: the points live in the
// toolkit's workspace, so what remains is the renderer's (the headless
// recording one here). "TableEditorIdlePoll" is one frame's poll of an
// unchanged table.

#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"
#include "instrument/ui/TableEditor.h"

#include <benchmark/benchmark.h>

namespace Plexa {
namespace {

constexpr int kSteps = 64;
constexpr int kStepLength = 4;
constexpr int kRebuilds = 100;

/// The editor in a laid-out display, bound to a table of kSteps steps.
struct Fixture {
  Fixture() {
    table->SetLength(kSteps * kStepLength);
    for (int i = 0; i < kSteps; ++i)
      table->SetValue(i * kStepLength, {static_cast<unsigned short>(i % 2), static_cast<float>(i % 8) / 8});
    display->SetContent(*editor);
    display->SetSize({400, 100});
    editor->Connect(*table);
    Vantor::GLX::Core::Object::Internal::Refresh(*display);
    display->GetBody().SetSize(display->GetSize());
    display->GetView().SetView({0, 0}, {static_cast<float>(table->GetLength()), 1});
    Vantor::GLX::Core::Object::Internal::Refresh(*display);
  }
  void Rebuild() {
    editor->Realign();
    Vantor::GLX::Core::Object::Internal::Refresh(*display);
  }

  Vantor::GLX::Testing::HeadlessLibrary headless;
  Vantor::Reference<DSP::Table> table{new (Vantor::Heap{}) DSP::Table()};
  Vantor::Reference<Display> display{new (Vantor::Heap{}) Display()};
  Vantor::Reference<TableEditor> editor{TableEditor::Create()};
};

void TableEditorRebuild(benchmark::State& state) {
  Fixture fixture;
  for (int i = 0; i < kRebuilds; ++i) fixture.Rebuild();
  for (auto _ : state) fixture.Rebuild();
  Vantor::Testing::SetTickShare(state);
  Vantor::Testing::AudioThreadCounter counter;
  for (int i = 0; i < kRebuilds; ++i) fixture.Rebuild();
  counter.Stop();
  state.counters["heap_calls_per_rebuild"] = counter.GetHeapCalls() / static_cast<double>(kRebuilds);
}
BENCHMARK(TableEditorRebuild)->Unit(benchmark::kMicrosecond);

void TableEditorIdlePoll(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) fixture.editor->OnClock(0.025f);
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(TableEditorIdlePoll);

}  // namespace
}  // namespace Plexa
