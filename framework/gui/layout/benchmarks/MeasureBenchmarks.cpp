// The measure pass over a list of 5,000 rows of three inline children each (20,001 objects): the whole
// tree measured, as in a first frame, and the frame after one leaf's minimum size changed, which measures
// only the leaf, its row and the list. "tick_share" is the share of the 25 ms main-thread tick a pass
// takes, "measured" the objects one pass measures, "heap_calls" the heap calls of one pass.

#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/layout/benchmarks/LayoutBenchmarking.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Desktop.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Vantor::GLX {
namespace {

using Benchmarking::Repeat;

constexpr unsigned int kRows = 5000;
constexpr unsigned int kColumns = 3;

Reference<Style> MakeLeafStyle(float minimum) {
  Reference<Style> style = Testing::MakeStyle();
  Testing::PutNumbers(*style, "size", {minimum, 10});
  Testing::PutNumbers(*style, "margin", {1});
  return style;
}

/// The list, its rows and their leaves, measured once.
struct List {
  List() {
    list->SetFlow(kFlowY);
    for (unsigned int row = 0; row < kRows; ++row) {
      Object& line = *new (Heap{}) Object();
      line.SetParent(*list);
      for (unsigned int column = 0; column < kColumns; ++column) {
        Object& leaf = *new (Heap{}) Object();
        leaf.SetStyle(*narrow);
        leaf.SetParent(line);
        leaves.push_back(&leaf);
      }
    }
    Detail::BringUpToDate(*list);
  }

  Reference<Style> narrow = MakeLeafStyle(20);
  Reference<Style> wide = MakeLeafStyle(30);
  Reference<Object> list{new (Heap{}) Object()};
  std::vector<Object*> leaves;
};

void MeasureWholeList(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  List tree;
  const auto markAll = [&tree] {
    for (Object* leaf : tree.leaves) leaf->Accommodate();
  };
  Repeat(
      state, markAll, [&] { Detail::BringUpToDate(*tree.list); }, false, "measured",
      Core::Desktop::st_onaccommodatecount);
}

void MeasureAfterOneLeafChanged(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  List tree;
  Object& leaf = *tree.leaves[tree.leaves.size() / 2];
  bool wide = false;
  const auto change = [&] {
    wide = !wide;
    leaf.SetStyle(wide ? *tree.wide : *tree.narrow);
  };
  Repeat(
      state, change, [&] { Detail::BringUpToDate(*tree.list); }, true, "measured",
      Core::Desktop::st_onaccommodatecount);
}

BENCHMARK(MeasureWholeList)->Unit(benchmark::kMillisecond);
BENCHMARK(MeasureAfterOneLeafChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
