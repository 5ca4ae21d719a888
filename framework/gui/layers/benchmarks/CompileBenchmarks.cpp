// Compiling the styles of a sheet reload: 300 styles in the shape of the product's buttons and panels, each
// with a background and a foreground layer list, compiled afresh every iteration. "tick_share" is the share
// of the 25 ms main-thread tick one reload's compilation takes.

#include "framework/gui/layers/benchmarks/LayerBenchmarks.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/StyleValues.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kStyles = 300;

std::vector<Reference<Style>> MakeStyles() {
  std::vector<Reference<Style>> styles;
  for (unsigned int i = 0; i < kStyles; ++i) {
    Reference<Style> style = Testing::MakeStyle(1.5f);
    const std::string n = std::to_string(i % 200);
    Testing::PutNumbers(*style, "margin", {8, 0});
    Testing::PutText(*style, "size", "@" + n + ",@24");
    Testing::PutNumbers(*style, "opacity", {i % 3 == 0 ? 0.5f : 1.0f});
    Testing::PutNumbers(*style, "bg-colour", {40, 40, 40});
    Testing::PutLayers(*style, "bg",
                       {"Fill(colour: " + n + "; corner: 4)", "Border(width: 1; colour: 0,32)",
                        i % 10 == 0 ? "Gradient(axis: y; from: 45,44,42; to: 23,22,21)" : "Shadow()"});
    Testing::PutLayers(*style, "fg", {"Line(axis: y; position: far; colour: 200)", "CircleFill(size: 6; colour: 56)"});
    styles.push_back(style);
  }
  return styles;
}

void CompileStylesWithLayers(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  const std::vector<Reference<Style>> styles = MakeStyles();
  std::vector<Reference<const Detail::CStyle>> compiled(kStyles);
  for (auto _ : state)
    for (unsigned int i = 0; i < kStyles; ++i) compiled[i] = Testing::Compile(*styles[i]);
  Vantor::Testing::SetTickShare(state);
}

BENCHMARK(CompileStylesWithLayers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
