// Reading style sheets into style trees against the untyped property-sheet
// reader taking the same text into plain trees: "peer_ratio" is the plain
// read's time over ours, so below 1 the style builder costs that much more.

#include "framework/core/Dynamic.h"
#include "framework/core/benchmarks/PeerRace.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/PropertySheetStringFormat.h"
#include "framework/gui/library/benchmarks/SampleSheet.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"

#include <string>

namespace Vantor::GLX {
namespace {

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
