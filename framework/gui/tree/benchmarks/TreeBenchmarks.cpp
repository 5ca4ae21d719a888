#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/tests/TreeFixture.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <vector>

// The tree's per-frame work against one 25 ms main-thread tick: "tick_share"
// is the share of the tick one iteration takes.

namespace {

using namespace Vantor::GLX;
using namespace Vantor::GLX::Core::Testing;

/// A chain of depth nodes under a root; the last is the leaf.
std::vector<TestNode*> Chain(TreeWorld& world, unsigned int depth) {
  std::vector<TestNode*> chain{&world.Hold("root")};
  for (unsigned int i = 1; i < depth; ++i) {
    chain.push_back(&world.Hold("node"));
    chain.back()->SetParent(*chain[i - 1]);
  }
  return chain;
}

/// A root with fanout children per node, down to count nodes in all; the
/// nodes in creation order (each parent before its children).
std::vector<TestNode*> Tree(TreeWorld& world, unsigned int count, unsigned int fanout) {
  std::vector<TestNode*> nodes{&world.Hold("root")};
  for (unsigned int i = 1; i < count; ++i) {
    nodes.push_back(&world.Hold("node"));
    nodes.back()->SetParent(*nodes[(i - 1) / fanout]);
  }
  return nodes;
}

void Clean(const std::vector<TestNode*>& nodes) {
  for (TestNode* node : nodes) DirtyOf(*node) = 0;
}

/// The first mark of a leaf 20 deep: it travels to the root. Each iteration
/// also cleans the chain again (20 byte stores) for the next one.
void BM_MarkDeepLeafFirst(benchmark::State& state) {
  TreeWorld world;
  const std::vector<TestNode*> chain = Chain(world, 20);
  Clean(chain);
  for (auto _ : state) {
    chain.back()->Realign();
    Clean(chain);
  }
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(BM_MarkDeepLeafFirst);

/// The same mark again: it stops at the leaf's parent.
void BM_MarkDeepLeafRepeated(benchmark::State& state) {
  TreeWorld world;
  const std::vector<TestNode*> chain = Chain(world, 20);
  chain.back()->Realign();
  for (auto _ : state) chain.back()->Realign();
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(BM_MarkDeepLeafRepeated);

/// Update and refresh passes over 5,000 nodes (fan-out 8) with one dirty leaf.
void BM_PassesOneDirtyLeaf(benchmark::State& state) {
  TreeWorld world;
  const std::vector<TestNode*> nodes = Tree(world, 5000, 8);
  Core::Object::Internal::Visit(*nodes.front());
  TestNode& leaf = *nodes.back();
  for (auto _ : state) {
    leaf.Realign();
    Core::Object::Internal::Visit(*nodes.front());
  }
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(BM_PassesOneDirtyLeaf);

/// The same with every node marked for update and accommodation (the marks
/// are stored directly, 5,000 byte stores per iteration).
void BM_PassesAllDirty(benchmark::State& state) {
  TreeWorld world;
  const std::vector<TestNode*> nodes = Tree(world, 5000, 8);
  constexpr unsigned char kInner = Core::Object::kDirtyDescendant | Core::Object::kDirtyAccommodate;
  for (auto _ : state) {
    for (TestNode* node : nodes) DirtyOf(*node) = node->GetFirst() ? kInner : Core::Object::kDirtyAccommodate;
    Core::Object::Internal::Visit(*nodes.front());
  }
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(BM_PassesAllDirty);

/// A hit test over 10,000 children of 10 x 10 in a 100 x 100 grid, at a point
/// in the oldest, so every box is tested.
void BM_HitTestTenThousand(benchmark::State& state) {
  TreeWorld world;
  TestNode& root = world.Hold("root");
  for (unsigned int i = 0; i < 10000; ++i) {
    TestNode& cell = world.Hold("cell");
    cell.SetRect({static_cast<float>(i % 100) * 10, static_cast<float>(i / 100) * 10, 10, 10});
    cell.SetParent(root);
  }
  Core::Matrix matrix;
  for (auto _ : state) benchmark::DoNotOptimize(&root.FindMouseOver(matrix, Core::kMouseOverMove, 0, {5, 5}));
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(BM_HitTestTenThousand);

/// One window of 5,000 cells of 10 x 10 (100 x 50) under its root, laid out
/// and drawn once; the log is paused while the frames run.
class FrameWorld {
 public:
  FrameWorld() : mWindow(mWorld.MakeWindow("W")) {
    mWindow.OnSetRect(Vantor::System::kWindowNormal, {0, 0, 1000, 500}, 1);
    TestNode& root = mWorld.Hold("root");
    mWindow.SetContent(root);
    for (unsigned int i = 0; i < 5000; ++i) {
      TestNode& cell = mWorld.Hold("cell");
      cell.SetRect({static_cast<float>(i % 100) * 10, static_cast<float>(i / 100) * 10, 10, 10});
      cell.SetParent(root);
      mCells.push_back(&cell);
    }
    mWindow.Refresh();
    Core::Desktop::OnClock(nullptr);
  }

  Core::Window& GetWindow() { return mWindow; }
  TestNode& Cell(unsigned int index) { return *mCells[index]; }

 private:
  TreeWorld mWorld;
  TestWindow& mWindow;
  std::vector<TestNode*> mCells;
  LogPause mPause;
};

/// A frame in which nothing moved or changed.
void BM_FrameIdle(benchmark::State& state) {
  FrameWorld world;
  for (auto _ : state) Core::Desktop::OnClock(nullptr);
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(BM_FrameIdle);

/// A frame after the pointer moved from one cell to another: one hit test
/// over the 5,000 cells, a leave and an enter.
void BM_FrameHover(benchmark::State& state) {
  FrameWorld world;
  Core::Window& window = world.GetWindow();
  bool far = false;
  for (auto _ : state) {
    far = !far;
    window.OnMouseMove(far ? 995 : 5, far ? 495 : 5);
    Core::Desktop::OnClock(nullptr);
  }
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(BM_FrameHover);

/// A press on a cell that asks for a drag capture, two frames of dragging
/// and the release with the frame after it.
void BM_FramePressDragRelease(benchmark::State& state) {
  FrameWorld world;
  Core::Window& window = world.GetWindow();
  world.Cell(0).click = Core::kMouseCaptureDrag;
  for (auto _ : state) {
    window.OnMouseMove(5, 5);
    window.OnMouseDown(false, false);
    Core::Desktop::OnClock(nullptr);
    window.OnMouseMove(25, 5);
    Core::Desktop::OnClock(nullptr);
    window.OnMouseUp(false);
    Core::Desktop::OnClock(nullptr);
  }
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(BM_FramePressDragRelease);

}  // namespace
