// One frame of 50 objects fading between two opacities: the player's tick (each transition's blend,
// colour and relayout mark) and the refresh that compiles and installs the blended style. "tick_share"
// is the share of the 25 ms main-thread tick that takes; "heap_calls" counts the heap calls of one
// object's frame of the fade. The same for 60 objects whose styles hold a layer keeping per-object
// state, as text does: "create_state" counts the states made per frame, which reusing the stateful
// renderers keeps at 0. And one application of an object's style over four modifiers (opacity,
// magnification, bounds and draw enable, each under its own key).

#include "framework/gui/library/Library.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kObjects = 50;
/// Long enough that no fade ends while measured.
constexpr float kFadeSeconds = 1e6f;
constexpr float kFrameSeconds = 0.001f;

constexpr unsigned int kStatefulObjects = 60;

/// A layer that keeps per-object state, as text does, counting the states it makes.
class StatefulLayer final : public Detail::Layer {
 public:
  StatefulLayer() noexcept : Layer(true) {}
  static const Detail::Layer& Create(const Style&, const Detail::PropertyTable&) {
    return *new (Heap{}) StatefulLayer();
  }
  Vantor::Object& CreateState(GLX::Object&) const override {
    ++st_states;
    return *new (Heap{}) Vantor::Object();
  }
  void OnDraw(Core::Matrix&, const Size&, Vantor::Object&, bool) const override {}

  static inline unsigned int st_states = 0;
};

Detail::Layer::Class gStatefulLayer("BenchmarkState", &StatefulLayer::Create);
const bool kStatefulLayerAppended = (gStatefulLayer.Append(), true);

/// A base style and its hover state, fading from opaque to half over kFadeSeconds.
Reference<Style> MakeFade(bool stateful = false) {
  Reference<Style> base = Testing::MakeStyle();
  if (stateful) Testing::PutLayers(*base, "fg", {"BenchmarkState()"});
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

/// count objects in base, each entering its hover state.
std::vector<Reference<Object>> StartFades(Style& base, unsigned int count) {
  std::vector<Reference<Object>> objects;
  for (unsigned int i = 0; i < count; ++i) {
    objects.emplace_back(new (Heap{}) Object());
    objects.back()->SetStyle(base);
    objects.back()->SetState(kHoverState);
  }
  return objects;
}

/// The heap calls of one frame of objects, and the tick share.
void CountFrame(benchmark::State& state, Library& library, const std::vector<Reference<Object>>& objects) {
  Vantor::Testing::AudioThreadCounter counter;
  Frame(library, objects);
  counter.Stop();
  state.counters["heap_calls"] = counter.GetHeapCalls();
  Vantor::Testing::SetTickShare(state);
}

void OpacityMorph(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Library& library = *GLX::library;
  const Reference<Style> base = MakeFade();
  std::vector<Reference<Object>> objects = StartFades(*base, kObjects);
  Frame(library, objects);
  for (auto _ : state) Frame(library, objects);
  CountFrame(state, library, {objects.begin(), objects.begin() + 1});
  objects.clear();
}

BENCHMARK(OpacityMorph)->Unit(benchmark::kMicrosecond);

void StatefulOpacityMorph(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Library& library = *GLX::library;
  const Reference<Style> base = MakeFade(true);
  std::vector<Reference<Object>> objects = StartFades(*base, kStatefulObjects);
  Frame(library, objects);
  const unsigned int before = StatefulLayer::st_states;
  std::int64_t frames = 0;
  for (auto _ : state) {
    Frame(library, objects);
    ++frames;
  }
  state.counters["create_state"] = double(StatefulLayer::st_states - before) / double(frames);
  CountFrame(state, library, objects);
  objects.clear();
}

BENCHMARK(StatefulOpacityMorph)->Unit(benchmark::kMicrosecond);

void ApplyStyleOfFourModifiers(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  const Reference<Style> base = Testing::MakeStyle();
  Reference<Object> object(new (Heap{}) Object());
  object->SetStyle(*base);
  SetOpacity(*object, Key32("opacity"), 0.5f, Detail::CStyle::kRenderAuto);
  SetMagnification(*object, Key32("zoom"), 2, Detail::CStyle::kRenderAuto);
  SetBounds(*object, Key32("bounds"), {10, 0}, {10, 1e9f});
  EnableDraw(*object, Key32("draw"), true);
  for (auto _ : state) benchmark::DoNotOptimize(object->ApplyStyle());
  object = nullptr;
}

BENCHMARK(ApplyStyleOfFourModifiers)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace Vantor::GLX
