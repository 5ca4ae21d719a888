/*
 * Checks the measuring pass, which works out a node's size, flow sum, flex sum and reflow mark
 * from its content, limits and children. One test uses a table of hand-worked cases, one compares
 * all 256 flag combinations with a plain reimplementation, and one compares random trees with the
 * output of a Python model. They build probes through one fixture, set layout indices and align
 * flags, call BringUpToDate on the root and then read the records. The last two compare floats as
 * bits, so a change in the order of arithmetic can fail them.
 */
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/layout/OnAccommodate.h"
#include "framework/gui/layout/tests/LayoutProbe.h"
#include "framework/gui/layout/tests/ModelPipe.h"
#include "framework/gui/library/tests/LibraryFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::BringUpToDate;
using Detail::CStyle;
using Detail::CStyleImpl;
using Detail::LayoutData;

constexpr unsigned int kFitXY = kAutoFitX | kAutoFitY;
constexpr unsigned char kInline = 0x30;
// Align flags hold the positioning in bits 0 and 1, one orientation in bits 2 and 3 and another in
// bits 4 and 5. Measuring looks at the first two pairs: an inline child whose bits 2 and 3 say fit
// adds one to the flex sum.
constexpr unsigned char kInlineFit = kInline | kOrientationFit << 2;
constexpr unsigned char kInlineFar = kInline | kOrientationFar << 2;
constexpr unsigned char kFloat = kPositioningFloat;
constexpr unsigned char kFloatFit = kPositioningFloat | kOrientationFit << 2;

/// The margin, padding, minimum, maximum and scale a probe's compiled style is given.
using Limits = CStyle::Block;

/// Builds trees of probes and holds them until the library goes.
class MeasureTest : public HeldLibraryTest {
 protected:
  void TearDown() override {
    // The probes are released first, while what the base class holds is still there.
    mHeld.clear();
    HeldLibraryTest::TearDown();
  }

  Probe& Make(unsigned int index, Size content, const Limits& limits = {}, bool reflow = false) {
    Reference<CStyleImpl, false> style = MakeCStyle();
    style->Edit() = limits;
    Probe& probe = *new (Heap{}) Probe(*style);
    // The vector holds references, not probes, so the Probe& returned stays good when the vector
    // grows, until TearDown clears it.
    mHeld.emplace_back(&probe);
    probe.SetIndex(index);
    probe.Content().content = content;
    probe.Content().reflow = reflow;
    return probe;
  }
  Probe& MakeChild(Probe& parent, Size content, unsigned char align, const Limits& limits = {}, bool reflow = false) {
    // With both axes fitted and default limits the child measures as its content: {10, 5} reaches
    // the parent as 10 x 5 plus margins.
    Probe& child = Make(kFitXY, content, limits, reflow);
    child.GetLayoutData().align_flags = align;
    child.SetParent(parent);
    return child;
  }

  std::vector<Reference<Probe, false>> mHeld;
};

using CStyle = Detail::CStyle;

/// A child of the content size given, whose outer size adds its margins.
struct ChildCase {
  Size content;
  unsigned char align = kInline;
  bool reflow = false;
  Margin margin{};
};

struct Case {
  const char* what;
  unsigned int index;
  Size content;
  Limits limits;
  std::vector<ChildCase> children;
  Size measured;
  float flow = 0;
  float flex = 0;
  bool reflow = false;
};

// Along x these sum to 10 + 20.5 + 30 = 60.5 with a height of 8; along y to 5 + 8 + 6 = 19 with a
// width of 30.
const std::vector<ChildCase> kThreeInline = {{{10, 5}}, {{20.5f, 8}}, {{30, 6}}};

// Takes the list by value, so the shared constant keeps its three children.
std::vector<ChildCase> With(std::vector<ChildCase> children, ChildCase more) {
  children.push_back(more);
  return children;
}

const Limits kPadding2{.padding = {2, 2, 2, 2}};

