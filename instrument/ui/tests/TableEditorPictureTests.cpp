#include "instrument/ui/TableEditor.h"

#include "instrument/ui/tests/CurvePictureTest.h"

#include <gtest/gtest.h>

// Two jump steps drawn by the OpenGL renderer under Xvfb, read back and
// compared with their bars: 40 pixels a position, 100 a level. The first
// step (level 0.5) covers positions 0 to 2, the second (level 0.75) 2 to 4,
// each a pixel short of the next.

namespace Plexa {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::System::Common::Testing::Picture;

constexpr int kWidth = 160, kHeight = 100;

/// The bars in pixels: from x0 to x1, up to height.
struct Bar {
  float x0, x1, height;
};
constexpr Bar kBars[] = {{0, 79, 50}, {80, 159, 75}};

/// Whether the pixel centre lies inside a bar (1), outside every bar (0),
/// or within a pixel of an edge (-1: not checked).
int Inside(float x, float up) {
  int answer = 0;
  for (const Bar& bar : kBars) {
    const bool in = x > bar.x0 + 1 && x < bar.x1 - 1 && up < bar.height - 1;
    const bool near = x > bar.x0 - 1 && x < bar.x1 + 1 && up < bar.height + 1;
    if (in) return 1;
    if (near) answer = -1;
  }
  return answer;
}

class TableEditorPictureTest : public Testing::CurvePictureTest {
 protected:
  void TearDown() override {
    mEditor = nullptr;
    CurvePictureTest::TearDown();
  }

  Vantor::Reference<DSP::Table> mTable{new (Vantor::Heap{}) DSP::Table()};
  Vantor::Reference<TableEditor, false> mEditor;
};

TEST_P(TableEditorPictureTest, JumpStepsAreFilledBarsWithAOnePixelGapBetween) {
  mTable->SetLength(4);
  mTable->SetValue(0, {0, 0.5f});
  mTable->SetValue(2, {0, 0.75f});
  mDisplay = new (Vantor::Heap{}) Display();
  mEditor = TableEditor::Create().Get();
  mDisplay->SetContent(*mEditor);
  mEditor->Connect(*mTable);
  const Picture picture = DrawCurve(*mEditor, kWidth, kHeight, 4);
  ASSERT_EQ(picture.width, kWidth);
  unsigned int lit = 0, dark = 0;
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight; ++y) {
      const float centre = static_cast<float>(x) + 0.5f;
      const int inside = Inside(centre, kHeight - (static_cast<float>(y) + 0.5f));
      if (inside == 1) {
        EXPECT_GT(picture.At(x, y)[0], 128) << "(" << x << ", " << y << ") in a bar";
        ++lit;
      } else if (inside == 0) {
        EXPECT_LT(picture.At(x, y)[0], 128) << "(" << x << ", " << y << ") outside the bars";
        ++dark;
      }
    }
  }
  EXPECT_GT(lit, 8000u);
  EXPECT_GT(dark, 3000u);
  // The gap column between the steps, below both levels.
  EXPECT_LT(picture.At(79, kHeight - 20)[0], 128);
}

INSTANTIATE_TEST_SUITE_P(Paths, TableEditorPictureTest, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace Plexa
