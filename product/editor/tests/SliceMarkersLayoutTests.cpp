/*
 * Runs the markers' layout on small hand-made maps and checks the points, kinds and options it
 * hands to a recording renderer. The fixture keeps one renderer, workspace and geometry for a
 * test; Run() lays a map out into them and Plain() finds the recorded call behind a given list.
 * Further tests cover the preview line, a flipped y axis and a map of ten thousand slices, where a
 * repeated pass must not allocate.
 */
#include "framework/core/NullInstance.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/testing/AudioThreadCounter.h"
#include "product/editor/SliceMarkersPrivate.h"

#include <gtest/gtest.h>

#include <cmath>

// The markers' geometry from a hand-made slice map: what each slice adds to
// the seven lists, on the pixel grid, and that the lists stay seven.

namespace Kerf::SliceMarkersPrivate {
namespace {

using Vantor::GLX::Testing::RecordingRenderer;
using Point = Vantor::System::Point<float>;

Engine::Slice MakeSlice(std::int32_t start, std::int32_t length, std::uint32_t flags = 0, std::int32_t shift = 0) {
  Engine::Slice slice;
  slice.start = start;
  slice.length = length;
  // Every slice made here is enabled, whatever flags the caller passes.
  slice.flags = flags | Engine::Slice::kEnabled;
  slice.shift = shift;
  return slice;
}

Engine::SliceMap Map(std::initializer_list<Engine::Slice> slices) {
  Engine::SliceMap map;
  for (const Engine::Slice& slice : slices) map.slices.Push(slice.start, slice);
  map.trimLength = 100000;
  return map;
}

// A pixel is 10 frames across and 0.5 units down, which the expected numbers below build on: 16
// pixels of height are 8 units, and 6 pixels of width are 60 frames.
constexpr Frame kFrame{10.0f, 0.5f, 800.0f, 100.0f, 90.0f, -1000.0f};

bool Same(const Vantor::System::Colour& a, const Vantor::System::Colour& b) {
  return std::fabs(a.red - b.red) < 1e-6f && std::fabs(a.green - b.green) < 1e-6f &&
         std::fabs(a.blue - b.blue) < 1e-6f && std::fabs(a.alpha - b.alpha) < 1e-6f;
}

class SliceMarkersLayout : public testing::Test {
 protected:
  void Run(const Engine::SliceMap& map, const Frame& frame = kFrame) {
    Layout(geometry, *workspace, renderer, map, frame);
  }
  // Looks the call up by the graphic stored in the geometry, so the order in which the layout
  // makes its lists doesn't matter. The gap strips are recorded in colouredCalls and can't be
  // found here. With no match the test is marked as failed, and the first call is returned just to
  // satisfy the reference.
  const RecordingRenderer::Call& Plain(Geometry::Index index) const {
    for (const auto& call : renderer.calls)
      if (call.graphic == geometry.graphics[index].Get()) return call;
    ADD_FAILURE() << "no list " << index;
    return renderer.calls.front();
  }

