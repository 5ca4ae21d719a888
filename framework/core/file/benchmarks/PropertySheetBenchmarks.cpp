/*
 * Measures how fast StringFormat turns sheet text into a tree of Data::Dynamic nodes. MakeSheet
 * builds the text once, outside the timed loop, and each iteration then reads the same bytes into
 * a new root.
 */
#include "framework/core/Dynamic.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/PropertySheetStringFormat.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Vantor::File::PropertySheet {
namespace {

class IgnoreErrors final : public ErrorHandler {
 public:
  void OnError(ArrayViewOfType<const unsigned char>) const override {}
};

/// A sheet of many styles, the shape of the GUI's style sheets.
std::string MakeSheet(int blocks) {
  std::string sheet = "#propertysheet\n";
  for (int i = 0; i < blocks; ++i) {
    const std::string n = std::to_string(i);
    sheet += "Style" + n + ": {\n";
    sheet += "\tname: \"Button " + n + "\";\n";
    sheet += "\tsize: [" + n + ", 24];\n";
    sheet += "\tcolour: 0.25;\n";
    sheet += "\tstate: { hover: \"light\"; pressed: \"dark\"; }; // state styles\n";
    sheet += "};\n";
  }
  return sheet;
}

void ReadLargeSheet(benchmark::State& state) {
  const std::string sheet = MakeSheet(static_cast<int>(state.range(0)));
  // bytes only points into sheet, which must stay alive and unchanged until the last read.
  const ArrayViewOfType<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(sheet.data()),
                                                   static_cast<unsigned int>(sheet.size()));
  const StringFormat format;
  const IgnoreErrors errors;
  {
    // One untimed read comes first: a refused sheet could stop early and pass for a fast one.
    // SkipWithError also keeps the loop below from running.
    Data::Dynamic check;
    if (!format.OnUnpack(bytes, check, errors)) state.SkipWithError("the sample sheet does not read");
  }
  for (auto _ : state) {
    // root lives for one iteration, so freeing the tree is part of the measured time.
    Data::Dynamic root;
    benchmark::DoNotOptimize(format.OnUnpack(bytes, root, errors));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(sheet.size()));
}
BENCHMARK(ReadLargeSheet)->Arg(100)->Arg(10000);

}  // namespace
}  // namespace Vantor::File::PropertySheet
