// Reading style sheets into style trees against the untyped property-sheet
// reader taking the same text into plain trees: "peer_ratio" is the plain
// read's time over ours, so below 1 the style builder costs that much more.

#include "framework/core/Dynamic.h"
#include "framework/core/benchmarks/PeerRace.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/PropertySheetStringFormat.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"

#include <string>

namespace Vantor::GLX {
namespace {

/// Styles in the shape of the product's sheets, about bytes long: values,
/// layer lists, state blocks and inheritance.
std::string MakeSheet(std::size_t bytes) {
  std::string sheet = "#propertysheet\nid: Bench;\nBase:\n{\n\tsize: 28;\n\topacity: 0.35;\n};\n";
  for (int i = 0; sheet.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    sheet += "Button" + n + ":\n{\n\tinherit: Base;\n\tmargin: 8,0;\n\tmax: \"@" + n + ",@24\";\n\trender: x8;\n";
    sheet += "\tbg:\n\t[\n\t\t\"Fill(colour: 232; corner: 4)\",\n\t\t\"Line(axis: y; colour: 0,32)\"\n\t];\n";
    sheet += "\t@State hover:\n\t{\n\t\topacity: 0.5;\n\t};\n\t@State selected:\n\t{\n\t\topacity: 0.75;\n\t};\n};\n";
  }
  return sheet;
}

ArrayViewOfType<const unsigned char> Bytes(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())};
}

void ReadStyleSheet(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  const std::string sheet = MakeSheet(static_cast<std::size_t>(state.range(0)));
  const File::PropertySheet::StringFormat plain;
  if (Testing::HeadlessLibrary::Read(Bytes(sheet), L"bench.txt")->GetError())
    state.SkipWithError("the sample sheet does not read");
  Benchmarks::RaceAgainstPeer(
      state, static_cast<std::int64_t>(sheet.size()),
      [&] { benchmark::DoNotOptimize(Testing::HeadlessLibrary::Read(Bytes(sheet), L"bench.txt")); },
      [&] {
        Reference<Data::Dynamic> root(new (Vantor::Heap{}) Data::Dynamic());
        benchmark::DoNotOptimize(plain.OnUnpack(Bytes(sheet), *root, File::ErrorHandler()));
      });
}
BENCHMARK(ReadStyleSheet)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantor::GLX
