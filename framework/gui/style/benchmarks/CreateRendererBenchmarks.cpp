// Making the renderers after a sheet reload: 300 freshly compiled styles of every renderer variant this
// group builds, each asked for the renderers of four objects (the first makes the style's shared renderer,
// the others find it). "tick_share" is the share of the 25 ms main-thread tick that takes.

#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kStyles = 300;
constexpr unsigned int kObjectsPerStyle = 4;

void CreateRenderers(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  std::vector<Reference<const Detail::CStyle>> compiled;
  for (unsigned int i = 0; i < kStyles; ++i) {
    Reference<Style> style = Testing::MakeStyle();
    if (i & 1) Testing::PutNumbers(*style, "bg-colour", {40});
    if (i & 2) Testing::PutLayers(*style, "bg", {"Fill(colour: 1)"});
    if (i & 4) Testing::PutLayers(*style, "fg", {"Line(colour: 2)"});
    compiled.push_back(Testing::Compile(*style));
  }
  std::vector<Reference<GLX::Object>> objects;
  for (unsigned int i = 0; i < kObjectsPerStyle; ++i) objects.emplace_back(new (Heap{}) GLX::Object());
  std::vector<Reference<Core::Renderer>> renderers(kStyles * kObjectsPerStyle);
  for (auto _ : state) {
    for (Reference<Core::Renderer>& renderer : renderers) renderer = Reference<Core::Renderer>();
    for (unsigned int s = 0; s < kStyles; ++s)
      for (unsigned int o = 0; o < kObjectsPerStyle; ++o)
        renderers[s * kObjectsPerStyle + o] = compiled[s]->CreateRenderer(*objects[o]);
  }
  Vantor::Testing::SetTickShare(state);
}

BENCHMARK(CreateRenderers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
