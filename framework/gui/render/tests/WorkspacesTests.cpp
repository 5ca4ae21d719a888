/*
 * Tests the point workspaces: four reusable arrays, handed out in turn by a counter, in which
 * fills and outlines build their triangles before these go to the renderer. The fixture's renderer
 * records points, options and data address of a call, so a test can tell which workspace was used
 * as well as what it held. Points and coloured points turn on separate counters. The expected
 * indices rely on the counters standing at 0 when a test begins.
 */
#include "framework/gui/render/Workspaces.h"

#include "framework/gui/render/Fill.h"
#include "framework/gui/render/Outline.h"
#include "framework/gui/render/Path.h"
#include "framework/gui/render/tests/GeometryTesting.h"
#include "framework/testing/AudioThreadCounter.h"

#include <iterator>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using namespace Detail;

class WorkspacesTest : public GeometryTest {};

// The counter moves before it selects, so the first fill gets workspace 1, the fourth wraps to 0
// and the fifth is back at 1.
TEST_F(WorkspacesTest, FiveFillsFromAFreshCounterUseWorkspacesOneTwoThreeZeroOne) {
  const unsigned int expected[] = {1, 2, 3, 0, 1};
  for (unsigned int i = 0; i < 5; ++i) {
    CreateFill(kShapeRectangle, Rect{0, 0, 10.0f + i, 10}, nullptr, kNormal, false);
    ASSERT_EQ(renderer.calls.size(), i + 1);
    // Compares addresses, not contents: the renderer is handed the workspace's own storage.
    EXPECT_EQ(renderer.calls.back().data, gPointWorkspace[expected[i]].GetData()) << "fill " << i;
  }
}

TEST_F(WorkspacesTest, CreateFormsHandTheirTrianglesToTheRenderer) {
  const Margin radii{2, 2, 2, 2};
  const Point polyline[] = {{0, 0}, {10, 0}, {10, 10}};
  const PathRecord path{polyline, 3, false};
  Array<Point> rounded;
  Array<Point> stroke;
  // The expected triangles are built into local arrays, which leaves the workspaces and their
  // counter out of it.
  MakeFill(rounded, kShapeRoundedRectangle, Rect{1, 1, 20, 10}, &radii, kNormal);
  MakeOutline(stroke, kShapePath, Rect{}, 2, &path, Size{1, 2});
  // Antialiasing may change only the option bit, so both settings of a form expect the same
  // points.
  const struct {
    bool outline;
    bool antialias;
    const Array<Point>& expected;
  } cases[] = {{false, true, rounded}, {false, false, rounded}, {true, true, stroke}, {true, false, stroke}};
  for (const auto& c : cases) {
    const System::Graphic& graphic =
        c.outline ? CreateOutline(kShapePath, Rect{}, 2, &path, Size{1, 2}, c.antialias)
                  : CreateFill(kShapeRoundedRectangle, Rect{1, 1, 20, 10}, &radii, kNormal, c.antialias);
    const RecordingRenderer::Call& call = renderer.calls.back();
    EXPECT_EQ(call.kind, System::kPrimitiveTriangles);
    EXPECT_EQ(call.options, c.antialias ? 1 : 0) << "bit 0 asks for multisampling";
    EXPECT_EQ(call.lineWidth, 1.0f);
    EXPECT_EQ(call.points, PointsOf(c.expected));
    EXPECT_EQ(&graphic, call.graphic) << "the renderer's graphic, not retained";
    EXPECT_EQ(graphic.GetRetainWord(), Object::kNotOnHeap);
  }
}

// Three situations in turn: the null graphic, a list that accepts new points, and one that refuses
// them. The number of recorded calls tells them apart, as a refill replaces the points of the
// existing call and adds none.
TEST_F(WorkspacesTest, ARefillKeepsARefillableListAndMakesANewOneOfAnyOtherGraphic) {
  const Point first[] = {{0, 0}, {1, 0}, {1, 1}};
  const Point second[] = {{0, 0}, {2, 0}, {2, 2}, {0, 0}, {2, 2}, {0, 2}};
  System::Graphic& made = RefillTriangles(*Vantor::Detail::NullInstance<System::Graphic>::instance, {first, 3}, true);
  ASSERT_EQ(renderer.calls.size(), 1u) << "the null graphic takes no points: a new list";
  EXPECT_EQ(renderer.calls.back().options, 1);

  renderer.refills = true;
  EXPECT_EQ(&RefillTriangles(made, {second, 6}, true), &made);
  ASSERT_EQ(renderer.calls.size(), 1u);
  EXPECT_EQ(renderer.calls.back().points, std::vector<Point>(std::begin(second), std::end(second)));
  EXPECT_EQ(renderer.refilled, 1u);

  // An outline rebuilt into the same list holds what a new one would.
  const PathRecord path{second, 3, false};
  System::Graphic& outline = RefillOutline(made, kShapePath, Rect{}, 2, &path, Size{1, 1}, true);
  EXPECT_EQ(&outline, &made);
  Array<Point> stroke;
  MakeOutline(stroke, kShapePath, Rect{}, 2, &path, Size{1, 1});
  EXPECT_EQ(renderer.calls.back().points, PointsOf(stroke));

  renderer.refills = false;
  EXPECT_NE(&RefillTriangles(made, {first, 3}, false), &made) << "a list that cannot take them: a new one";
  ASSERT_EQ(renderer.calls.size(), 2u);
  EXPECT_EQ(renderer.calls.back().options, 0);
}

