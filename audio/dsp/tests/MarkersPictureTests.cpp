#include "audio/dsp/MarkersCStyle.h"

#include "audio/dsp/tests/DisplayTesting.h"
#include "audio/dsp/tests/MarkersTesting.h"

#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/PictureLibraryTest.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

// The marker pieces of the product's blocks drawn by the OpenGL renderer
// under Xvfb over black, read back and compared with the colours the blend
// of each piece's colour over what lies under it must give.

namespace DSP {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;
using Vantor::System::Common::Testing::Picture;

constexpr int kWidth = 200, kHeight = 100;
/// Levels the blend and the gradient's interpolation may differ by.
constexpr int kTolerance = 3;

/// The "markers" block in its state "Looped", with the "Trim" block's shading.
constexpr char kSheet[] =
    "Markers: { trim-width: 3; trim-colour: 230,255,4; loop-colour: 255,128; loop-fill: 255,48;"
    " loop-width: 3; loop-indent: 2; cursor-colour: 255; cursor-width: 3; cursor-indent: 2; fill: 255,40;"
    " exclude-from: 72,72,65,120; exclude-to: 43,43,38,120; };";

/// c over the level under it with alpha out of 255.
int Over(int under, int c, int alpha) { return under + (c - under) * alpha / 255; }

class MarkersPictureTest : public GLX::Testing::PictureLibraryTest {
 protected:
  void SetUp() override {
    PictureLibraryTest::SetUp();
    if (IsSkipped()) return;
    mDisplay = new (Vantor::Heap{}) SampleDisplay();
    mPort = new (Vantor::Heap{}) GLX::ViewPort(*mView);
    mContent = new (Vantor::Heap{}) GLX::Object();
    mLayer = new (Vantor::Heap{}) Testing::PaintedMarkers(*mDisplay);
    mPort->SetContent(*mContent);
    mLayer->SetParent(*mContent);
    GLX::Core::Object::Internal::Refresh(*mPort);
    // Frames 0 to 400 across the canvas, y 0 to 2 up it: 2 frames and 0.02 a pixel.
    mView->Show(0, 400, {kWidth, kHeight}, 2);
    mContent->SetSize({400, 2});
    GLX::Core::Object::Internal::Refresh(*mContent);
  }
  void TearDown() override {
    mLayer = nullptr;
    mContent = nullptr;
    mPort = nullptr;
    mDisplay = nullptr;
    PictureLibraryTest::TearDown();
  }

  /// The member for flags drawn with y up, as the sample display shows it.
  Picture Draw(unsigned int flags) {
    // As in a frame: the layout the draw runs opens graphics access inside an open access.
    const GLX::Core::Context access;
    return mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [&](Vantor::System::Canvas&) {
      mDrawing->Get().EnableBlend(true);
      GLX::Core::Matrix matrix;
      matrix.offset = {0, kHeight};
      matrix.scale = {0.5f, -kHeight / 2.0f};
      MarkersCStyle::GetDrawable(flags).OnDraw(matrix, *mLayer, false);
    });
  }

  Reference<Testing::ZoomView> mView{new (Vantor::Heap{}) Testing::ZoomView()};
  Reference<SampleDisplay, false> mDisplay;
  Reference<GLX::ViewPort, false> mPort;
  Reference<GLX::Object, false> mContent;
  Reference<Testing::PaintedMarkers, false> mLayer;
};

void ExpectPixel(const Picture& picture, int x, int y, const std::array<int, 3>& expected, const char* what) {
  const std::array<int, 3> seen = picture.At(x, y);
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(seen[c], expected[c], kTolerance) << what << " at (" << x << ", " << y << ") channel " << c;
}

// Trim 100 to 300 (canvas columns 50 to 150), loop 150 to 250 (75 to 125),
// cursor at 200 (column 100); lines and the cursor are 3 pixels wide, the
// fills and the cursor leave 2 rows free at the top and bottom.
TEST_P(MarkersPictureTest, TheProductsBlocksDrawEveryPieceInItsColourOverTheOnesBelow) {
  const Reference<GLX::StyleSheet> sheet = GLX::Testing::HeadlessLibrary::Read(
      {reinterpret_cast<const unsigned char*>(kSheet), sizeof kSheet - 1}, L"markers-picture.txt");
  GLX::Style* block = sheet->FindChild(Vantor::Key32("Markers"));
  ASSERT_NE(block, nullptr);
  const Reference<const MarkersCStyle> style = MarkersCStyle::Of(*block);
  ASSERT_EQ(style->flags, 15);
  mLayer->Paint(*style, {100, 300, 150, 250}, 200);
  const Picture picture = Draw(15);
  ASSERT_EQ(picture.width, kWidth);

  const int fill = Over(0, 255, 40), loopFill = Over(fill, 255, 48), loopLine = Over(loopFill, 255, 128);
  ExpectPixel(picture, 60, 50, {fill, fill, fill}, "the trim fill");
  ExpectPixel(picture, 60, 0, {0, 0, 0}, "the fill's top inset");
  ExpectPixel(picture, 60, 99, {0, 0, 0}, "the fill's bottom inset");
  ExpectPixel(picture, 90, 50, {loopFill, loopFill, loopFill}, "the loop fill over the trim fill");
  ExpectPixel(picture, 76, 50, {loopLine, loopLine, loopLine}, "the loop start line");
  ExpectPixel(picture, 123, 50, {loopLine, loopLine, loopLine}, "the loop end line");
  ExpectPixel(picture, 101, 50, {255, 255, 255}, "the cursor");
  ExpectPixel(picture, 101, 1, {0, 0, 0}, "the cursor's inset");
  ExpectPixel(picture, 104, 50, {loopFill, loopFill, loopFill}, "right of the 3-pixel cursor");
  for (int x : {51, 148})
    for (int y : {0, 50, 99}) ExpectPixel(picture, x, y, {230, 255, 4}, "a trim line, full height");
  // From "exclude-from" at the top to "exclude-to" at the bottom, each at alpha 120.
  const std::array<int, 3> top{Over(0, 72, 120), Over(0, 72, 120), Over(0, 65, 120)};
  const std::array<int, 3> bottom{Over(0, 43, 120), Over(0, 43, 120), Over(0, 38, 120)};
  const std::array<int, 3> middle{(top[0] + bottom[0]) / 2, (top[1] + bottom[1]) / 2, (top[2] + bottom[2]) / 2};
  ExpectPixel(picture, 20, 0, top, "the shading's top");
  ExpectPixel(picture, 20, 99, bottom, "the shading's bottom");
  ExpectPixel(picture, 47, 50, middle, "the left shading halfway up");
  ExpectPixel(picture, 175, 50, middle, "the right shading halfway up");
}

INSTANTIATE_TEST_SUITE_P(Paths, MarkersPictureTest, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace DSP
