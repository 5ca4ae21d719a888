// One frame of 50 objects fading between two opacities: the player's tick (each transition's blend,
// colour and relayout mark) and the refresh that compiles and installs the blended style. "tick_share"
// is the share of the 25 ms main-thread tick that takes; "heap_calls" counts the heap calls of one
// object's frame of the fade.

#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kObjects = 50;
/// Long enough that no fade ends while measured.
constexpr float kFadeSeconds = 1e6f;
constexpr float kFrameSeconds = 0.001f;

/// A base style and its hover state, fading from opaque to half over kFadeSeconds.
Reference<Style> MakeFade() {
  Reference<Style> base = Testing::MakeStyle();
  Testing::PutNumbers(*base, "transition", {kFadeSeconds});
  Style& hover = Testing::AddState(*base, kHover);
  Testing::PutNumbers(hover, "opacity", {0.5f});
  Testing::PutNumbers(hover, "transition", {kFadeSeconds});
  return base;
}

void Frame(Library& library, const std::vector<Reference<Object>>& objects) {
  library.GetPlayer().Tick(kFrameSeconds);
  for (const Reference<Object>& object : objects) Core::Object::Internal::Refresh(*object);
}

void OpacityMorph(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Library& library = *GLX::library;
  const Reference<Style> base = MakeFade();
  std::vector<Reference<Object>> objects;
  for (unsigned int i = 0; i < kObjects; ++i) {
    objects.emplace_back(new (Heap{}) Object());
    objects.back()->SetStyle(*base);
    objects.back()->SetState(kHoverState);
  }
  Frame(library, objects);
  for (auto _ : state) Frame(library, objects);
  const std::vector<Reference<Object>> one(objects.begin(), objects.begin() + 1);
  Vantor::Testing::AudioThreadCounter counter;
  Frame(library, one);
  counter.Stop();
  state.counters["heap_calls"] = counter.GetHeapCalls();
  Vantor::Testing::SetTickShare(state);
  objects.clear();
}

BENCHMARK(OpacityMorph)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
