// Frames of stock animations: 50 objects each fading and moving, clocked by the player and refreshed
// (the player's tick, each fade's new modifier and each move's rounded position, then the refresh that
// compiles the modified style). "tick_share" is the share of the 25 ms main-thread tick a frame takes;
// "heap_calls" and "framework_calls" count the heap calls and the standard allocator's calls of one frame
// of one steady fade, whose every changed opacity builds a new modifier.

#include "framework/gui/library/Library.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kObjects = 50;
/// Long enough that nothing ends while measured.
constexpr float kSceneSeconds = 1e6f;
constexpr float kFrameSeconds = 0.001f;
constexpr Key32 kFade{"fade"};

void Frame(Library& library, const std::vector<Reference<Object>>& objects) {
  library.GetPlayer().Tick(kFrameSeconds);
  for (const Reference<Object>& object : objects) Core::Object::Internal::Refresh(*object);
}

void FadeAndMove(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Library& library = *GLX::library;
  Reference<Object> parent(new (Heap{}) Object());
  std::vector<Reference<Object>> objects;
  for (unsigned int i = 0; i < kObjects; ++i) {
    objects.emplace_back(new (Heap{}) Object());
    objects.back()->SetParent(*parent);
    Play(*objects.back(), kFade, CreateFade(*objects.back(), kFade, 0, 1, kSceneSeconds, kLinear));
    Play(*objects.back(), Key32("move"), CreateMove(*objects.back(), kSceneSeconds, {1e6f, 1e6f}, kLinear));
  }
  Frame(library, objects);
  for (auto _ : state) Frame(library, objects);
  Vantor::Testing::SetTickShare(state);
  parent->Clear();
}

void SteadyFadeHeapCalls(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Library& library = *GLX::library;
  Reference<Object> object(new (Heap{}) Object());
  Play(*object, kFade, CreateFade(*object, kFade, 0, 1, kSceneSeconds, kLinear));
  const std::vector<Reference<Object>> one{object};
  Frame(library, one);
  for (auto _ : state) Frame(library, one);
  Vantor::Testing::AudioThreadCounter counter;
  Frame(library, one);
  counter.Stop();
  state.counters["heap_calls"] = counter.GetHeapCalls();
  state.counters["framework_calls"] = counter.GetFrameworkCalls();
}

BENCHMARK(FadeAndMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(SteadyFadeHeapCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
