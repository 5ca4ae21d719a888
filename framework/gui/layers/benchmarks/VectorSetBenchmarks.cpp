// Opening a vector icon set of 200 icons, in ms: the packed file unpacked, every element decoded and every
// icon compiled into a graphic of the unit square. The icons are of the shapes the product's sets hold: a
// rounded fill, a border, a pie and a turned triangle with an opacity. range(0): 0 the geometry made for the
// null renderer (our work alone), 1 uploaded by the OpenGL renderer on the display.

#include "framework/core/Compression.h"
#include "framework/core/Encoder.h"
#include "framework/gui/layers/VectorSet.h"
#include "framework/gui/layers/benchmarks/LayerBenchmarks.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kIcons = 200;

using Element = std::vector<std::pair<const char*, std::string>>;

void EncodeElement(Data::Encoder& encoder, const Element& element) {
  Data::Encode(encoder, static_cast<unsigned int>(element.size()));
  for (const auto& [name, text] : element) {
    Data::Encode(encoder, static_cast<std::uint64_t>(Key32(name).GetValue()));
    Data::Encode(encoder, static_cast<unsigned int>(text.size()));
    encoder.Write(text.data(), text.size());
    encoder.Write("", 1);
  }
}

/// The file bytes of kIcons icons of 24 by 24 units, each drawn from four elements.
Array<unsigned char> MakeSet() {
  Array<unsigned char> unpacked;
  Data::Encoder encoder(unpacked);
  Data::Encode(encoder, kIcons);
  for (unsigned int i = 0; i < kIcons; ++i) {
    const std::string n = std::to_string(4 + i % 12);
    const std::vector<Element> elements = {
        {{"type", "Fill"}, {"corner", "3"}, {"indent", "2"}},
        {{"type", "Border"}, {"width", "1.5"}, {"corner", "3"}, {"colour", "200"}},
        {{"type", "CircleFill"}, {"size", n}, {"align", "centre"}, {"range", "0.75"}, {"start", "0.125"}},
        {{"type", "TriangleFill"}, {"size", "6"}, {"align", "bottom-right"}, {"direction", "right"},
         {"rotate", "0.125"}, {"opacity", "0.5"}},
    };
    Data::Encode(encoder, Key32(static_cast<unsigned int>(1000 + i)));
    Data::Encode(encoder, 0u);
    Data::Encode(encoder, 24.0f);
    Data::Encode(encoder, 24.0f);
    Data::Encode(encoder, static_cast<unsigned int>(elements.size()));
    for (const Element& element : elements) EncodeElement(encoder, element);
  }
  Array<unsigned char> file;
  Data::Encoder header(file);
  Data::Encode(header, Detail::kVectorFileHeader);
  Data::Encode(header, 0u);
  const Array<unsigned char> packed = Data::Compress(Data::kLZO, unpacked.GetView());
  header.Write(packed.GetData(), packed.GetSize());
  return file;
}

void OpenVectorSet200(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  const Benchmarks::GeometryRenderer geometry(state);
  if (!geometry.started) return;
  const Array<unsigned char> file = MakeSet();
  const Reference<Detail::VectorCompiler> compiler = Detail::CreateVectorCompiler();
  std::size_t icons = 0;
  for (auto _ : state) {
    const Reference<Detail::ImageSet> set = Detail::OpenVectorSet(*compiler, file.GetView());
    icons = set->GetValue().GetSize();
  }
  if (icons != kIcons) state.SkipWithError("the set did not open whole");
  state.counters["icons"] = static_cast<double>(icons);
}

BENCHMARK(OpenVectorSet200)->ArgName("opengl")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantor::GLX
