// The align pass over 100 wrapping rows of 100 children (10,101 objects; every tenth child floats and
// every 25th hangs off its anchor): the whole tree laid out, as in a first frame, and a settled realign of
// every row, which writes only the children where lines break; and a chain of 200 wrapping objects, one
// inside the next, whose align calls grow with its depth alone. "tick_share" is the share of the 25 ms
// main-thread tick a pass takes, "aligned" the align steps one pass runs, "heap_calls" its heap calls.
// A page of 2,001 objects (40 rows of 49: centred runs with flexible and centred children, every fourth
// row wrapping) laid out whole and realigned settled, in the rounded build (round:1) and the unrounded
// one (round:0), which every object of the page asks for through its provider switch.

#include "framework/core/ObjectOf.h"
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

constexpr unsigned int kRows = 100;
constexpr unsigned int kColumns = 100;
constexpr unsigned int kChainDepth = 200;

Reference<Style> MakeLeafStyle() {
  Reference<Style> style = Testing::MakeStyle();
  Testing::PutNumbers(*style, "size", {20, 10});
  Testing::PutNumbers(*style, "margin", {1});
  return style;
}

/// The rows under a vertical flow 800 wide, each row as wide as the flow.
struct Rows {
  Rows() {
    page->SetFlow(kFlowY);
    page->SetSize({800, 600});
    for (unsigned int row = 0; row < kRows; ++row) {
      Object& line = *new (Heap{}) Object();
      line.SetFlow(kFlowWrap);
      line.SetAlignment(kPositioningInline, kOrientationNear, kOrientationFit);
      line.SetParent(*page);
      rows.push_back(&line);
      for (unsigned int column = 0; column < kColumns; ++column) {
        Object& leaf = *new (Heap{}) Object();
        leaf.SetStyle(*style);
        if (column % 10 == 9) leaf.SetAlignment(kPositioningFloat, kOrientationCenter, kOrientationFar);
        if (column % 25 == 24) leaf.SetAlignment(kPositioningAnchored, kOrientationFar, kOrientationNear);
        leaf.SetParent(line);
        leaves.push_back(&leaf);
      }
    }
    Detail::BringUpToDate(*page);
  }

  Reference<Style> style = MakeLeafStyle();
  Reference<Object> page{new (Heap{}) Object()};
  std::vector<Object*> rows;
  std::vector<Object*> leaves;
};

void LayOutWholeTree(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Rows tree;
  const auto markAll = [&tree] {
    for (Object* leaf : tree.leaves) leaf->Accommodate();
  };
  Repeat(
      state, markAll, [&] { Detail::BringUpToDate(*tree.page); }, false, "aligned", Core::Desktop::st_onaligncount);
}

void RealignSettledRows(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Rows tree;
  const auto markRows = [&tree] {
    for (Object* row : tree.rows) row->Realign();
  };
  Repeat(
      state, markRows, [&] { Detail::BringUpToDate(*tree.page); }, true, "aligned", Core::Desktop::st_onaligncount);
}

void RealignReflowChain(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Reference<Style> style = MakeLeafStyle();
  Reference<Object> top{new (Heap{}) Object()};
  top->SetSize({400, 300});
  Object* inner = top.Get();
  for (unsigned int depth = 0; depth < kChainDepth; ++depth) {
    inner->SetFlow(kFlowWrap);
    Object& next = *new (Heap{}) Object();
    next.SetParent(*inner);
    inner = &next;
  }
  inner->SetStyle(*style);
  Detail::BringUpToDate(*top);
  Repeat(
      state, [&top] { top->Realign(); }, [&top] { Detail::BringUpToDate(*top); }, true, "aligned",
      Core::Desktop::st_onaligncount);
}

/// The page of either build.
struct Page {
  static constexpr unsigned int kLines = 40;
  static constexpr unsigned int kLeaves = 49;

  explicit Page(bool round) {
    Adopt(*page, round);
    page->SetFlow(kFlowY);
    page->SetSize({801, 600});
    for (unsigned int row = 0; row < kLines; ++row) {
      Object& line = Adopt(*new (Heap{}) Object(), round);
      line.SetFlow(row % 4 == 3 ? kFlowWrap : kFlowCenter);
      line.SetAlignment(kPositioningInline, kOrientationNear, kOrientationFit);
      line.SetParent(*page);
      rows.push_back(&line);
      for (unsigned int column = 0; column < kLeaves; ++column) {
        Object& leaf = Adopt(*new (Heap{}) Object(), round);
        leaf.SetStyle(*style);
        if (column % 7 == 3) leaf.SetAlignment(kPositioningInline, kOrientationFit, kOrientationCenter);
        if (column % 7 == 5) leaf.SetAlignment(kPositioningFloat, kOrientationCenter, kOrientationCenter);
        leaf.SetParent(line);
        leaves.push_back(&leaf);
      }
    }
    Detail::BringUpToDate(*page);
  }

  static Object& Adopt(Object& object, bool round) {
    ObjectOf<Key32> request(round ? Key32("rounded") : kUnroundedLayout);
    object(kLayoutRounding, request);
    return object;
  }

  Reference<Style> style = MakeLeafStyle();
  Reference<Object> page{new (Heap{}) Object()};
  std::vector<Object*> rows;
  std::vector<Object*> leaves;
};

void LayOutPage(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Page tree(state.range(0) != 0);
  const auto markAll = [&tree] {
    for (Object* leaf : tree.leaves) leaf->Accommodate();
  };
  Repeat(
      state, markAll, [&] { Detail::BringUpToDate(*tree.page); }, false, "aligned", Core::Desktop::st_onaligncount);
}

void RealignSettledPage(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Page tree(state.range(0) != 0);
  const auto markRows = [&tree] {
    for (Object* row : tree.rows) row->Realign();
  };
  Repeat(
      state, markRows, [&] { Detail::BringUpToDate(*tree.page); }, true, "aligned", Core::Desktop::st_onaligncount);
}

BENCHMARK(LayOutWholeTree)->Unit(benchmark::kMillisecond);
BENCHMARK(LayOutPage)->ArgName("round")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(RealignSettledPage)->ArgName("round")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(RealignSettledRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(RealignReflowChain)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
