// AlignAndDrawKnobs: one frame of 200 animated knobs, as a share of the 25 ms main-thread tick ("tick_share"):
// each knob's Value moves, its align pass rebuilds the value arc and puts it into the arc's list in place (the
// track stays while the size does) and places the dot, and its draw renders track, arc and dot; the OpenGL path
// flushes a small window canvas after each frame, as a window presents its frames. After the timed frames one more
// frame is watched: "graphics_made_per_frame" counts the lists the knobs hold afterwards at addresses they did not
// hold before, "graphics_freed_per_frame" those addresses they held before and no longer (the watch holds no list,
// so that the arcs stay theirs alone to refill; a list freed and made again at the same address counts as kept, which
// the allocator counts tell apart), "framework_calls_per_knob" and "heap_calls_per_knob" the standard-allocator and
// C heap calls of that frame per knob (this build sees the C heap only through operators new and delete).
// "heap_growth" is the C heap in use after the timed frames less what was in use after the first. range(0): 0 the
// lists made for the null renderer (the layer's own work alone), 1 made, uploaded and drawn by the OpenGL renderer
// on the display.

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/PotiLayer.h"
#include "framework/gui/layers/benchmarks/LayerBenchmarks.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/SharedPrimitives.h"
#include "framework/gui/library/Value.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/testing/AudioThreadCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kKnobs = 200;

/// Knob looks as the product's sheets write them, with bound colours too.
const char* const kLooks[] = {
    "Poti(colour: 230,255,4; bg-colour: 98,97,94)",
    "Poti(colour: &accent; bg-colour: 98,97,94; width: 2)",
    "Poti(indent: 2; colour: 230,255,4; bg-colour: &track; dot-size: 0.15)",
};

struct Knob {
  Reference<const Detail::Layer> layer;
  Reference<Object> object;
  Reference<Vantor::Object> state;
  Value* value;
};

std::vector<Knob> MakeKnobs(const Style& style) {
  std::vector<Knob> knobs;
  for (unsigned int i = 0; i < kKnobs; ++i) {
    Knob knob{Testing::MakeLayer(kLooks[i % 3], style), Reference<Object>(new (Heap{}) Object()), {}, nullptr};
    const float side = static_cast<float>(32 + i % 4 * 8);
    knob.object->SetSize({side, side});
    knob.value = new (Heap{}) Value();
    knob.value->SetOrigin(i % 2 ? 0.5f : 0);
    Data::Detail::Setter<Value>::Set(*knob.object, Key32(), *knob.value);
    Data::Detail::Setter<Colour>::Set(*knob.object, Key32("accent"), {0.9f, 0.5f, 0.1f, 1});
    knob.state = &knob.layer->CreateState(*knob.object);
    knobs.push_back(knob);
  }
  return knobs;
}

void Frame(std::vector<Knob>& knobs, unsigned int frame) {
  float unused = 0;
  for (unsigned int i = 0; i < kKnobs; ++i) {
    Knob& knob = knobs[i];
    knob.value->SetNormalised(static_cast<float>((frame + i * 7) % 101) / 100);
    knob.layer->OnAlign(*knob.object, knob.state, unused);
  }
  Core::Matrix matrix;
  for (const Knob& knob : knobs) knob.layer->OnDraw(matrix, knob.object->GetSize(), *knob.state, false);
}

/// The track and arc lists each knob holds, not held here.
std::vector<const System::Graphic*> HeldGraphics(const std::vector<Knob>& knobs) {
  std::vector<const System::Graphic*> held;
  for (const Knob& knob : knobs) {
    const auto& state = static_cast<const Detail::PotiLayer::ObjectProperties&>(*knob.state);
    held.push_back(state.track.Get());
    held.push_back(state.arc.Get());
  }
  return held;
}

/// While it lives, the dot of the OpenGL path is a disc of that renderer's, as the GUI library would make it.
class DrawnDot {
 public:
  explicit DrawnDot(bool drawn) {
    if (!drawn) return;
    mDisc = &Detail::CreateFill(Detail::kShapeEllipse, {0, 0, 1, 1}, nullptr, kNormal, true);
    Detail::kSolidCircle[1] = mDisc.Get();
  }
  ~DrawnDot() { Detail::kSolidCircle[1] = mKept; }
  DrawnDot(const DrawnDot&) = delete;
  DrawnDot& operator=(const DrawnDot&) = delete;

 private:
  System::Graphic* mKept = Detail::kSolidCircle[1];
  Reference<System::Graphic> mDisc;
};

/// The counters of one watched frame.
void WatchFrame(benchmark::State& state, std::vector<Knob>& knobs, unsigned int frame) {
  const std::vector<const System::Graphic*> before = HeldGraphics(knobs);
  Vantor::Testing::AudioThreadCounter counter;
  Frame(knobs, frame);
  counter.Stop();
  const std::vector<const System::Graphic*> after = HeldGraphics(knobs);
  const System::Graphic* none = Vantor::Detail::NullInstance<System::Graphic>::instance;
  const auto among = [](const std::vector<const System::Graphic*>& lists, const System::Graphic* graphic) {
    return std::find(lists.begin(), lists.end(), graphic) != lists.end();
  };
  double made = 0, freed = 0;
  for (const System::Graphic* graphic : after) made += graphic != none && !among(before, graphic);
  for (const System::Graphic* graphic : before) freed += graphic != none && !among(after, graphic);
  state.counters["graphics_made_per_frame"] = made;
  state.counters["graphics_freed_per_frame"] = freed;
  state.counters["framework_calls_per_knob"] = counter.GetFrameworkCalls() / static_cast<double>(kKnobs);
  state.counters["heap_calls_per_knob"] = counter.GetHeapCalls() / static_cast<double>(kKnobs);
}

void AlignAndDrawKnobs(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Benchmarks::GeometryRenderer geometry(state);
  if (!geometry.started) return;
  const DrawnDot dot(state.range(0) != 0);
  const Reference<Style> style = Testing::MakeStyle();
  std::vector<Knob> knobs = MakeKnobs(*style);
  geometry.Drawing([&](System::Canvas& canvas) {
    unsigned int frame = 0;
    Frame(knobs, frame++);
    const std::size_t inUse = Benchmarks::HeapInUse();
    for (auto _ : state) {
      canvas.SetCurrent();
      Frame(knobs, frame++);
      canvas.Flush();
    }
    canvas.SetCurrent();
    state.counters["heap_growth"] = static_cast<double>(Benchmarks::HeapInUse()) - static_cast<double>(inUse);
    Vantor::Testing::SetTickShare(state);
    WatchFrame(state, knobs, frame);
  });
}

BENCHMARK(AlignAndDrawKnobs)->ArgName("opengl")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
