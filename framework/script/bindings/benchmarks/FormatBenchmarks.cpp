/*
 * Measures what converting between script values and framework values adds to packing and
 * unpacking a file format. Tree builds one nested data tree out of script types and converts it
 * once into framework types. Encode races EncodeData on the script tree against OnPack on the
 * converted one; Decode packs the converted tree once and races DecodeData against OnUnpack on
 * those same bytes. Each benchmark builds its own Tree before the race starts, so the building is
 * not part of a run.
 */
#include "framework/core/benchmarks/PeerRace.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/Library.h"
#include "framework/script/Executable.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/bindings/DataVM.h"
#include "framework/script/bindings/FileNamespace.h"
#include "framework/script/bindings/FormatConversion.h"
#include "framework/script/testing/ScriptHarness.h"

#include <benchmark/benchmark.h>

#include <cstring>

// "EncodeFormat" and "DecodeFormat" of a 10 MB script tree (100 nested
// stores of ten 10 KB byte arrays and ten Strings each), against the
// format's own OnPack and OnUnpack of the same tree in framework values:
// what the conversion costs on top of the format.

namespace Vantor::VM::Testing {
namespace {

constexpr unsigned int kNodes = 100;
constexpr unsigned int kLeaves = 10;
constexpr unsigned int kBlobBytes = 10 * 1024;
// Counts the byte arrays only: 100 * 10 * 10,240 = 10,240,000 bytes. The short strings are left
// out.
constexpr std::int64_t kTreeBytes = std::int64_t{kNodes} * kLeaves * kBlobBytes;

struct Tree {
  Tree() {
    // An empty script is enough: the tree only needs a context and the types registered in its
    // bindings.
    harness.Source(L"main.txt", "");
    context = harness.BuildAndRun(L"main.txt");
    const Detail::Bindings& registry = context->GetExecutable().GetBindings();
    bytes = registry.GetTypeByRTTID(RunTimeTypeIndex<DynamicArray<unsigned char>>::value);
    dynamics = registry.GetTypeByRTTID(RunTimeTypeIndex<DynamicArray<Data::Dynamic>>::value);
    strings = registry.GetTypeByRTTID(RunTimeTypeIndex<DynamicArray<String>>::value);
    for (unsigned int n = 0; n < kNodes; ++n) {
      Reference<Object> node(new (Heap{}) DataVM::Dynamic(*context));
      auto& store = static_cast<Data::Dynamic&>(*node);
      for (unsigned int leaf = 0; leaf < kLeaves; ++leaf) {
        auto& blob = DynamicArray<unsigned char>::CreateWithSize(*context, *bytes, kBlobBytes);
        // The fill differs between neighbouring leaves: node 3, leaf 4 is filled with 7. The
        // largest value is 99 + 9 = 108, so it fits a byte.
        std::memset(blob.GetView(), static_cast<int>(n + leaf), kBlobBytes);
        Reference<Object> held(&blob);
        store.OnStoreObject(Address(bytes->id, Key32(leaf)), held);
        Reference<Object> text(new (Heap{}) String(L"a leaf of text"));
        // The same key number as the blob above; the two stay apart because an address also
        // includes the type.
        store.OnStoreObject(Address(RunTimeTypeIndex<String>::value, Key32(leaf)), text);
      }
      root.OnStoreObject(Address(RunTimeTypeIndex<Data::Dynamic>::value, Key32(n)), node);
    }
    // Has to come last, as it converts the root as filled so far.
    framework = FileVM::Convert(EncodeTable(), root, nullptr);
  }

  FileVM::ConversionTable& EncodeTable() {
    // Filled on the first call and reused after that. The constructor body may call it because all
    // members are initialized by then.
    if (encodeTable.Empty()) FileVM::MakeEncodeTable(encodeTable, dynamics->id, strings->id);
    return encodeTable;
  }

  // Declared first so that it is destroyed last: the tree's nodes and arrays were made with the
  // context and go before it and the harness.
  ScriptHarness harness;
  Reference<Context> context;
  const Detail::Type* bytes = nullptr;
  const Detail::Type* dynamics = nullptr;
  const Detail::Type* strings = nullptr;
  Data::Dynamic root;
  FileVM::ConversionTable encodeTable;
  Reference<Data::Dynamic> framework;
};

void Encode(benchmark::State& state, const File::Format& format) {
  Tree tree;
  Benchmarks::RaceAgainstPeer(
      state, kTreeBytes,
      [&] { benchmark::DoNotOptimize(FileVM::EncodeData(format, tree.root, tree.dynamics->id, tree.strings->id).GetSize()); },
      [&] {
        // A new array for each run, so the peer also pays for growing its output.
        Array<unsigned char> bytes;
        format.OnPack(*tree.framework, bytes);
        benchmark::DoNotOptimize(bytes.GetSize());
      });
}

void Decode(benchmark::State& state, const File::Format& format) {
  Tree tree;
  Array<unsigned char> packed;
  // Packed from the framework tree, so both sides decode identical bytes.
  format.OnPack(*tree.framework, packed);
  Benchmarks::RaceAgainstPeer(
      state, kTreeBytes,
      [&] {
        benchmark::DoNotOptimize(
            FileVM::DecodeData(format, packed.GetView(), *tree.context, tree.dynamics, tree.strings).Get());
      },
      [&] {
        Data::Dynamic decoded;
        // The store is reset by the format before it unpacks into it. Its destruction at the end
        // of the lambda falls within the run.
        format.OnReset(decoded);
        format.OnUnpack(packed.GetView(), decoded, File::ErrorHandler());
        benchmark::DoNotOptimize(decoded.GetEntries().GetSize());
      });
}

void EncodeFormatBinaryAgainstItsPack(benchmark::State& state) { Encode(state, File::ibinary); }
void DecodeFormatBinaryAgainstItsUnpack(benchmark::State& state) { Decode(state, File::ibinary); }
void EncodeFormatTypedSheetAgainstItsPack(benchmark::State& state) {
  Encode(state, File::PropertySheet::kStandardFormat);
}
void DecodeFormatTypedSheetAgainstItsUnpack(benchmark::State& state) {
  Decode(state, File::PropertySheet::kStandardFormat);
}
// UseManualTime makes the library report the time the benchmark supplies itself, not the wall time
// of the whole loop, which here covers both sides of the race.
BENCHMARK(EncodeFormatBinaryAgainstItsPack)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeFormatBinaryAgainstItsUnpack)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeFormatTypedSheetAgainstItsPack)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeFormatTypedSheetAgainstItsUnpack)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantor::VM::Testing