  // Declared before the geometry and so destroyed after it, as the geometry refers to graphics
  // this renderer made.
  RecordingRenderer renderer;
  Vantor::Reference<Workspace> workspace = Workspace::Aquire();
  Geometry geometry;
};

TEST_F(SliceMarkersLayout, ThreeSlicesFillTheSevenListsOnThePixelGrid) {
  // The second slice has its own length, the third a shift of 203 frames.
  Run(Map({MakeSlice(0, 1000), MakeSlice(1005, 400, Engine::Slice::kOwnLength),
           MakeSlice(2017, 3000, Engine::Slice::kShifted, 203)}));
  ASSERT_EQ(renderer.calls.size(), 6u);
  ASSERT_EQ(renderer.colouredCalls.size(), 1u);
  EXPECT_TRUE(geometry.hasShiftBar);

  using Vantor::System::kPrimitiveLines;
  using Vantor::System::kPrimitiveTriangles;
  // The counts follow from the three slices: a handle is one triangle, 3 x 3 = 9 points, and a
  // start line has two points, 3 x 2 = 6. One slice is shifted, giving a bar of two triangles, and
  // one has its own length, giving a single end line.
  const struct {
    Geometry::Index index;
    Vantor::System::Primitive kind;
    unsigned int points;
    unsigned char options;
  } lists[] = {
      {Geometry::kHandles, kPrimitiveTriangles, 9, 0}, {Geometry::kShiftBars, kPrimitiveTriangles, 6, 0},
      {Geometry::kStartLines, kPrimitiveLines, 6, 0},  {Geometry::kStartLinesSmooth, kPrimitiveLines, 6, 2},
      {Geometry::kEndLines, kPrimitiveLines, 2, 2},    {Geometry::kPreview, kPrimitiveLines, 2, 0},
  };
  for (const auto& list : lists) {
    const RecordingRenderer::Call& call = Plain(list.index);
    EXPECT_EQ(call.kind, list.kind) << list.index;
    EXPECT_EQ(call.points.size(), list.points) << list.index;
    EXPECT_EQ(call.options, list.options) << list.index;
    EXPECT_EQ(call.lineWidth, 1.0f) << list.index;
  }
  // Starts at 0, 1000 and 2010 on the 10-frame grid, lines through the pixel's middle.
  const std::vector<Point>& starts = Plain(Geometry::kStartLines).points;
  // Two points a slice, so index 2 begins the second one: 1005 drops to the pixel at 1000, and
  // half a pixel, 5 frames, brings the line back to 1005.
  EXPECT_EQ(starts[2], (Point{1005.0f, 0.0f}));
  EXPECT_EQ(starts[3], (Point{1005.0f, 90.0f}));
  EXPECT_EQ(starts[4], (Point{2015.0f, 0.0f}));
  // The own end at 1405 lands on 1400.
  EXPECT_EQ(Plain(Geometry::kEndLines).points[0], (Point{1405.0f, 0.0f}));
  // The handle: six pixels each way from the foot of the line.
  const std::vector<Point>& handles = Plain(Geometry::kHandles).points;
  // From the foot at (1000, 90), six pixels are 3 units up, to 87, and 60 frames across, to 1060.
  EXPECT_EQ(handles[3], (Point{1000.0f, 87.0f}));
  EXPECT_EQ(handles[4], (Point{1000.0f, 90.0f}));
  EXPECT_EQ(handles[5], (Point{1060.0f, 90.0f}));
  // The shift bar from 2010 to the nearest pixel of 2220, 16 to 20 pixels down.
  const std::vector<Point>& bar = Plain(Geometry::kShiftBars).points;
  // The shift counts from the exact start, 2017 + 203 = 2220. Counted from the snapped 2010 it
  // would give 2213, which is nearest to 2210.
  EXPECT_EQ(bar[0], (Point{2010.0f, 8.0f}));
  EXPECT_EQ(bar[2], (Point{2220.0f, 10.0f}));

  // Four gap strips, three pixels wide, kGapFrom at the top and kGapTo at the bottom.
  const auto& gaps = renderer.colouredCalls.front();
  EXPECT_EQ(gaps.kind, kPrimitiveTriangles);
  // Three starts and one own end make four strips of six points each.
  ASSERT_EQ(gaps.count, 24u);
  for (const auto& point : gaps.points) {
    const bool top = point.Get<0>().y == 0.0f;
    EXPECT_TRUE(Same(point.Get<1>(), (top ? kGapFrom : kGapTo).ToColour()));
  }
  // Point 6 opens the second strip, for the start at pixel 1000: it runs from one pixel before to
  // two pixels after, 990 to 1020.
  EXPECT_EQ(gaps.points[6].Get<0>().x, 990.0f);
  EXPECT_EQ(gaps.points[7].Get<0>().x, 1020.0f);

  EXPECT_EQ(geometry.strip.y, 92.0f) << "the bottom 16 pixels";
  EXPECT_EQ(geometry.strip.height, 8.0f);
  EXPECT_EQ(geometry.strip.width, 800.0f);
}

TEST_F(SliceMarkersLayout, ThePreviewLineSitsOnThePixelUnderThePointer) {
  Frame frame = kFrame;
  frame.previewX = 1234.0f;
  Run(Map({MakeSlice(0, 5000)}), frame);
  const std::vector<Point>& line = Plain(Geometry::kPreview).points;
  // 1234 drops to the pixel at 1230 and the line goes through its middle, 1235.
  EXPECT_EQ(line[0], (Point{1235.0f, 1.25f}));
  EXPECT_EQ(line[1], (Point{1235.0f, 89.25f}));
  EXPECT_FALSE(geometry.hasShiftBar);
}

TEST_F(SliceMarkersLayout, AnUpwardYAxisMirrorsThePiecesSoHandlesStayAtTheFoot) {
  Frame frame = kFrame;
  frame.flipped = true;
  frame.previewX = 1234.0f;
  Run(Map({MakeSlice(1005, 400, Engine::Slice::kShifted, 100)}), frame);
  const std::vector<Point>& handle = Plain(Geometry::kHandles).points;
  // Handles, bars and the preview line mirror within the 90 units of the lines: 87 becomes 3, 8
  // becomes 82 and 1.25 becomes 88.75. The strip mirrors within the full height of 100, so it
  // moves from 92 to 0.
  EXPECT_EQ(handle[0], (Point{1000.0f, 3.0f}));
  EXPECT_EQ(handle[1], (Point{1000.0f, 0.0f}));
  EXPECT_EQ(Plain(Geometry::kShiftBars).points[0].y, 82.0f) << "16 pixels below the top";
  EXPECT_EQ(Plain(Geometry::kPreview).points[0].y, 88.75f);
  EXPECT_EQ(geometry.strip.y, 0.0f);
  EXPECT_EQ(geometry.strip.height, 8.0f);
}

TEST_F(SliceMarkersLayout, TenThousandSlicesStaySevenListsAndAllocateNothingOnceGrown) {
  Engine::SliceMap map;
  for (std::int32_t i = 0; i < 10000; ++i)
    map.slices.Push(i * 100, MakeSlice(i * 100, 100, i % 2 ? Engine::Slice::kOwnLength : Engine::Slice::kShifted, 30));
  Run(map);
  EXPECT_EQ(renderer.calls.size() + renderer.colouredCalls.size(), 7u);
  EXPECT_EQ(Plain(Geometry::kHandles).points.size(), 30000u);

  // The null renderer makes no graphics, so what is counted is the pass's own.
  Vantor::System::Renderer& none = *Vantor::Detail::NullInstance<Vantor::System::Renderer>::instance;
  // An uncounted pass with the null renderer comes first, so that work done once on the change of
  // renderer stays out of the count. The buffers have already grown to this map's size in Run().
  Layout(geometry, *workspace, none, map, kFrame);
  Vantor::Testing::AudioThreadCounter counter;
  Layout(geometry, *workspace, none, map, kFrame);
  // Stopped before the checks, so that the count covers the one Layout call alone.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
}

}  // namespace
}  // namespace Kerf::SliceMarkersPrivate