// With a common counter, a fill and an outline made one after the other do not overwrite each
// other's points.
TEST_F(WorkspacesTest, FillsAndOutlinesShareOneCounter) {
  CreateFill(kShapeEllipse, Rect{0, 0, 5, 5}, nullptr, kNormal, true);
  CreateOutline(kShapeRectangle, Rect{0, 0, 5, 5}, 1, nullptr, kNormal, true);
  CreateFill(kShapeRectangle, Rect{0, 0, 5, 5}, nullptr, kNormal, true);
  ASSERT_EQ(renderer.calls.size(), 3u);
  for (unsigned int i = 0; i < 3; ++i) EXPECT_EQ(renderer.calls[i].data, gPointWorkspace[i + 1].GetData()) << i;
  EXPECT_EQ(gPointWorkspaceCounter, 3u);
}

// MakeFill does not handle kShapePath, nor MakeOutline the value 5. Each logs a line and leaves
// the array empty, and the renderer is still called, so the caller has a graphic to refer to.
TEST_F(WorkspacesTest, AnUnknownShapeStillGivesAGraphicWithoutPoints) {
  const LogCapture log;
  const System::Graphic& graphic = CreateFill(kShapePath, Rect{0, 0, 5, 5}, nullptr, kNormal, false);
  ASSERT_EQ(renderer.calls.size(), 1u);
  EXPECT_TRUE(renderer.calls[0].points.empty());
  EXPECT_EQ(&graphic, renderer.calls[0].graphic);
  CreateOutline(static_cast<Shape>(5), Rect{0, 0, 5, 5}, 1, nullptr, kNormal, false);
  ASSERT_EQ(renderer.calls.size(), 2u);
  EXPECT_TRUE(renderer.calls[1].points.empty());
  EXPECT_EQ(log.GetLines(), (std::vector<std::string>{"Detail::MakeFill shape not implemented",
                                                      "Detail::MakeOutline shape not implemented"}));
}

// Three further takes go to the other workspaces and leave the ten points alone; the fourth
// returns the same array, emptied. A reference must therefore not be used beyond that take.
TEST_F(WorkspacesTest, ATakenWorkspaceIsEmptyAndKeepsItsRoomUntilItsTurnComesAgain) {
  Array<Point>& first = TakePointWorkspace();
  for (int i = 0; i < 10; ++i) first.Append(Point{float(i), 0});
  const unsigned int capacity = first.GetCapacity();
  for (int i = 0; i < 3; ++i) EXPECT_NE(&TakePointWorkspace(), &first);
  EXPECT_EQ(first.GetSize(), 10u) << "valid until the fourth following take";
  EXPECT_EQ(&TakePointWorkspace(), &first);
  EXPECT_EQ(first.GetSize(), 0u);
  EXPECT_EQ(first.GetCapacity(), capacity);
}

// The two point takes come first on purpose: with a shared counter the first colour workspace
// would be 3, not 1.
TEST_F(WorkspacesTest, ColourWorkspacesTurnOnTheirOwnCounter) {
  TakePointWorkspace();
  TakePointWorkspace();
  EXPECT_EQ(&TakeColourPointWorkspace(), &gColourPointWorkspace[1]);
  EXPECT_EQ(&TakeColourPointWorkspace(), &gColourPointWorkspace[2]);
  EXPECT_EQ(gPointWorkspaceCounter, 2u);
  EXPECT_EQ(gColourPointWorkspaceCounter, 2u);
}

TEST_F(WorkspacesTest, ANewLibraryStartsTheCountersAgainWithEmptyWorkspaces) {
  // Gives one workspace storage, so that the capacity check below has something to prove: the
  // memory is released, not just the size reset.
  TakePointWorkspace().Append(Point{1, 1});
  TakeColourPointWorkspace();
  UseDensity(2);
  EXPECT_EQ(gPointWorkspaceCounter, 0u);
  EXPECT_EQ(gColourPointWorkspaceCounter, 0u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(gPointWorkspace[i].GetCapacity(), 0u);
    EXPECT_EQ(gColourPointWorkspace[i].GetCapacity(), 0u);
  }
  EXPECT_EQ(GetDensityFactor(), 2.0f);
  EXPECT_EQ(&GetGeometryRenderer(), &renderer);
}

TEST_F(WorkspacesTest, SteadyStateWorkspaceDrawingMakesNoHeapCall) {
  // Replaces the recording renderer, whose copies of the points would themselves use the heap.
  Detail::InitGeometry(NullRenderer(), 1);
  const Margin radii{3, 0, 3, 6};
  const Point polygon[] = {{0, 0}, {40, 0}, {40, 30}, {20, 45}, {0, 30}};
  const auto drawFrame = [&] {
    // Each round takes five workspaces, so a given draw moves on by one workspace per round and
    // visits all four within the five rounds. After one frame each workspace has thus held the
    // largest shape, wherever the next frame starts.
    for (int i = 0; i < 5; ++i) {
      CreateFill(kShapeRectangle, Rect{0, 0, 50, 20}, nullptr, kNormal, false);
      CreateFill(kShapeRoundedRectangle, Rect{0, 0, 50, 20}, &radii, kNormal, true);
      CreateFill(kShapeEllipse, Rect{0, 0, 300, 200}, nullptr, kNormal, true);
      CreateOutline(kShapeRectangle, Rect{0, 0, 50, 20}, 1, nullptr, kNormal, false);
      AddPath(TakePointWorkspace(), {polygon, 5}, true, 2, Size{2, 1});
    }
  };
  drawFrame();  // the workspaces grow to what the frame needs
  Vantor::Testing::AudioThreadCounter counter;
  drawFrame();
  // Stops before the expectations, so that the test framework's own allocations are not counted.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
