/*
 * Runs one script that fills point arrays with every kind of shape and hands back two graphics,
 * then renders both on a black canvas and checks the result. HandGraphic collects the graphics in
 * call order, and the test relies on that order: index 0 carries its own colours, index 1 is plain
 * and takes its colour when rendered. A few single pixels are checked first, then the whole
 * picture against the stored one.
 */
#include "framework/script/bindings/tests/GLXPictureTest.h"

#include "framework/script/bindings/GeometryVM.h"

// Graphics scripts make of coloured and plain point arrays, one shape of
// every builder, drawn by the OpenGL renderer under Xvfb on each drawing path
// and compared with tests/data/shapes.ppm; KERF_UPDATE_REFERENCES=1 writes it
// from the shaders path.

namespace Vantor::GLXVM::Testing {
namespace {

using System::Common::Testing::Picture;

constexpr int kWidth = 220;
constexpr int kHeight = 110;

std::vector<Reference<System::Graphic>> gGraphics;
void HandGraphic(System::Graphic& graphic) { gGraphics.emplace_back(&graphic); }

// R, M, P and S are defined here because the text goes to Run as it stands. The gradient spans 155
// from x = 0, so its rect, from x = 75 to 155, starts about 48% blue and ends fully blue.
// ApplyRotate turns everything already in t, path and rect alike, an eighth of a turn about (180,
// 87.5), which is the centre of that rect.
constexpr const char* kScript =
    "GLX::Rect R(Float32 x, Float32 y, Float32 w, Float32 h) {\n"
    "  GLX::Rect r; r.point.x = x; r.point.y = y; r.size.w = w; r.size.h = h; return r; }\n"
    "GLX::Margin M(Float32 v) { GLX::Margin m; m.near.w = v; m.near.h = v; m.far.w = v; m.far.h = v; return m; }\n"
    "GLX::Point P(Float32 x, Float32 y) { GLX::Point p; p.x = x; p.y = y; return p; }\n"
    "GLX::Size S(Float32 w, Float32 h) { GLX::Size s; s.w = w; s.h = h; return s; }\n"
    "Array@GLX::ColourPoint a;\n"
    "GLX::AddRect(a, GLX::RGB(255ub, 0ub, 0ub), R(5f, 5f, 30f, 20f));\n"
    "GLX::AddRect(a, GLX::RGB(0ub, 255ub, 0ub), 3f, R(45f, 5f, 30f, 20f));\n"
    "GLX::AddRoundedRect(a, GLX::RGB(0ub, 0ub, 255ub), R(85f, 5f, 30f, 20f), M(6f));\n"
    "GLX::AddRoundedRect(a, GLX::RGB(255ub, 255ub, 0ub), M(3f), R(125f, 5f, 30f, 20f), M(6f));\n"
    "GLX::AddEllipse(a, GLX::RGB(0ub, 255ub, 255ub), R(165f, 5f, 30f, 20f));\n"
    "GLX::AddEllipse(a, GLX::RGB(255ub, 0ub, 255ub), 4f, R(5f, 35f, 30f, 30f));\n"
    "GLX::AddPie(a, GLX::RGB(255ub), R(45f, 35f, 30f, 30f), 0.25f, 0.6f);\n"
    "GLX::AddPie(a, GLX::RGB(255ub, 128ub, 0ub), 4f, R(85f, 35f, 30f, 30f), 0.25f, 0.6f);\n"
    "Array@GLX::Point c; c.Push(P(125f, 35f)); c.Push(P(155f, 40f)); c.Push(P(140f, 50f)); c.Push(P(150f, 65f));\n"
    "c.Push(P(128f, 60f)); GLX::AddPolygon(a, GLX::RGB(128ub, 255ub, 128ub), c);\n"
    "Array@GLX::Point d; d.Push(P(170f, 38f)); d.Push(P(195f, 50f)); d.Push(P(172f, 62f));\n"
    "GLX::AddPolygon(a, GLX::RGB(128ub, 128ub, 255ub), 3f, d);\n"
    "Array@GLX::Point q; GLX::AddRect(q, R(5f, 75f, 60f, 25f)); GLX::AddColour(a, GLX::RGB(200ub, 100ub, 50ub), q);\n"
    "Array@GLX::Point g; GLX::AddRect(g, R(75f, 75f, 80f, 25f));\n"
    "GLX::AddGradient(a, GLX::RGB(255ub, 0ub, 0ub), GLX::RGB(0ub, 0ub, 255ub), 0ub, S(155f, 0f), g);\n"
    "HandGraphic(new GLX::Graphic(a));\n"
    "Array@GLX::Point t; GLX::AddPath(t, 3f, 0ub, q); GLX::AddRect(t, R(165f, 75f, 30f, 25f));\n"
    "GLX::ApplyRotate(t, P(180f, 87.5f), 0.125f); HandGraphic(new GLX::Graphic(t));\n";

class GeometryPicture : public GLXPictureTest {
 protected:
  GeometryPicture() : GLXPictureTest(kWidth, kHeight) {}
  void SetUp() override {
    GLXPictureTest::SetUp();
    // A skip inside the base SetUp only returns from that function, so without this check the
    // binding below would still run on a fixture that was not set up.
    if (IsSkipped()) return;
    VM::Detail::Bindings& registry = harness->GetEnvironment();
    VM::Bind<&HandGraphic>(registry, VM::kGlobal, "HandGraphic");
  }
  void TearDown() override {
    gGraphics.clear();
    GLXPictureTest::TearDown();
  }
};

TEST_P(GeometryPicture, EveryBuilderDrawsItsShapeInItsColour) {
  Run(kScript);
  ASSERT_EQ(gGraphics.size(), 2u);
  // The lambda limits the lifetime of access to the drawing; the context is released before any
  // pixel is checked.
  const Picture drawn = [&] {
    const GLX::Core::Context access;
    return mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [](System::Canvas&) {
      gGraphics[0]->Render({}, {1, 1, 1, 1});
      gGraphics[1]->Render({}, {0.5f, 0.5f, 0.5f, 1});
    });
  }();
  ASSERT_EQ(drawn.width, kWidth) << "the canvas could not be read";
  EXPECT_EQ(drawn.At(20, 15), (std::array<int, 3>{255, 0, 0}));
  // x = 46 lies in the left band of the outline, which covers 45 to 48; x = 60 on the next line
  // lies in its hollow middle.
  EXPECT_EQ(drawn.At(46, 15), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(drawn.At(60, 15), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(drawn.At(100, 15), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(drawn.At(180, 15), (std::array<int, 3>{0, 255, 255}));
  EXPECT_EQ(drawn.At(20, 50), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(drawn.At(30, 88), (std::array<int, 3>{200, 100, 50}));
  // The plain graphic was rendered with 0.5 grey, and 0.5 * 255 = 127.5 reads back as 128.
  EXPECT_EQ(drawn.At(180, 87), (std::array<int, 3>{128, 128, 128}));

  Compare(drawn, "shapes.ppm");
}

INSTANTIATE_TEST_SUITE_P(BothPaths, GeometryPicture, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& path) {
  return path.param ? "Shaders" : "FixedFunction";
});

}  // namespace
}  // namespace Vantor::GLXVM::Testing
