/*
 * Checks the layout against an external model: a script prints random trees with the record and
 * geometry it expects, and the test rebuilds them from probes and compares bit for bit. Lines
 * arrive parent before child, with a depth that places each node. A line of depth 0 closes the
 * tree before it, which is laid out and checked at that moment. The parameter picks the align
 * table and the script's arguments together, so both sides round alike.
 */
#include "framework/gui/layout/Aligner.h"
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/layout/tests/AlignFixture.h"
#include "framework/gui/layout/tests/ModelPipe.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::BringUpToDate;

/// The random trees of the model in the build the parameter names (true: pixel-rounded).
class ModelAlignTest : public AlignTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    AlignTest::SetUp();
    // Set before any Make, which copies mAligns into the probe.
    mAligns = GetParam() ? Detail::Aligner<true>::kAlignTable : Detail::Aligner<false>::kAlignTable;
  }
};

TEST_P(ModelAlignTest, RandomTreesAlignAsTheModelSays) {
  const std::string model = RunModel("align_model.py", GetParam() ? "7602 300" : "7602 300 unrounded");
  std::istringstream lines(model);
  struct Expected {
    Probe* probe;
    Bits record;
    Geometry geometry;
  };
  std::vector<Probe*> path;
  std::vector<Expected> expected;
  unsigned int trees = 0;
  const auto check = [&] {
    // Before the first root there is no tree, so nothing is laid out or counted.
    if (path.empty()) return;
    BringUpToDate(*path.front());
    for (const Expected& node : expected) {
      EXPECT_EQ(BitsOf(node.probe->Record()), node.record) << "tree " << trees;
      EXPECT_EQ(GeometryOf(*node.probe), node.geometry) << "tree " << trees;
    }
    expected.clear();
    ++trees;
  };
  for (std::string text; std::getline(lines, text);) {
    std::istringstream line(text);
    const ModelNode node = ReadNode(line);
    std::string colon;
    line >> colon;
    // Braces evaluate their elements from left to right, so the six words are read in the order of
    // Geometry's fields. A failed read sticks to the stream and is caught by the assertion below.
    const Geometry geometry{Hex(line), Hex(line), Hex(line), Hex(line), Hex(line), Hex(line)};
    ASSERT_TRUE(line && colon == ":") << text;
    if (node.depth == 0) check();
    Probe& probe = Make(node.index, {}, node.limits, node.creflow);
    probe.Content().content = node.content;
    probe.GetLayoutData().align_flags = node.align;
    // Cutting the path to the node's depth leaves its ancestors, the parent last. After depths 0,
    // 1, 2 a further 1 keeps the root alone and hangs the node there. The check above has to run
    // first, as it needs the old root at the front.
    path.resize(node.depth);
    // No parent sizes a root, so its width and height are input taken from the expected geometry;
    // the other nodes get theirs from the layout.
    if (node.depth == 0)
      probe.SetSize({std::bit_cast<float>(geometry.width), std::bit_cast<float>(geometry.height)});
    else
      probe.SetParent(*path.back());
    path.push_back(&probe);
    expected.push_back({&probe, node.record, geometry});
  }
  // No further root follows the last tree, so it is checked here.
  check();
  // Also fails when the script printed nothing, in which case no comparison would have run.
  EXPECT_EQ(trees, 300u);
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, ModelAlignTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Rounded" : "Unrounded"; });

}  // namespace
}  // namespace Vantor::GLX::Testing