TEST_F(MeasureTest, EdgeCases) {
  // Padding comes before the scale: (30 + 2 + 2) * 1.5 = 51. A maximum of 100 does not bind 30.2 +
  // 4 = 34.2, yet its flag rounds the width up to 35. Without fit in x the children's 60.5 still
  // lands in the flow sum, while the width is just the padding, 4.
  const Case cases[] = {
      {"padding around the content", kFitXY, {30, 12}, kPadding2, {}, {34, 16}},
      {"scaled 1.5", kFitXY | kHasMaxOrScale, {30, 12}, {.padding = {2, 2, 2, 2}, .scale = 1.5f}, {}, {51, 24}},
      {"a maximum rounds up",
       kFitXY | kHasMaxOrScale,
       {30.2f, 12},
       {.padding = {2, 2, 2, 2}, .maximum = {100, 100}},
       {},
       {35, 16}},
      {"nothing rounded without bit 7", kFitXY, {10.25f, 3.5f}, {.maximum = {5, 1}, .scale = 2}, {}, {10.25f, 3.5f}},
      {"inline children along x", kFitXY, {}, {}, kThreeInline, {60.5f, 8}, 60.5f},
      {"a float child raises both axes", kFitXY, {}, {}, With(kThreeInline, {{100, 50}, kFloat}), {100, 50}, 60.5f},
      {"only inline fit children flex",
       kFitXY,
       {},
       {},
       {{{1, 1}, kInlineFit}, {{1, 1}, kInlineFit}, {{1, 1}, kInlineFar}, {{1, 1}, kFloatFit}},
       {3, 1},
       3,
       2},
      {"inline children along y", kFitXY | kFlowY, {}, {}, kThreeInline, {30, 19}, 19},
      {"the renderer's content above the children", kFitXY, {200, 100}, {}, kThreeInline, {200, 100}, 60.5f},
      {"without fit in x the width is the padding", 0x20, {}, kPadding2, kThreeInline, {4, 12}, 60.5f},
      {"the maximum wins over the minimum",
       kFitXY | kHasMaxOrScale,
       {},
       {.minimum = {50, 50}, .maximum = {40, 40}},
       {},
       {40, 40}},
      {"the minimum applies without bit 7", kFitXY, {10, 10}, {.minimum = {50, 60}}, {}, {50, 60}},
      {"a float child's reflow", kFitXY, {}, {}, {{{1, 1}, kFloat, true}}, {1, 1}, 0, 0, true},
      {"an inline child's reflow", kFitXY, {}, {}, {{{1, 1}, kInline, true}}, {1, 1}, 1, 0, true},
      {"wrapping starts with reflow", kFitXY | kFlowWrap, {}, {}, {}, {0, 0}, 0, 0, true},
      {"margins make the outer size", kFitXY, {}, {}, {{{10, 5}, kInline, false, {1, 2, 3, 4}}}, {14, 11}, 14},
  };
  for (const Case& test : cases) {
    Probe& parent = Make(test.index, test.content, test.limits);
    for (const ChildCase& child : test.children)
      MakeChild(parent, child.content, child.align, {.margin = child.margin}, child.reflow);
    BringUpToDate(parent);
    const LayoutData& record = parent.Record();
    EXPECT_EQ(record.measured_size.width, test.measured.width) << test.what;
    EXPECT_EQ(record.measured_size.height, test.measured.height) << test.what;
    EXPECT_EQ(record.flow_sum, test.flow) << test.what;
    EXPECT_EQ(record.flex_sum, test.flex) << test.what;
    EXPECT_EQ(record.reflow, test.reflow) << test.what;
  }
}

/// The pass with its flags tested as it runs, over children already measured.
LayoutData MeasuredByFlags(unsigned int index, Probe& node) {
  // Reads the children's records, so it must run after BringUpToDate has measured them.
  const CStyle::Block& style = node.Record().cstyle->GetBlock();
  LayoutData expected;
  expected.reflow = (index & kFlowWrap) != 0 || node.Content().reflow;
  Size& size = expected.measured_size;
  size = node.Content().content;
  const bool alongY = (index & kFlowY) != 0;
  Core::Object::Internal::ForEachChild(node, [&](Core::Object& child) {
    const LayoutData& its = static_cast<const LayoutData&>(child.GetLayoutData());
    const Margin& margin = its.cstyle->GetBlock().margin;
    const Size outer{its.measured_size.width + margin.left + margin.right,
                     its.measured_size.height + margin.top + margin.bottom};
    // A child that is not inline can raise either axis but adds nothing to the flow or flex sum.
    if ((its.align_flags & 3) != kPositioningInline) {
      size = {std::fmax(size.width, outer.width), std::fmax(size.height, outer.height)};
    } else {
      expected.flex_sum += (its.align_flags >> 2 & 3) == kOrientationFit ? 1.0f : 0.0f;
      expected.flow_sum += alongY ? outer.height : outer.width;
      (alongY ? size.width : size.height) =
          std::fmax(alongY ? size.width : size.height, alongY ? outer.width : outer.height);
    }
    expected.reflow = expected.reflow || its.reflow;
  });
  float& along = alongY ? size.height : size.width;
  // The run's length is known only after the last child, and it competes with the content and the
  // floats: a float 100 wide beats a run of 60.5.
  along = std::fmax(along, expected.flow_sum);
  size.width = ((index & kAutoFitX) ? size.width : 0.0f) + style.padding.left + style.padding.right;
  size.height = ((index & kAutoFitY) ? size.height : 0.0f) + style.padding.top + style.padding.bottom;
  // The minimum goes first, so a smaller maximum wins: 0 is raised to 50, then cut to 40.
  size = {std::fmax(size.width, style.minimum.width), std::fmax(size.height, style.minimum.height)};
  if (index & kHasMaxOrScale)
    size = {std::ceil(std::fmin(size.width, style.maximum.width) * style.scale),
            std::ceil(std::fmin(size.height, style.maximum.height) * style.scale)};
  return expected;
}

