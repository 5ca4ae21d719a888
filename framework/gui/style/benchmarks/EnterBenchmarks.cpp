// Frames of 20 views entering with a resize: the player's tick (each exponential approach's pin on the
// flow axis) and the refresh that measures each view against its pin. When the entries end they are
// skipped out and entered again, outside the measured time. "tick_share" is the share of the 25 ms
// main-thread tick a frame takes.

#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/NaturalObject.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kViews = 20;
constexpr float kFrameSeconds = 0.001f;

void EnterAll(const std::vector<Reference<Testing::NaturalObject>>& views) {
  for (const auto& view : views) {
    SkipExit(*view, false);
    Core::Object::Internal::Refresh(*view);
    Enter(*view, kEnterSize);
  }
}

void EnterWithResize(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Library& library = *GLX::library;
  Reference<Object> parent(new (Heap{}) Object());
  std::vector<Reference<Testing::NaturalObject>> views;
  for (unsigned int i = 0; i < kViews; ++i) {
    views.emplace_back(new (Heap{}) Testing::NaturalObject({100, 40}));
    views.back()->SetParent(*parent);
  }
  EnterAll(views);
  for (auto _ : state) {
    library.GetPlayer().Tick(kFrameSeconds);
    for (const auto& view : views) Core::Object::Internal::Refresh(*view);
    if (views.front()->CheckState(kEntering)) continue;
    state.PauseTiming();
    EnterAll(views);
    state.ResumeTiming();
  }
  Vantor::Testing::SetTickShare(state);
  parent->Clear();
}

BENCHMARK(EnterWithResize)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
