/*
 * Generates one text in memory and races two readers over the same bytes: the layout format
 * filling a new script root, and the property-sheet string format filling a plain store. The
 * script root needs a context, so an empty program is built and run before the race. Context and
 * path are handed over through the shared kLayoutFormat, set ahead of each layout read. The child
 * count kept from the latest root is compared after the race.
 */
#include "framework/core/benchmarks/PeerRace.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/Library.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/script/bindings/GLXVM.h"
#include "framework/script/bindings/GLXVMLayout.h"
#include "framework/script/bindings/GLXVMLibrary.h"
#include "framework/script/bindings/GLXVMObject.h"
#include "framework/script/testing/ScriptHarness.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <string>

// A layout document of 1,000 objects (50 panels of 19 buttons) and 50 styles
// read into a tree of script widgets, its styles resolved, and the tree let
// go, as a share of the 25 ms tick; against the untyped property-sheet read
// of the same text into plain trees.

namespace {

using namespace Vantor;

constexpr unsigned int kStyles = 50;
constexpr unsigned int kPanels = 50;
constexpr unsigned int kButtons = 19;

// Writes the styles ahead of the objects, so a name such as s7 is declared before a panel or
// button refers to it. The modulo keeps references in range: button 3 of panel 49 takes 52 % 50,
// style s2.
std::string Document() {
  std::string text = "#propertysheet\nflow: y;\n";
  for (unsigned int s = 0; s < kStyles; ++s)
    text += "@Style s" + std::to_string(s) + ": { bg-colour: " + std::to_string(s) +
            ", 0, 0; @Style hover: { "
            "bg-colour: 0, " +
            std::to_string(s) + ", 0; }; };\n";
  for (unsigned int p = 0; p < kPanels; ++p) {
    text += "@Object p" + std::to_string(p) + ": {\n\tflow: y, wrap;\n\tautofit: true, false;\n\tstyle: s" +
            std::to_string(p % kStyles) + ";\n";
    for (unsigned int b = 0; b < kButtons; ++b)
      text += "\t@Button b" + std::to_string(b) + ": { align: top-left; position: far, fit; style: s" +
              std::to_string((p + b) % kStyles) + ", hover; };\n";
    text += "};\n";
  }
  return text;
}

void BM_LayoutOfAThousandObjectsAndFiftyStyles(benchmark::State& state) {
  GLX::Testing::HeadlessLibrary gui;
  VM::Testing::ScriptHarness harness;
  GLXVM::Bind(harness.GetEnvironment());
  harness.Source(L"main.txt", "");
  Reference<VM::Context> context = harness.BuildAndRun(L"main.txt");
  const std::string text = Document();
  const ArrayViewOfType<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(text.data()),
                                                   static_cast<unsigned int>(text.size()));
  const File::Format& layout = GLXVM::Library::Aquire().GetLayoutFormat();
  const WString path(L"main.txt");
  const File::ErrorHandler errors;
  unsigned int objects = 0;
  Benchmarks::RaceAgainstPeer(
      state, static_cast<std::int64_t>(text.size()),
      [&] {
        // A new root per run starts each read from an empty tree, and its reference ends with the
        // body, so letting go is part of the work measured.
        Reference<GLX::Object> root(new (Heap{}) GLXVM::Object(*context));
        GLX::kLayoutFormat.context = context.Get();
        GLX::kLayoutFormat.path = &path;
        layout.OnReset(*root);
        layout.OnUnpack(bytes, *root, errors);
        objects = root->GetCount();
      },
      [&] {
        Data::Dynamic plain;
        File::PropertySheet::kStringFormat.OnUnpack(bytes, plain, errors);
        benchmark::DoNotOptimize(plain.GetEntries().GetSize());
      });
  // The buttons sit one level below the panels, so the root's own count is expected to be 50, not
  // 1,000.
  if (objects != kPanels) state.SkipWithError("the document did not build its panels");
  Testing::SetTickShare(state);
}
BENCHMARK(BM_LayoutOfAThousandObjectsAndFiftyStyles)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