// Every flag changes this record: wrap alone sets reflow, padding, minimum,
// maximum and scale all bind on some axis.
TEST_F(MeasureTest, EveryEntryMeasuresAsItsFlagsSay) {
  // With both axes fitted, flow along x and bit 7 set, the inline children sum to 10 + 24.5 + 7.75
  // = 42.25, and padding makes that 46.25. The height, 33 + 5, is raised to 70. Scaled by 1.25 and
  // rounded up, the size is 58 x 88.
  Probe& node =
      Make(0, {30.3f, 12.6f}, {.padding = {1.5f, 2, 2.5f, 3}, .minimum = {5, 70}, .maximum = {80, 90}, .scale = 1.25f});
  MakeChild(node, {10, 5}, kInline);
  MakeChild(node, {20.5f, 8.25f}, kInlineFit, {.margin = {1, 2, 3, 4}});
  MakeChild(node, {12, 33}, kFloat);
  MakeChild(node, {7.75f, 9}, kInlineFit | kOrientationFar << 4);
  std::vector<Bits> measured;
  for (unsigned int index = 0; index < 256; ++index) {
    node.SetIndex(index);
    BringUpToDate(node);
    // Makes sure the routine under test is the one filed for this index before its result is
    // judged.
    ASSERT_EQ(node.GetAccommodateFunction(), Detail::kAccommodateTable[index]);
    measured.push_back(BitsOf(node.Record()));
    EXPECT_EQ(measured.back(), BitsOf(MeasuredByFlags(index, node))) << "entry " << index;
  }
  // Clearing the bits finds the entry that should match: 0x47 is compared with 0x01. Padding is
  // thus measured whether or not bit 6 is set.
  for (unsigned int index = 0; index < 256; ++index)
    EXPECT_EQ(measured[index], measured[index & ~(kFlowInvert | kFlowCenter | kHasPadding)])
        << "bits 1, 2 and 6 do not measure: entry " << index;
}

TEST_F(MeasureTest, RandomTreesMeasureAsTheModelSays) {
  const std::string model = RunModel("measure_model.py", "7601 300");
  std::istringstream lines(model);
  std::vector<Probe*> path;
  std::vector<std::pair<Probe*, Bits>> expected;
  unsigned int trees = 0;
  // Runs when a new root arrives and once after the last line. One call on the root measures the
  // whole tree; the empty path before the first tree is not counted.
  const auto check = [&] {
    if (path.empty()) return;
    BringUpToDate(*path.front());
    for (const auto& [probe, bits] : expected) EXPECT_EQ(BitsOf(probe->Record()), bits) << "tree " << trees;
    expected.clear();
    ++trees;
  };
  for (std::string text; std::getline(lines, text);) {
    std::istringstream line(text);
    const ModelNode node = ReadNode(line);
    ASSERT_TRUE(line) << text;
    // The finished tree must be checked before the path is cut, as its root is still at the front.
    if (node.depth == 0) check();
    Probe& probe = Make(node.index, node.content, node.limits, node.creflow);
    probe.GetLayoutData().align_flags = node.align;
    // Lines come parent first, and cutting the path to the depth leaves the ancestors: after
    // depths 0, 1, 2 another 1 hangs from the root. A depth may exceed the one before by at most
    // one, or the path would gain null pointers.
    path.resize(node.depth);
    if (node.depth != 0) probe.SetParent(*path.back());
    path.push_back(&probe);
    expected.emplace_back(&probe, node.record);
  }
  check();
  // Without this count a model that printed nothing would pass, as no record would be compared.
  EXPECT_EQ(trees, 300u);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
