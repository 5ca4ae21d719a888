/*
 * Compares point arrays built by scripts with the points the toolkit's C++ routines produce for
 * the same shape, and checks the rectangle, colour, text, value and grid bindings beside them. A
 * script builds its array and passes it to a Hand function; the test then reads the stored
 * reference and builds the expected points natively. One table of shapes serves both plain and
 * coloured arrays, the coloured run rewriting each script to pass a colour. Polygon areas are
 * checked against Shapely in a Python process, and a last test counts heap calls while ellipses
 * are appended.
 */
#include "framework/script/bindings/tests/GLXScriptTest.h"

#include "framework/core/ObjectOf.h"
#include "framework/gui/library/Grid.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/render/Outline.h"
#include "framework/gui/render/Path.h"
#include "framework/gui/render/Rotate.h"
#include "framework/gui/render/Triangulate.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/script/bindings/GUIDataVM.h"
#include "framework/script/bindings/GeometryVM.h"
#include "framework/testing/AudioThreadCounter.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

// Rectangles, colours and point arrays as scripts use them: the shapes are
// the toolkit's own, appended after what an array holds.

namespace Vantor::GLXVM::Testing {
namespace {

/// The last arrays scripts handed over with "Hand" and "HandColours".
Reference<Points, false> gPoints;
// Holds the most recent array only; a second HandColours call replaces the first.
Reference<ColourPoints, false> gColours;
void Hand(Points& points) { gPoints = &points; }
void HandColours(ColourPoints& points) { gColours = &points; }
Reference<GLX::Text, false> gText;
void HandText(GLX::Text& text) { gText = &text; }
// A list rather than a single reference, since one script hands over two grids and the test tells
// them apart by call order.
std::vector<Reference<GLX::Grid>> gGrids;
void HandGrid(GLX::Grid& grid) { gGrids.emplace_back(&grid); }

// Reads the script array's raw storage as GLX::Point, which holds only while the script's point
// type has the same layout. The result is a copy, so later changes to the array do not affect it.
std::vector<GLX::Point> PointsOf(const Points& points) {
  const auto* first = reinterpret_cast<const GLX::Point*>(points.GetView());
  return {first, first + points.GetSize()};
}
// Gives the toolkit's array the same vector form, so that both sides can be compared with one
// EXPECT_EQ.
std::vector<GLX::Point> PointsOf(const Array<GLX::Point>& points) { return {points.begin(), points.end()}; }

class GeometryScriptTest : public GLXScriptTest {
 protected:
  void SetUp() override {
    GLXScriptTest::SetUp();
    VM::Detail::Bindings& registry = harness->GetEnvironment();
    VM::Bind<&Hand>(registry, VM::kGlobal, "Hand");
    VM::Bind<&HandColours>(registry, VM::kGlobal, "HandColours");
    VM::Bind<&HandText>(registry, VM::kGlobal, "HandText");
    VM::Bind<&HandGrid>(registry, VM::kGlobal, "HandGrid");
  }
  void TearDown() override {
    // Arrays, text and grids come from scripts, so they are released before the base fixture is
    // torn down.
    gPoints = nullptr;
    gColours = nullptr;
    gText = nullptr;
    gGrids.clear();
    GLXScriptTest::TearDown();
  }
};

// Indent by M(2, 3, 4, 5) moves the corner to (2, 3) and leaves 10 - 2 - 4 = 4 by 10 - 3 - 5 = 2;
// margins of 6 on both sides give width -2. Centring a 4 x 2 box in 10 x 10 gives (10 - 4) / 2 = 3
// and (10 - 2) / 2 = 4. In the builder case the sizes run 6, then 6 + 24 = 30, still 30 after a
// two-corner polygon, then 33. The coloured array gets 3 + 33 = 36, and its c[4] is a[1], the
// rect's lower left corner with y = 10.
const PrintCase kPrintCases[] = {
    {"Indent moves every side in and lets sizes go negative",
     "PR(GLX::Indent(R(0f, 0f, 10f, 10f), M(2f, 3f, 4f, 5f))); PR(GLX::Indent(R(0f, 0f, 10f, 10f), M(6f, 0f, 6f, "
     "0f)));",
     {"2.00", "3.00", "4.00", "2.00", "6.00", "0.00", "-2.00", "10.00"}},
    {"Align places a box by the factor table; codes from 9 on place it top left",
     "GLX::Rect r = R(0f, 0f, 10f, 10f); GLX::Size s = S(4f, 2f);\n"
     "PR(GLX::Align(r, s, GLX::kAlignmentCenter)); PR(GLX::Align(r, s, GLX::kAlignmentBottomRight));\n"
     "PR(GLX::Align(r, s, 9ub)); PR(GLX::Align(R(1f, 1f, 10f, 10f), s, 200ub));",
     {"3.00", "4.00", "4.00", "2.00", "6.00", "8.00", "4.00", "2.00", "0.00", "0.00", "4.00", "2.00", "1.00", "1.00",
      "4.00", "2.00"}},
    {"GetPoint names a point of the rect; codes from 9 on give its top left",
     "GLX::Rect r = R(10f, 20f, 30f, 40f); GLX::Point p = GLX::GetPoint(r, GLX::kAlignmentBottom);\n"
     "Print(p.x); Print(p.y); p = GLX::GetPoint(r, 9ub); Print(p.x); Print(p.y);\n"
     "p = GLX::GetPoint(r, 255ub); Print(p.x); Print(p.y); p = GLX::GetPoint(r, GLX::kAlignmentRight); Print(p.x);",
     {"25.00", "60.00", "10.00", "20.00", "10.00", "20.00", "40.00"}},
    {"Intersects counts touching edges",
     "GLX::Rect a = R(0f, 0f, 10f, 10f); Print(GLX::Intersects(a, R(10f, 0f, 5f, 5f)));\n"
     "Print(GLX::Intersects(a, R(10.5f, 0f, 5f, 5f))); Print(GLX::Intersects(a, R(0f, 10f, 5f, 5f)));\n"
     "Print(GLX::Intersects(a, R(-5f, -5f, 4.5f, 20f))); Print(GLX::Intersects(a, R(2f, 2f, 1f, 1f)));",
     {"1", "0", "1", "0", "1"}},
    {"RGB takes one to four bytes: grey, grey and alpha, opaque colour, colour and alpha",
     "PC(GLX::RGB(255ub)); PC(GLX::RGB(0ub, 128ub)); PC(GLX::RGB(255ub, 0ub, 0ub));\n"
     "PC(GLX::RGB(51ub, 102ub, 153ub, 204ub));",
     {"1.00", "1.00", "1.00", "1.00", "0.00", "0.00", "0.00", "0.50", "1.00", "0.00", "0.00", "1.00", "0.20", "0.40",
      "0.60", "0.80"}},
    {"a new Colour is opaque black, a new ColourPoint all zero",
     "GLX::Colour c; PC(c); GLX::ColourPoint p; Print(p.point.x); Print(p.point.y); PC(p.colour);",
     {"0.00", "0.00", "0.00", "1.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}},
    {"a Text from a string, from lines each ended by a line feed, and from no lines",
     "GLX::Text t = new GLX::Text(\"ab\"); Print(t.GetValue()); Array@String lines; lines.Push(\"a\");\n"
     "lines.Push(\"b\"); GLX::Text l = new GLX::Text(lines); HandText(l);\n"
     "Array@String none; GLX::Text e = new GLX::Text(none); Print(e.GetValue() == \"\");\n"
     "e.SetValue(\"xyz\"); Print(e.GetValue());",
     {"ab", "1", "xyz"}},
    {"a new Value: Set clamps into 0..1 and says whether the value changed",
     "GLX::Value v = new GLX::Value; Print(v.Set(0.5f)); Print(v.GetNormalised()); Print(v.Set(0.5f));\n"
     "Print(v.Set(7f)); Print(v.Get()); Print(v.SetNormalised(0.25f)); Print(v.Get()); Print(v.SetNormalised(0.25f));",
     {"1", "0.50", "0", "1", "1.00", "1", "0.25", "0"}},
    {"SetRange pulls the value inside and moves the origin to the lower end",
     "GLX::Value v = new GLX::Value; v.Set(0.5f); v.SetRange(10f, 20f); Print(v.Get()); Print(v.GetNormalised());\n"
     "Print(v.GetOrigin()); Print(v.GetNormalisedOrigin()); v.SetOrigin(15f); Print(v.GetNormalisedOrigin());\n"
     "v.SetOrigin(99f); Print(v.GetOrigin());",
     {"10.00", "0.00", "10.00", "0.00", "0.50", "20.00"}},
    {"a reversed range is kept as given and normalises backwards",
     "GLX::Value v = new GLX::Value; v.SetRange(20f, 10f); Print(v.GetOrigin()); Print(v.GetNormalisedOrigin());\n"
     "Print(v.Get()); Print(v.GetNormalised()); Print(v.SetNormalised(2f)); Print(v.Get()); Print(v.Set(15f));\n"
     "Print(v.Get());",
     {"10.00", "1.00", "10.00", "1.00", "0", "10.00", "0", "10.00"}},
    {"the builders append whole triangles and never clear",
     "Array@GLX::Point a; GLX::AddRect(a, R(0f, 0f, 10f, 10f)); Print(a.GetSize());\n"
     "GLX::AddRect(a, M(0f, 0f, 0f, 0f), R(0f, 0f, 10f, 10f)); Print(a.GetSize());\n"
     "Array@GLX::Point corners; corners.Push(P(0f, 0f)); corners.Push(P(4f, 0f)); GLX::AddPolygon(a, corners);\n"
     "Print(a.GetSize()); corners.Push(P(0f, 4f)); GLX::AddPolygon(a, corners); Print(a.GetSize());\n"
     "Array@GLX::ColourPoint c; GLX::AddPolygon(c, GLX::RGB(9ub), corners); Print(c.GetSize());\n"
     "GLX::AddColour(c, GLX::RGB(9ub), a); Print(c.GetSize()); Print(c[4].point.y);",
     {"6", "30", "30", "33", "3", "36", "10.00"}},
};

class GeometryPrintCases : public GeometryScriptTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(GeometryPrintCases, PrintsAsExpected) {
  const PrintCase& test = GetParam();
  EXPECT_EQ(RunWithPrelude(test.script), test.printed) << test.what;
}

INSTANTIATE_TEST_SUITE_P(Scripts, GeometryPrintCases, ::testing::ValuesIn(kPrintCases), CaseName());

using Toolkit = std::function<void(Array<GLX::Point>&)>;

// One shape described twice, as script text and as direct toolkit calls. The expected points come
// from the toolkit itself, so a count, where given, is the check that does not move when the
// toolkit changes.
struct ShapeCase {
  const char* what;
  /// Appends to the Array<Point> a and hands it over.
  const char* script;
  /// The same points from the toolkit's routines.
  Toolkit toolkit;
  /// The point count, or -1 to take the toolkit's.
  int count;
};

// Must stay equal to the R(0f, 0f, 10f, 10f) written out in the scripts below.
const GLX::Rect kTen{0, 0, 10, 10};

// Counts are points, three to a triangle: a filled rect is 2 triangles or 6 points, an outline 4
// bands of 6 or 24, and the ellipse 80 steps of one triangle or 240. Pie starts are in turns and
// wrap, so 1.25 and -0.75 both have to match the toolkit's pie from 0.25.
const ShapeCase kShapeCases[] = {
    {"a filled rect", "GLX::AddRect(a, R(1f, 2f, 3f, 4f));",
     [](Array<GLX::Point>& out) {
       GLX::Detail::AddRectFill(out, {1, 2, 3, 4});
     },
     6},
    {"a rect outline of zero widths still has four bands", "GLX::AddRect(a, M(0f, 0f, 0f, 0f), R(0f, 0f, 10f, 10f));",
     [](Array<GLX::Point>& out) { GLX::Detail::AddRectOutline(out, kTen, {}, GLX::kNormal); }, 24},
    {"a rect outline", "GLX::AddRect(a, M(1f, 2f, 3f, 4f), R(0f, 0f, 10f, 10f));",
     [](Array<GLX::Point>& out) {
       // Four different widths, so that two swapped sides would change the points.
       GLX::Detail::AddRectOutline(out, kTen, {1, 2, 3, 4}, GLX::kNormal);
     },
     24},
    {"a rounded fill", "GLX::AddRoundedRect(a, R(0f, 0f, 10f, 10f), M(2f, 2f, 2f, 2f));",
     [](Array<GLX::Point>& out) {
       GLX::Detail::AddRoundedFill(out, kTen, {2, 2, 2, 2}, GLX::kNormal);
     },
     114},
    {"a rounded outline", "GLX::AddRoundedRect(a, M(1f, 1f, 1f, 1f), R(0f, 0f, 10f, 10f), M(3f, 3f, 3f, 3f));",
     [](Array<GLX::Point>& out) {
       GLX::Detail::AddRoundedOutline(out, kTen, {1, 1, 1, 1}, {3, 3, 3, 3}, GLX::kNormal);
     },
     -1},
    {"a 10 x 10 ellipse: 80 steps of pi/40", "GLX::AddEllipse(a, R(0f, 0f, 10f, 10f));",
     [](Array<GLX::Point>& out) { GLX::Detail::AddEllipseFill(out, kTen); }, 240},
    {"an ellipse ring of width 0", "GLX::AddEllipse(a, 0f, R(0f, 0f, 10f, 10f));",
     [](Array<GLX::Point>& out) { GLX::Detail::AddEllipseOutline(out, kTen, 0, GLX::kNormal); }, -1},
    {"an ellipse ring", "GLX::AddEllipse(a, 2f, R(0f, 0f, 10f, 10f));",
     [](Array<GLX::Point>& out) { GLX::Detail::AddEllipseOutline(out, kTen, 2, GLX::kNormal); }, -1},
    {"a pie from 0.25", "GLX::AddPie(a, R(0f, 0f, 10f, 10f), 0.25f, 0.5f);",
     [](Array<GLX::Point>& out) { GLX::Detail::AddPieFill(out, kTen, 0.25f, 0.5f); }, -1},
    {"a pie from 1.25 is the pie from 0.25", "GLX::AddPie(a, R(0f, 0f, 10f, 10f), 1.25f, 0.5f);",
     [](Array<GLX::Point>& out) { GLX::Detail::AddPieFill(out, kTen, 0.25f, 0.5f); }, -1},
    {"a pie from -0.75 is the pie from 0.25", "GLX::AddPie(a, R(0f, 0f, 10f, 10f), -0.75f, 0.5f);",
     [](Array<GLX::Point>& out) { GLX::Detail::AddPieFill(out, kTen, 0.25f, 0.5f); }, -1},
    {"a pie of sweep 0", "GLX::AddPie(a, R(0f, 0f, 10f, 10f), 0.25f, 0f);",
     [](Array<GLX::Point>& out) { GLX::Detail::AddPieFill(out, kTen, 0.25f, 0); }, -1},
    {"a pie arc", "GLX::AddPie(a, 2f, R(0f, 0f, 10f, 10f), 0.25f, 0.5f);",
     [](Array<GLX::Point>& out) { GLX::Detail::AddPieOutline(out, kTen, 2, 0.25f, 0.5f, GLX::kNormal); }, -1},
    {"a polygon of 2 points adds nothing",
     "Array@GLX::Point c; c.Push(P(0f, 0f)); c.Push(P(4f, 0f)); GLX::AddPolygon(a, c);", [](Array<GLX::Point>&) {}, 0},
    {"a polygon of 3 points is that triangle",
     "Array@GLX::Point c; c.Push(P(0f, 0f)); c.Push(P(4f, 0f)); c.Push(P(0f, 4f)); GLX::AddPolygon(a, c);",
     [](Array<GLX::Point>& out) {
       const GLX::Point corners[] = {{0, 0}, {4, 0}, {0, 4}};
       GLX::Detail::AddPolygonFill(out, {corners, 3});
     },
     3},
    {"an open path of two points: three collinear bands",
     "Array@GLX::Point c; c.Push(P(0f, 0f)); c.Push(P(10f, 0f)); GLX::AddPath(a, 2f, 0ub, c);",
     [](Array<GLX::Point>& out) {
       const GLX::Point path[] = {{0, 0}, {10, 0}};
       // The script's flag 0ub corresponds to false here. Three bands of 6 points make the 18.
       GLX::Detail::AddPath(out, {path, 2}, false, 2, GLX::kNormal);
     },
     18},
    {"a closed path",
     "Array@GLX::Point c; c.Push(P(0f, 0f)); c.Push(P(10f, 0f)); c.Push(P(10f, 10f)); GLX::AddPath(a, 2f, 7ub, c);",
     [](Array<GLX::Point>& out) {
       const GLX::Point path[] = {{0, 0}, {10, 0}, {10, 10}};
       // The script passes 7ub, so a flag byte other than 1 must close the path too.
       GLX::Detail::AddPath(out, {path, 3}, true, 2, GLX::kNormal);
     },
     -1},
    {"appending keeps the earlier points in front",
     "GLX::AddRect(a, R(1f, 2f, 3f, 4f)); GLX::AddEllipse(a, R(0f, 0f, 10f, 10f)); GLX::AddRect(a, R(5f, 5f, 1f, 1f));",
     [](Array<GLX::Point>& out) {
       // The order of these calls must follow the script's: 6 + 240 + 6 = 252 points, with the
       // first rect still in front.
       GLX::Detail::AddRectFill(out, {1, 2, 3, 4});
       GLX::Detail::AddEllipseFill(out, kTen);
       GLX::Detail::AddRectFill(out, {5, 5, 1, 1});
     },
     252},
    {"a quarter turn about a centre", "GLX::AddRect(a, R(1f, 2f, 3f, 4f)); GLX::ApplyRotate(a, P(2f, 2f), 0.25f);",
     [](Array<GLX::Point>& out) {
       GLX::Detail::AddRectFill(out, {1, 2, 3, 4});
       // Turns the points in place, so it has to follow the fill. A quarter turn about (2, 2)
       // takes the corner (1, 2) to (2, 1).
       GLX::Detail::Rotate({out.GetData(), out.GetSize()}, {2, 2}, 0.25f);
     },
     6},
};

// GoogleTest finds this overload through the argument's namespace and uses it to show a parameter
// in its output; without it the struct would appear as raw bytes.
void PrintTo(const ShapeCase& test, std::ostream* out) { *out << test.what; }

class GeometryShapeCases : public GeometryScriptTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(GeometryShapeCases, AppendsTheToolkitsPoints) {
  const ShapeCase& test = GetParam();
  // Each case's script expects an empty array named a, declared here, and leaves it to this line
  // to hand it over.
  RunWithPrelude(std::string("Array@GLX::Point a;\n") + test.script + "\nHand(a);");
  ASSERT_NE(gPoints.Get(), nullptr);
  Array<GLX::Point> expected;
  test.toolkit(expected);
  // Compares the order of the points as well as their values, so the same triangles emitted in
  // another order would fail.
  EXPECT_EQ(PointsOf(*gPoints), PointsOf(expected)) << test.what;
  // The check also keeps -1 out of the cast, which would turn it into the largest unsigned value.
  if (test.count >= 0) {
    EXPECT_EQ(gPoints->GetSize(), static_cast<unsigned int>(test.count)) << test.what;
  }
}

/// The cases whose script the coloured builders repeat with a colour after the array.
std::vector<ShapeCase> ColouredCases() {
  std::vector<ShapeCase> cases;
  for (const ShapeCase& test : kShapeCases) {
    const std::string script = test.script;
    // Leaves out the scripts that do not work with a colour simply inserted: ApplyRotate takes
    // none, and the coloured rect outline takes a single width instead of a margin. Searching for
    // "AddRect(a, M(" drops only the outlines and keeps the filled rects.
    if (script.find("GLX::AddPath") == std::string::npos && script.find("GLX::AddRect(a, M(") == std::string::npos &&
        script.find("ApplyRotate") == std::string::npos)
      cases.push_back(test);
  }
  return cases;
}

class GeometryColouredShapeCases : public GeometryScriptTest, public ::testing::WithParamInterface<ShapeCase> {};

// The same shapes into coloured arrays: the same points, each with the colour.
TEST_P(GeometryColouredShapeCases, TakeTheSamePointsAndOneColour) {
  const ShapeCase& test = GetParam();
  std::string script = test.script;
  // Puts k after the array in every builder call, so "GLX::AddRect(a, R(" becomes "GLX::AddRect(a,
  // k, R(". The new text itself starts with "(a, ", so the search resumes 7 characters on, past
  // the whole of it; resuming at the same place would never end.
  for (std::size_t at = script.find("(a, "); at != std::string::npos; at = script.find("(a, ", at + 7))
    script.replace(at, 4, "(a, k, ");
  // The four components differ, so swapped channels show up, and each is a sum of powers of two,
  // so the exact comparisons below hold.
  RunWithPrelude("Array@GLX::ColourPoint a; GLX::Colour k = C(0.25f, 0.5f, 0.75f, 0.125f);\n" + script +
                 "\nHandColours(a);");
  ASSERT_NE(gColours.Get(), nullptr);
  Array<GLX::Point> expected;
  test.toolkit(expected);
  // Stops the test on a size mismatch, because the loop below indexes both arrays up to the
  // expected size.
  ASSERT_EQ(gColours->GetSize(), expected.GetSize()) << test.what;
  // Reads the raw storage as pairs: Get<0> is the position and Get<1> the colour.
  const auto* got = reinterpret_cast<const System::ColouredPoint*>(gColours->GetView());
  for (unsigned int i = 0; i < expected.GetSize(); ++i) {
    EXPECT_EQ(got[i].Get<0>(), expected[i]) << test.what << " at " << i;
    const GLX::Colour& colour = got[i].Get<1>();
    EXPECT_EQ(colour.red, 0.25f);
    EXPECT_EQ(colour.green, 0.5f);
    EXPECT_EQ(colour.blue, 0.75f);
    EXPECT_EQ(colour.alpha, 0.125f);
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, GeometryShapeCases, ::testing::ValuesIn(kShapeCases), CaseName());
INSTANTIATE_TEST_SUITE_P(Scripts, GeometryColouredShapeCases, ::testing::ValuesIn(ColouredCases()), CaseName());

TEST_F(GeometryScriptTest, ATextFromLinesEndsEveryLineWithALineFeed) {
  RunWithPrelude(
      "Array@String lines; lines.Push(\"a\"); lines.Push(\"b\"); GLX::Text l = new GLX::Text(lines); HandText(l);");
  ASSERT_NE(gText.Get(), nullptr);
  // The last line gets its line feed too, so two one-letter lines make four characters.
  EXPECT_TRUE(gText->GetValue() == WString(L"a\nb\n"));
}

// The flag byte 2 has to count as true, just as 1 would. The grid made with 0 never calls SetUnit,
// so its unit of 1 is the one a new grid starts with.
TEST_F(GeometryScriptTest, AGridRunsAlongYForAnyNonZeroFlagAndTakesItsUnit) {
  RunWithPrelude(
      "GLX::Grid y = new GLX::Grid(2ub); y.SetUnit(0.5f, 2); HandGrid(y); GLX::Grid x = new GLX::Grid(0ub); "
      "HandGrid(x);");
  ASSERT_EQ(gGrids.size(), 2u);
  EXPECT_TRUE(gGrids[0]->GetAxis());
  EXPECT_EQ(gGrids[0]->GetUnit(), 0.5f);
  // The inverse is kept in step with the unit: 1 / 0.5 = 2.
  EXPECT_EQ(gGrids[0]->GetInverseUnit(), 2.0f);
  EXPECT_TRUE(gGrids[0]->GetLabel()(1.25f) == WString(L"1.25"));
  EXPECT_FALSE(gGrids[1]->GetAxis());
  EXPECT_EQ(gGrids[1]->GetUnit(), 1.0f);
}

TEST_F(GeometryScriptTest, ABoxedColourIsOpaqueBlackAndDecodesOnlyWhenSixteenBytesRemain) {
  // What it prints does not matter; a script is run before the context is dereferenced for the
  // factory and decode calls below.
  RunWithPrelude("Print(1);");
  const VM::Detail::Bindings& registry = harness->GetEnvironment();
  const VM::Detail::Type* box = registry.GetTypeByRTTID(RunTimeTypeIndex<ObjectOf<GLX::Colour>>::value);
  ASSERT_NE(box, nullptr);
  Reference<Object> made = box->factory(**context, *box);
  // A reference into the made object, not a copy, so the checks after the short decode see whether
  // that call changed it.
  const GLX::Colour& colour = static_cast<ObjectOf<GLX::Colour>&>(*made).GetValue();
  EXPECT_EQ(colour.red, 0);
  EXPECT_EQ(colour.blue, 0);
  EXPECT_EQ(colour.alpha, 1);

  const float values[4] = {0.25f, 0.5f, 0.75f, 0.125f};
  const auto* bytes = reinterpret_cast<const unsigned char*>(values);
  // Twelve bytes hold three floats, one short of a colour. The decoder's cursor must stay at the
  // start and the colour keep its defaults, so a truncated colour is not read in part.
  Data::Decoder twelve(ArrayViewOfType<const unsigned char>(bytes, 12));
  box->decode(**context, *box, *made, twelve);
  EXPECT_EQ(twelve.GetCursor(), bytes);
  EXPECT_EQ(colour.red, 0);
  EXPECT_EQ(colour.alpha, 1);

  Data::Decoder sixteen(ArrayViewOfType<const unsigned char>(bytes, 16));
  // The values are read from the object decode returns, not through the earlier reference, so the
  // test does not depend on whether the two are the same object.
  Reference<Object> decoded = box->decode(**context, *box, *made, sixteen);
  EXPECT_EQ(sixteen.GetCursor(), bytes + 16);
  const GLX::Colour& read = static_cast<ObjectOf<GLX::Colour>&>(*decoded).GetValue();
  EXPECT_EQ(read.red, 0.25f);
  EXPECT_EQ(read.green, 0.5f);
  EXPECT_EQ(read.blue, 0.75f);
  EXPECT_EQ(read.alpha, 0.125f);
}

TEST_F(GeometryScriptTest, AFilledRectRunsDownTheLeftThenAcrossTheRight) {
  RunWithPrelude("Array@GLX::Point a; GLX::AddRect(a, R(1f, 2f, 3f, 4f)); Hand(a);");
  ASSERT_NE(gPoints.Get(), nullptr);
  // The right edge is 1 + 3 = 4 and the bottom 2 + 4 = 6. The two triangles share the diagonal
  // from (4, 2) to (1, 6), whose ends therefore appear twice. Spelled out by hand, this is the one
  // place that fixes the point order without asking the toolkit.
  const std::vector<GLX::Point> expected = {{1, 2}, {1, 6}, {4, 2}, {4, 2}, {4, 6}, {1, 6}};
  EXPECT_EQ(PointsOf(*gPoints), expected);
}

// The single width 2 has to equal a margin of 2 on each side. The margin outlines are left out of
// the shared coloured cases, so this form is checked here.
TEST_F(GeometryScriptTest, TheColouredRectOutlineTakesOneWidthForAllFourSides) {
  RunWithPrelude("Array@GLX::ColourPoint a; GLX::AddRect(a, GLX::RGB(1ub), 2f, R(0f, 0f, 10f, 10f)); HandColours(a);");
  ASSERT_NE(gColours.Get(), nullptr);
  Array<GLX::Point> expected;
  GLX::Detail::AddRectOutline(expected, kTen, {2, 2, 2, 2}, GLX::kNormal);
  ASSERT_EQ(gColours->GetSize(), 24u);
  const auto* got = reinterpret_cast<const System::ColouredPoint*>(gColours->GetView());
  for (unsigned int i = 0; i < 24; ++i) EXPECT_EQ(got[i].Get<0>(), expected[i]);
}

// The script passes no flag for open or closed; the outline must match the toolkit's path with
// closed set to true and the same width.
TEST_F(GeometryScriptTest, TheColouredPolygonOutlineIsTheClosedPath) {
  RunWithPrelude(
      "Array@GLX::Point c; c.Push(P(0f, 0f)); c.Push(P(8f, 0f)); c.Push(P(8f, 8f)); Array@GLX::ColourPoint a;\n"
      "GLX::AddPolygon(a, GLX::RGB(1ub), 2f, c); HandColours(a);");
  ASSERT_NE(gColours.Get(), nullptr);
  Array<GLX::Point> expected;
  const GLX::Point path[] = {{0, 0}, {8, 0}, {8, 8}};
  GLX::Detail::AddPath(expected, {path, 3}, true, 2, GLX::kNormal);
  ASSERT_EQ(gColours->GetSize(), expected.GetSize());
  const auto* got = reinterpret_cast<const System::ColouredPoint*>(gColours->GetView());
  for (unsigned int i = 0; i < expected.GetSize(); ++i) EXPECT_EQ(got[i].Get<0>(), expected[i]);
}

// Only red is listed, one value for each point in order. The two colours are chosen so that green
// and alpha are 1 minus red and blue stays 0.
struct GradientCase {
  const char* what;
  const char* call;
  std::vector<float> reds;
};

// The mix is the coordinate divided by the span, measured from 0 and not from the shape's edge.
// With span 10, x values 0, 5, 10, 20 and -5 give 0, 0.5, 1, 2 and -0.5, so points outside the
// span run past both colours. With span 0 the divisor is 1 and x = 5 gives 5. Axis 3 has bit 0
// set, so y values 0, 1, 2, 0 and 4 are divided by the height 4.
TEST_F(GeometryScriptTest, AGradientMixesByTheAbsoluteCoordinateOverTheSpanUnclamped) {
  const GradientCase cases[] = {
      {"along x over 10",
       "GLX::AddGradient(a, C(0f, 1f, 0f, 1f), C(1f, 0f, 0f, 0f), 0ub, S(10f, 4f), p);",
       {0, 0.5f, 1, 2, -0.5f}},
      {"a span of 0 counts as 1",
       "GLX::AddGradient(a, C(0f, 1f, 0f, 1f), C(1f, 0f, 0f, 0f), 0ub, S(0f, 4f), p);",
       {0, 5, 10, 20, -5}},
      {"axis 3 is y: only bit 0 counts",
       "GLX::AddGradient(a, C(0f, 1f, 0f, 1f), C(1f, 0f, 0f, 0f), 3ub, S(10f, 4f), p);",
       {0, 0.25f, 0.5f, 0, 1}},
  };
  for (const GradientCase& test : cases) {
    RunWithPrelude(std::string("Array@GLX::Point p; p.Push(P(0f, 0f)); p.Push(P(5f, 1f)); p.Push(P(10f, 2f)); "
                               "p.Push(P(20f, 0f)); p.Push(P(-5f, 4f));\nArray@GLX::ColourPoint a;\n") +
                   test.call + "\nHandColours(a);");
    ASSERT_NE(gColours.Get(), nullptr) << test.what;
    ASSERT_EQ(gColours->GetSize(), test.reds.size()) << test.what;
    const auto* got = reinterpret_cast<const System::ColouredPoint*>(gColours->GetView());
    for (unsigned int i = 0; i < test.reds.size(); ++i) {
      const GLX::Colour& colour = got[i].Get<1>();
      EXPECT_FLOAT_EQ(colour.red, test.reds[i]) << test.what << " at " << i;
      EXPECT_FLOAT_EQ(colour.green, 1 - test.reds[i]) << test.what << " at " << i;
      EXPECT_FLOAT_EQ(colour.alpha, 1 - test.reds[i]) << test.what << " at " << i;
      EXPECT_EQ(colour.blue, 0) << test.what;
    }
    // Cleared so that the next round's null check cannot pass on the array of this one.
    gColours = nullptr;
  }
}

// The point lies 2 to the right of the centre (1, 0), and a quarter turn puts it 2 along y from
// it, at (1, 2). The script also rotates an empty array, which only has to run through.
TEST_F(GeometryScriptTest, ColourPointsRotateAndKeepTheirColours) {
  RunWithPrelude(
      "Array@GLX::Point p; p.Push(P(3f, 0f)); Array@GLX::ColourPoint a; GLX::AddColour(a, C(0.5f, 0f, 0f, 1f), p);\n"
      "GLX::ApplyRotate(a, P(1f, 0f), 0.25f); HandColours(a); Array@GLX::Point e; GLX::ApplyRotate(e, P(0f, 0f), 1f);");
  ASSERT_NE(gColours.Get(), nullptr);
  ASSERT_EQ(gColours->GetSize(), 1u);
  const auto& point = reinterpret_cast<const System::ColouredPoint*>(gColours->GetView())->Get<0>();
  EXPECT_NEAR(point.x, 1, 1e-5);
  EXPECT_NEAR(point.y, 2, 1e-5);
  EXPECT_EQ(reinterpret_cast<const System::ColouredPoint*>(gColours->GetView())->Get<1>().red, 0.5f);
}

TEST(GeometryColour, BytesAreMultipliedByTheFloatNearestOneOver255) {
  // Given by its bits so that the scale is one exact float, and the products below can be compared
  // with EXPECT_EQ instead of a tolerance.
  const float scale = std::bit_cast<float>(0x3B808081u);
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never reach 256.
  for (int v = 0; v < 256; ++v) {
    const auto byte = static_cast<unsigned char>(v);
    const GLX::Colour grey = RGB1(byte);
    EXPECT_EQ(grey.red, byte * scale);
    EXPECT_EQ(grey.alpha, 255 * scale);
    // Red and blue run in opposite directions, so exchanging them would show.
    const GLX::Colour colour = RGBA(byte, 0, static_cast<unsigned char>(255 - v), byte);
    EXPECT_EQ(colour.red, byte * scale);
    EXPECT_EQ(colour.blue, (255 - v) * scale);
    EXPECT_EQ(colour.alpha, byte * scale);
    EXPECT_EQ(RGB2(byte, 7).alpha, 7 * scale);
    EXPECT_EQ(RGB3(0, byte, 0).green, byte * scale);
  }
  EXPECT_NEAR(RGB2(0, 128).alpha, 0.50196f, 1e-5);
}

/// Random simple polygons: star-shaped about the origin, which they enclose.
std::vector<std::vector<GLX::Point>> RandomPolygons(unsigned int count) {
  // A fixed seed, so a failing polygon number means the same polygon on the next run with the same
  // standard library.
  std::mt19937 random(196);
  std::vector<std::vector<GLX::Point>> polygons;
  for (unsigned int p = 0; p < count; ++p) {
    const int corners = std::uniform_int_distribution<int>(3, 24)(random);
    // One corner in each of corners equal sectors: no gap reaches a half turn.
    std::vector<float> angles;
    // Each corner falls in the first nine tenths of its own sector, so the angles strictly
    // increase and no two corners share a direction.
    for (int c = 0; c < corners; ++c)
      angles.push_back((c + std::uniform_real_distribution<float>(0, 0.9f)(random)) * 6.2831853f / corners);
    std::vector<GLX::Point> polygon;
    for (float angle : angles) {
      const float radius = std::uniform_real_distribution<float>(5, 100)(random);
      // Coordinates are rounded to sixteenths, which floats hold exactly and which need at most
      // four decimals. Below 100 that is six significant digits, so the default stream precision
      // used for the Python text loses nothing.
      polygon.push_back(
          {std::round(radius * std::cos(angle) * 16) / 16, std::round(radius * std::sin(angle) * 16) / 16});
    }
    // Every second polygon runs the other way round, so the triangulation is tried with both
    // windings.
    if (p % 2) std::reverse(polygon.begin(), polygon.end());
    polygons.push_back(polygon);
  }
  return polygons;
}

// One Python process measures all the polygons first; then each polygon is triangulated by a
// script and its triangle areas are summed. The right number of triangles with the right total
// area is what stands for a correct cover.
TEST_F(GeometryScriptTest, TriangulatedPolygonsCoverTheAreaShapelyMeasures) {
  const std::vector<std::vector<GLX::Point>> polygons = RandomPolygons(200);
  std::ostringstream source;
  std::ostringstream python;
  python << "from shapely.geometry import Polygon\n";
  for (const auto& polygon : polygons) {
    python << "print(repr(Polygon([";
    for (const GLX::Point& point : polygon) python << "(" << point.x << "," << point.y << "),";
    python << "]).area))\n";
  }
  const std::string scriptPath = ::testing::TempDir() + "shape_areas.py";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before Python opens it.
  std::ofstream(scriptPath) << python.str();
  FILE* pipe = popen(("/usr/bin/python3 " + scriptPath).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<double> areas;
  char line[128];
  while (std::fgets(line, sizeof(line), pipe)) areas.push_back(std::strtod(line, nullptr));
  // The output has been read to its end by now, so the child is not left waiting on a full pipe. A
  // failed import of Shapely shows up as a non-zero status here.
  const int measured = pclose(pipe);
  std::remove(scriptPath.c_str());
  ASSERT_EQ(measured, 0) << "python3-shapely is needed";
  // Areas are matched to polygons by line position, so a missing line would shift the ones after
  // it.
  ASSERT_EQ(areas.size(), polygons.size());

  for (std::size_t p = 0; p < polygons.size(); ++p) {
    std::ostringstream script;
    // Nine significant digits are enough for a float to survive being written as text and read
    // back.
    script.precision(9);
    script << "Array@GLX::Point c;\n";
    for (const GLX::Point& point : polygons[p]) script << "c.Push(P(" << point.x << "f, " << point.y << "f));\n";
    script << "Array@GLX::Point a; GLX::AddPolygon(a, c); Hand(a);";
    RunWithPrelude(script.str());
    ASSERT_NE(gPoints.Get(), nullptr);
    const std::vector<GLX::Point> triangles = PointsOf(*gPoints);
    // A simple polygon of n corners splits into n - 2 triangles: 24 corners give 22 triangles and
    // 66 points.
    ASSERT_EQ(triangles.size(), 3 * (polygons[p].size() - 2)) << "polygon " << p;
    double area = 0;
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
      const GLX::Point& a = triangles[t];
      const GLX::Point& b = triangles[t + 1];
      const GLX::Point& c = triangles[t + 2];
      // Half the cross product of two edges. The absolute value makes the sum independent of
      // winding, and it also keeps overlapping or stray triangles from cancelling out, so they
      // would raise the total.
      area += std::abs(double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y)) / 2;
    }
    // The tolerance is a thousandth of the polygon's own area, so small and large polygons are
    // held to the same relative error.
    EXPECT_NEAR(area, areas[p], 1e-3 * areas[p]) << "polygon " << p;
  }
}

TEST_F(GeometryScriptTest, EllipsesAppendedToAReservedArrayCallNoHeap) {
  // The script grows the array to the full size and then clears it, so the array is empty but, as
  // the test relies on, still has room for all 10000 ellipses.
  RunWithPrelude(
      "Array@GLX::Point a; for (Int32 i = 0; i < 10000; i++) GLX::AddEllipse(a, R(0f, 0f, 10f, 10f));\n"
      "a.Clear(); Hand(a);");
  ASSERT_NE(gPoints.Get(), nullptr);
  Points& points = *gPoints;
  ASSERT_EQ(points.GetSize(), 0u);
  // Puts one such ellipse into the toolkit's point workspace beforehand, so that any growth it
  // needs for this shape happens before counting starts.
  GLX::Detail::AddEllipseFill(GLX::Detail::TakePointWorkspace(), kTen);
  const GLX::Rect rect = kTen;
  unsigned int heapCalls = 0;
  {
    // The counter lives in its own block, and the total is carried out of it, so the assertions
    // run after counting has ended and their own allocations are not included.
    Vantor::Testing::AudioThreadCounter counter;
    for (int i = 0; i < 10000; ++i) AddEllipseFill(points, rect);
    counter.Stop();
    heapCalls = counter.GetHeapCalls() + counter.GetFrameworkCalls();
  }
  EXPECT_EQ(heapCalls, 0u);
  // Shows that the loop really appended its points, 2,400,000 in all; a zero heap count would mean
  // nothing if it had not.
  EXPECT_EQ(points.GetSize(), 10000u * 240u);
}

}  // namespace
}  // namespace Vantor::GLXVM::Testing
