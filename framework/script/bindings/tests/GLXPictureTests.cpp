#include "framework/script/bindings/tests/GLXPictureTest.h"

#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/StyleValues.h"

// A tree a script builds, drawn by the OpenGL renderer under Xvfb on each
// drawing path before and after its clock function moves a child, compared
// with tests/data/clock-before.ppm and clock-after.ppm;
// KERF_UPDATE_REFERENCES=1 writes them from the shaders path.

namespace Vantor::GLXVM::Testing {
namespace {

using System::Common::Testing::Picture;

constexpr int kWidth = 200;
constexpr int kHeight = 100;

/// A grey root of 200 × 100 with a red child of 40 × 30 at (10, 10); one
/// clock tick moves the child to (120, 50).
constexpr const char* kScript =
    "GLX::Object root = new GLX::Object; root.EnableAutoFit(0ub, 0ub); Keep(root);\n"
    "GLX::Object mover = new GLX::Object; Keep(mover); mover.SetParent(root);\n"
    "mover.SetAlignment(GLX::kPositioningAbsolute, GLX::kOrientationNear, GLX::kOrientationNear);\n"
    "GLX::Point start; start.x = 10f; start.y = 10f; mover.SetPosition(start);\n"
    "root.SetOnClock([mover] void (GLX::Object o, Float32 s) {\n"
    "  GLX::Point to; to.x = 120f; to.y = 50f; mover.SetPosition(to); });\n";

Reference<GLX::Style> Filled(float r, float g, float b) {
  Reference<GLX::Style> style = GLX::Testing::MakeStyle();
  GLX::Testing::PutNumbers(*style, "bg-colour", {r, g, b});
  return style;
}

class GLXPicture : public GLXPictureTest {
 protected:
  GLXPicture() : GLXPictureTest(kWidth, kHeight) {}
  void ReleaseDrawn() override { mStyles.clear(); }

  std::vector<Reference<GLX::Style>> mStyles;
};

TEST_P(GLXPicture, TheClockFunctionMovesTheChildInTheNextPicture) {
  Run(kScript);
  GLX::Object& root = KeptObject(0);
  GLX::Object& mover = KeptObject(1);
  mStyles = {Filled(64, 64, 64), Filled(255, 0, 0)};
  root.SetStyle(*mStyles[0]);
  mover.SetStyle(*mStyles[1]);
  GLX::SetBounds(mover, Key32("test"), {40, 30}, {40, 30});
  root.SetSize({kWidth, kHeight});
  GLX::Detail::BringUpToDate(root);

  const Picture before = Draw(root);
  Compare(before, "clock-before.ppm");
  ASSERT_EQ(before.width, kWidth);
  EXPECT_EQ(before.At(20, 20), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(before.At(130, 60), (std::array<int, 3>{64, 64, 64}));

  root.OnClock(0.025f);
  GLX::Detail::BringUpToDate(root);
  const Picture after = Draw(root);
  Compare(after, "clock-after.ppm");
  ASSERT_EQ(after.width, kWidth);
  EXPECT_EQ(after.At(20, 20), (std::array<int, 3>{64, 64, 64}));
  EXPECT_EQ(after.At(130, 60), (std::array<int, 3>{255, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(BothPaths, GLXPicture, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& path) {
  return path.param ? "Shaders" : "FixedFunction";
});

}  // namespace
}  // namespace Vantor::GLXVM::Testing
